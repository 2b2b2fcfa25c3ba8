// The output streams replace a file only when they are closed: what a reader sees
// before and after, what a dropped or failed stream leaves, and writers killed at
// random moments by a real SIGKILL.
#include <io/AppDataOutputStream.h>
#include <io/FileOutputStream.h>
#include <io/IOException.h>

#include "support/Messages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zutest::pattern;
using zutest::readFile;
using zutest::TempFolder;
using zutest::writeFile;

lang::String str(const std::string& s) { return lang::String(s.c_str()); }

// The names in a folder, "." and ".." left out.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (const dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  closedir(d);
  return names;
}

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
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"settings.lua"});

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
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"highscores.lua"});

  // The commit's rename fails when the name has become a folder with a file in it.
  io::AppDataOutputStream out("taken");
  ASSERT_EQ(mkdir((dir / "taken").c_str(), 0700), 0);
  writeFile(dir / "taken/inside", "");
  out.write("abc", 3);
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { out.close(); }), "Failed to write 3 bytes to " + dir / "taken");
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"highscores.lua", "taken"}));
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
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"save.dat", ".save.dat.new-abc", ".other.new-Ab12Cd", "note"}));
}

/*
** Writers killed at random moments. The child rewrites one file over and over, each
** time with a new generation of contents; the parent kills it with SIGKILL after a
** random delay and then looks at what is left. The file must be some generation
** whole, never empty or cut short. A kill between the two system calls that name the
** new file and rename it over the old one (microseconds of every rewrite) leaves that
** name behind; the next open of the file removes it, and the trials count how often
** it happened.
*/

const size_t GENERATION_BYTES = 48 * 1024;

// Generation g: its number in 8 digits, then a pattern that depends on it.
std::string generation(int g) {
  char head[16];
  std::snprintf(head, sizeof head, "%08d", g);
  return head + pattern(GENERATION_BYTES - 8, g);
}

bool isWholeGeneration(const std::string& bytes) {
  if (bytes.size() != GENERATION_BYTES) return false;
  const int g = std::atoi(bytes.substr(0, 8).c_str());
  return bytes == generation(g);
}

struct TrialCounts {
  int trials = 0;
  int changed = 0;      // trials after which the file held another generation than before
  int pendingLeft = 0;  // trials that left the new file's name behind
};

// Runs the trials with write(g) as the child's rewrite of the file at path.
TrialCounts killTrials(const std::string& folder, const std::string& path, int trials,
                       const std::function<void(int)>& write) {
  TrialCounts counts;
  const std::string name = path.substr(folder.size() + 1);
  writeFile(path, generation(0));
  std::string last = readFile(path);
  std::mt19937 random(12345);
  for (int t = 0; t < trials; ++t) {
    int ready[2];
    if (pipe(ready) != 0) ADD_FAILURE() << "pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) _exit(2);
      for (int g = 1 + t * 100000;; ++g) write(g);
    }
    close(ready[1]);
    char go;
    if (read(ready[0], &go, 1) != 1) ADD_FAILURE() << "the writer did not start";
    close(ready[0]);
    // Up to a few rewrites' time, so that kills fall in every phase of one.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) ADD_FAILURE() << "the writer ended by itself: " << status;

    const std::string now = readFile(path);
    EXPECT_TRUE(isWholeGeneration(now)) << "trial " << t << ": " << now.size() << " bytes";
    if (now != last) ++counts.changed;
    last = now;
    std::set<std::string> left = entries(folder);
    left.erase(name);
    if (!left.empty()) {
      ++counts.pendingLeft;
      EXPECT_EQ(1u, left.size()) << "trial " << t;
      EXPECT_EQ(0u, left.begin()->rfind("." + name + ".new-", 0)) << *left.begin();
    }
    ++counts.trials;
  }
  return counts;
}

void expectHealthyTrials(const TrialCounts& c, const std::string& folder, const std::string& name) {
  std::printf("%d trials: the file changed after %d, a pending name was left after %d\n", c.trials, c.changed,
              c.pendingLeft);
  EXPECT_GT(c.changed, c.trials / 4);  // the kills did fall during and between rewrites
  // The window is two system calls of each rewrite: some hundredths of the trials on
  // a disk or tmpfs, where a file named from the start would be left by most kills.
  EXPECT_LE(c.pendingLeft, c.trials / 5);
  // The next writer removes whatever the last kill left.
  io::FileOutputStream out(str(folder + "/" + name));
  out.close();
  EXPECT_EQ(entries(folder), std::set<std::string>{name});
}

void writeGeneration(io::OutputStream& out, int g) {
  const std::string bytes = generation(g);
  for (size_t i = 0; i < bytes.size(); i += 4096) out.write(bytes.data() + i, int(std::min<size_t>(4096, bytes.size() - i)));
}

TEST(FileCommit, AppDataWriterKilledAtRandomLeavesAWholeFile) {
  TempFolder dir;
  AppDataRoot root(dir.path());
  const TrialCounts c = killTrials(dir.path(), dir / "highscores.lua", 200, [](int g) {
    io::AppDataOutputStream out("highscores.lua");
    writeGeneration(out, g);
    out.close();
  });
  expectHealthyTrials(c, dir.path(), "highscores.lua");
}

TEST(FileCommit, FileWriterKilledAtRandomLeavesAWholeFile) {
  TempFolder dir;
  const std::string path = dir / "level7.lua";
  const TrialCounts c = killTrials(dir.path(), path, 200, [&](int g) {
    io::FileOutputStream out(str(path));
    writeGeneration(out, g);
    out.close();
  });
  expectHealthyTrials(c, dir.path(), "level7.lua");
}

}  // namespace
