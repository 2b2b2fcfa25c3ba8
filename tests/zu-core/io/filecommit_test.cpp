// The output streams replace a file only when they are closed: what a reader sees
// before and after, what a dropped or failed stream leaves, and writers killed by a
// real SIGKILL at every stage of a commit.
#include <io/AppDataOutputStream.h>
#include <io/FileOutputStream.h>
#include <io/IOException.h>

#include "support/Messages.h"
#include "support/StageKill.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using zutest::pattern;
using zutest::readFile;
using zutest::TempFolder;
using zutest::writeFile;

lang::String str(const std::string& s) { return lang::String(s.c_str()); }

// Resets the app-data root however a test ends.
struct AppDataRoot {
  explicit AppDataRoot(const std::string& root) { io::AppDataOutputStream::setRootPath(str(root)); }
  ~AppDataRoot() { io::AppDataOutputStream::setRootPath(""); }
};

TEST(FileCommit, ReadersSeeTheOldFileUntilTheCommitAndTheNewOneAfter) {
  TempFolder dir;
  AppDataRoot root(dir.path());
  writeFile(dir / "settings.lua", "volume = 1\n");
  FILE* early = std::fopen((dir / "settings.lua").c_str(), "rb");  // opened before the rewrite
  ASSERT_NE(early, nullptr);

  io::AppDataOutputStream out("settings.lua");
  out.write("volume = 0.5\n", 13);
  EXPECT_EQ(readFile(dir / "settings.lua"), "volume = 1\n");
  out.close();
  EXPECT_EQ(readFile(dir / "settings.lua"), "volume = 0.5\n");
  EXPECT_EQ(zutest::folderEntries(dir.path()), std::set<std::string>{"settings.lua"});

  char buf[32] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, early), 11u);  // still the old file, whole
  EXPECT_EQ(std::string(buf), "volume = 1\n");
  std::fclose(early);
}

TEST(FileCommit, DroppedOrFailedStreamsLeaveTheOldFileAndNothingElse) {
  TempFolder dir;
  AppDataRoot root(dir.path());
  writeFile(dir / "highscores.lua", "best = 10\n");
  {
    io::AppDataOutputStream out("highscores.lua");
    out.write("best = 20\n", 10);
  }
  {
    io::FileOutputStream out(str(dir / "level1.lua"));  // a new file, never closed
    out.write("x = 1\n", 6);
  }
  EXPECT_EQ(readFile(dir / "highscores.lua"), "best = 10\n");
  EXPECT_EQ(zutest::folderEntries(dir.path()), std::set<std::string>{"highscores.lua"});

  // The commit's rename fails when the name has become a folder with a file in it.
  io::AppDataOutputStream out("taken");
  ASSERT_EQ(mkdir((dir / "taken").c_str(), 0700), 0);
  writeFile(dir / "taken/inside", "");
  out.write("abc", 3);
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { out.close(); }), "Failed to write 3 bytes to " + dir / "taken");
  EXPECT_EQ(zutest::folderEntries(dir.path()), (std::set<std::string>{"highscores.lua", "taken"}));
}

TEST(FileCommit, ReplacedFilesKeepTheirModeAndLinksAreWrittenThrough) {
  TempFolder dir;
  const std::string path = dir / "private.lua";
  writeFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  {
    io::FileOutputStream out(str(path));
    out.write("new", 3);
    out.close();
  }
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(readFile(path), "new");

  // A symbolic link stays a link: its target is written, in place.
  ASSERT_EQ(symlink("private.lua", (dir / "link.lua").c_str()), 0);
  {
    io::FileOutputStream out(str(dir / "link.lua"));
    out.write("through", 7);
    out.close();
  }
  ASSERT_EQ(lstat((dir / "link.lua").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(path), "through");
}

TEST(FileCommit, PendingFilesLeftByAKilledWriterGoAtTheNextOpen) {
  TempFolder dir;
  AppDataRoot root(dir.path());
  for (const char* name : {"save.dat", ".save.dat.new-Ab12Cd", ".save.dat.new-abc", ".other.new-Ab12Cd", "note"})
    writeFile(dir / name, "x");
  io::AppDataOutputStream out("save.dat");
  EXPECT_EQ(zutest::folderEntries(dir.path()), (std::set<std::string>{"save.dat", ".save.dat.new-abc", ".other.new-Ab12Cd", "note"}));
}

/*
** Writers killed at every stage of a commit. The child rewrites one file in rounds
** through a stream, round r writing generation r in pieces; it is killed in round 2
** at the stage chosen (zutest::killAtStage), so the file must hold generation 1 when
** the kill came before the rename and generation 2 from the rename on, whole either
** way. At most one pending file is left, and the next open removes it.
*/

const size_t GENERATION_BYTES = 48 * 1024;

// Generation g: its number in 8 digits, then a pattern that depends on it.
std::string generation(int g) {
  char head[16];
  std::snprintf(head, sizeof head, "%08d", g);
  return head + pattern(GENERATION_BYTES - 8, g);
}

void writeGeneration(io::OutputStream& out, int g) {
  const std::string bytes = generation(g);
  for (size_t i = 0; i < bytes.size(); i += 4096) out.write(bytes.data() + i, int(std::min<size_t>(4096, bytes.size() - i)));
}

// Kills the rewrite(g) of the file name in folder at every stage and checks what each
// kill leaves.
void expectWholeFilesAfterKills(const std::string& folder, const std::string& name, const std::function<void(int)>& rewrite) {
  const std::string path = folder + "/" + name;
  for (platform::FileStage stage : zutest::ALL_FILE_STAGES) {
    SCOPED_TRACE(zutest::stageName(stage));
    writeFile(path, generation(0));
    ASSERT_TRUE(zutest::killAtStage(stage, 2, rewrite));
    const bool renamed = stage == platform::FileStage::Renamed || stage == platform::FileStage::Done;
    const std::string now = readFile(path);
    EXPECT_TRUE(now == generation(renamed ? 2 : 1)) << now.size() << " bytes: " << now.substr(0, 8);
    const std::set<std::string> pending = zutest::pendingFiles(folder, name);
    EXPECT_LE(pending.size(), 1u);
    EXPECT_EQ(zutest::folderEntries(folder).size(), 1 + pending.size());
  }
  // The next writer removes whatever the last kill left.
  io::FileOutputStream out(str(path));
  out.close();
  EXPECT_EQ(zutest::folderEntries(folder), std::set<std::string>{name});
}

TEST(FileCommit, AppDataWriterKilledAtEveryStageLeavesAWholeFile) {
  TempFolder dir;
  AppDataRoot root(dir.path());
  expectWholeFilesAfterKills(dir.path(), "highscores.lua", [](int g) {
    io::AppDataOutputStream out("highscores.lua");
    writeGeneration(out, g);
    out.close();
  });
}

TEST(FileCommit, FileWriterKilledAtEveryStageLeavesAWholeFile) {
  TempFolder dir;
  const std::string path = dir / "level7.lua";
  expectWholeFilesAfterKills(dir.path(), "level7.lua", [&](int g) {
    io::FileOutputStream out(str(path));
    writeGeneration(out, g);
    out.close();
  });
}

}  // namespace
