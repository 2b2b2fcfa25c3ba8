// Replacing files whole: what readers see before and after a commit, what a dropped or
// failed replacement leaves, permissions, targets written in place, the pending files
// a killed writer leaves and their removal, and writers killed at every stage. Reading
// files whole within a limit, making folders and taking a path's folder.
#include <platform/files.h>

#include "support/StageKill.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::FileReplacement;
using platform::FileStage;
using zutest::folderEntries;
using zutest::pendingFiles;
using zutest::readFile;
using zutest::TempFolder;
using zutest::writeFile;

unsigned modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

TEST(FileReplacement, ReadersSeeTheOldFileUntilTheCommitAndTheNewOneAfter) {
  TempFolder dir;
  const std::string path = dir / "DataStore";
  writeFile(path, "old");
  FILE* early = std::fopen(path.c_str(), "rb");  // opened before the replacement
  ASSERT_NE(early, nullptr);

  FileReplacement file;
  ASSERT_TRUE(file.open(path));
  ASSERT_TRUE(file.write("new ", 4));
  ASSERT_TRUE(file.write("bytes", 5));
  EXPECT_EQ(readFile(path), "old");
  ASSERT_TRUE(file.commit());
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(readFile(path), "new bytes");
  EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"DataStore"});

  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, early), 3u);  // still the old file, whole
  EXPECT_EQ(std::string(buf), "old");
  std::fclose(early);

  // A one-shot replacement of a new name.
  EXPECT_TRUE(platform::replaceFile(dir / "fresh", std::string("abc")));
  EXPECT_EQ(readFile(dir / "fresh"), "abc");
}

TEST(FileReplacement, DroppedOrFailedReplacementsLeaveTheOldFileAndNothingElse) {
  TempFolder dir;
  writeFile(dir / "kept", "old");
  {
    FileReplacement dropped;
    ASSERT_TRUE(dropped.open(dir / "kept"));
    dropped.write("new", 3);
  }
  FileReplacement discarded;
  ASSERT_TRUE(discarded.open(dir / "also-new"));
  discarded.write("x", 1);
  discarded.discard();
  EXPECT_EQ(readFile(dir / "kept"), "old");
  EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"kept"});

  // The commit's rename fails when the name has become a folder with a file in it.
  FileReplacement file;
  ASSERT_TRUE(file.open(dir / "taken"));
  ASSERT_EQ(::mkdir((dir / "taken").c_str(), 0700), 0);
  writeFile(dir / "taken/inside", "");
  file.write("abc", 3);
  EXPECT_FALSE(file.commit());
  EXPECT_NE(file.error(), 0);
  EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"kept", "taken"}));

  // Nothing to open, nothing open.
  const struct {
    const char* what;
    std::string path;
    int error;
  } refused[] = {
      {"empty", "", ENOENT},
      {"a folder", dir.path() + "/", EISDIR},
      {"in a missing folder", dir / "missing/file", ENOENT},
      {"an existing folder", dir / "taken", EISDIR},
  };
  for (const auto& r : refused) {
    FileReplacement f;
    EXPECT_FALSE(f.open(r.path)) << r.what;
    EXPECT_EQ(f.error(), r.error) << r.what;
    EXPECT_FALSE(f.write("x", 1)) << r.what;
    EXPECT_FALSE(f.commit()) << r.what;
  }
  errno = 0;
  EXPECT_FALSE(platform::replaceFile(dir / "missing/file", std::string("x")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"kept", "taken"}));
}

TEST(FileReplacement, NewFilesTakeTheModeAndReplacedOnesKeepTheirs) {
  TempFolder dir;
  const mode_t old = ::umask(022);
  EXPECT_TRUE(platform::replaceFile(dir / "private", std::string("a"), 0600));
  EXPECT_TRUE(platform::replaceFile(dir / "shared", std::string("a")));
  ::umask(old);
  EXPECT_EQ(modeOf(dir / "private"), 0600u);
  EXPECT_EQ(modeOf(dir / "shared"), 0644u);

  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0640), 0);
  EXPECT_TRUE(platform::replaceFile(dir / "shared", std::string("b"), 0600));
  EXPECT_EQ(modeOf(dir / "shared"), 0640u);
  EXPECT_EQ(readFile(dir / "shared"), "b");
}

TEST(FileReplacement, WhatNothingCanReplaceIsWrittenInPlace) {
  TempFolder dir;
  writeFile(dir / "target", "old");
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  EXPECT_TRUE(platform::replaceFile(dir / "link", std::string("through")));
  struct stat st;
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(dir / "target"), "through");

  // A device: the bytes go to it, and its error is the commit's.
  FileReplacement full;
  ASSERT_TRUE(full.open("/dev/full"));
  EXPECT_TRUE(full.write("x", 1));  // buffered
  EXPECT_FALSE(full.commit());
  EXPECT_EQ(full.error(), ENOSPC);
  EXPECT_TRUE(platform::replaceFile("/dev/null", std::string("gone")));
}

TEST(FileReplacement, OpeningRemovesTheTargetsPendingFilesAndNoOthers) {
  TempFolder dir;
  const std::string longName(250, 'n');              // too long for ".<name>.new-XXXXXX"
  const std::string otherLongName = longName + "x";  // the same beginning
  for (const std::string& name :
       {std::string("save.dat"), std::string(".save.dat.new-Ab12Cd"), std::string(".save.dat.new-Xy34Zw"),
        std::string(".save.dat.new-abc"), std::string(".save.dat.new-Ab12Cde"), std::string(".save.dat.new-Ab_2Cd"),
        std::string(".save.new-Ab12Cd"), std::string(".other.new-Ab12Cd"), std::string("note"), longName,
        otherLongName})
    writeFile(dir / name, "x");
  ASSERT_TRUE(platform::replaceFile(dir / "save.dat", std::string("y")));
  EXPECT_EQ(folderEntries(dir.path()),
            (std::set<std::string>{"save.dat", ".save.dat.new-abc", ".save.dat.new-Ab12Cde", ".save.dat.new-Ab_2Cd",
                                   ".save.new-Ab12Cd", ".other.new-Ab12Cd", "note", longName, otherLongName}));

  // A long name's pending files carry a digest of the whole name, so a writer of one
  // long name never takes another's: each one's pending file is left by a kill and
  // removed by its own next replacement only.
  for (const std::string& name : {longName, otherLongName}) {
    ASSERT_TRUE(zutest::killAtStage(FileStage::Named, 1, [&](int) { platform::replaceFile(dir / name, std::string("z")); }));
  }
  std::set<std::string> pending;
  for (const std::string& e : folderEntries(dir.path()))
    if (e.size() == 255 && e[0] == '.') pending.insert(e);
  ASSERT_EQ(pending.size(), 2u);
  ASSERT_TRUE(platform::replaceFile(dir / longName, std::string("w")));
  std::set<std::string> left;
  for (const std::string& e : folderEntries(dir.path()))
    if (e.size() == 255 && e[0] == '.') left.insert(e);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(pending.count(*left.begin()), 1u);
  ASSERT_TRUE(platform::replaceFile(dir / otherLongName, std::string("w")));
  for (const std::string& e : folderEntries(dir.path())) EXPECT_FALSE(e.size() == 255 && e[0] == '.') << e;
}

/*
** Writers killed at every stage of a replacement. The child replaces one file in
** rounds, round r writing generation r; it is killed in round 2 at the stage chosen,
** so the file must hold generation 1 when the kill came before the rename, and
** generation 2 from the rename on, whole either way. A kill after the new file has
** its pending name and before the rename leaves that name; so may one before, where
** the file system has no unnamed files. Then the next replacement removes it.
*/

const size_t GENERATION_BYTES = 48 * 1024;

std::string generation(int g) {
  char head[16];
  std::snprintf(head, sizeof head, "%08d", g);
  return head + zutest::pattern(GENERATION_BYTES - 8, g);
}

// The rounds of the child: the whole generation at once, or streamed in pieces.
void replaceWhole(const std::string& path, int g) { platform::replaceFile(path, generation(g)); }
void replaceInPieces(const std::string& path, int g) {
  const std::string bytes = generation(g);
  FileReplacement file;
  if (!file.open(path)) return;
  for (size_t i = 0; i < bytes.size(); i += 4096) file.write(bytes.data() + i, std::min<size_t>(4096, bytes.size() - i));
  file.commit();
}

TEST(FileReplacement, AWriterKilledAtAnyStageLeavesAWholeFileAndAtMostOnePendingFile) {
  for (auto replace : {replaceWhole, replaceInPieces}) {
    for (FileStage stage : zutest::ALL_FILE_STAGES) {
      SCOPED_TRACE(zutest::stageName(stage));
      TempFolder dir;
      const std::string path = dir / "archive";
      writeFile(path, generation(0));
      ASSERT_TRUE(zutest::killAtStage(stage, 2, [&](int g) { replace(path, g); }));
      const bool renamed = stage == FileStage::Renamed || stage == FileStage::Done;
      const std::string now = readFile(path);
      EXPECT_TRUE(now == generation(renamed ? 2 : 1)) << now.size() << " bytes: " << now.substr(0, 8);
      const std::set<std::string> pending = pendingFiles(dir.path(), "archive");
      EXPECT_EQ(folderEntries(dir.path()).size(), 1 + pending.size());  // nothing else
      if (stage == FileStage::Named) {
        EXPECT_EQ(pending.size(), 1u);
      } else if (renamed) {
        EXPECT_EQ(pending.size(), 0u);
      } else {
        EXPECT_LE(pending.size(), 1u);
      }

      // More kills never leave more than one, and the next replacement removes it.
      for (int kill = 0; kill < 3; ++kill) {
        ASSERT_TRUE(zutest::killAtStage(FileStage::Named, 1, [&](int g) { replace(path, 10 + g); }));
        EXPECT_EQ(pendingFiles(dir.path(), "archive").size(), 1u);
      }
      replace(path, 20);
      EXPECT_TRUE(readFile(path) == generation(20));
      EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"archive"});
    }
  }
}

/*
** Whole-file reads within a limit.
*/

TEST(ReadFile, WhatEachKindOfPathGives) {
  TempFolder dir;
  writeFile(dir / "empty", "");
  writeFile(dir / "ten", "0123456789");
  writeFile(dir / "eleven", "0123456789+");
  writeFile(dir / "unreadable", "secret");
  ASSERT_EQ(::chmod((dir / "unreadable").c_str(), 0), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: opening it could wait for ever
  ASSERT_EQ(::symlink("ten", (dir / "link").c_str()), 0);
  const bool root = ::geteuid() == 0;  // reads whatever the mode says

  struct Case {
    const char* name;
    std::string path;
    size_t limit;
    int error;
    std::string bytes;
  } const cases[] = {
      {"missing", dir / "none", 10, ENOENT, ""},
      {"missing folder on the way", dir / "none/file", 10, ENOENT, ""},
      {"empty", dir / "empty", 10, 0, ""},
      {"empty, limit 0", dir / "empty", 0, 0, ""},
      {"exactly the limit", dir / "ten", 10, 0, "0123456789"},
      {"one over", dir / "eleven", 10, EFBIG, ""},
      {"one byte, limit 0", dir / "ten", 0, EFBIG, ""},
      {"link to a file", dir / "link", 10, 0, "0123456789"},
      {"a folder", dir / "folder", 10, EISDIR, ""},
      {"a pipe", dir / "pipe", 10, EINVAL, ""},
      {"a device", "/dev/zero", 10, EINVAL, ""},
      // A size of 0 that the system gives for a longer text: the limit holds for what is read.
      {"size unknown to the system", "/proc/self/maps", 10, EFBIG, ""},
      {"read error", "/proc/self/mem", 10, EIO, ""},  // the page at address 0 is never mapped
      {"unreadable", dir / "unreadable", 10, root ? 0 : EACCES, root ? "secret" : ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "left from before";
    const platform::FileRead read = platform::readFile(c.path, c.limit, bytes);
    EXPECT_EQ(read.error, c.error) << std::strerror(read.error);
    EXPECT_EQ(bool(read), c.error == 0);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// The bytes this process has read from files so far, from the kernel's own count; -1
// where the system keeps none.
long long bytesReadSoFar(size_t& ownBytes) {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  ownBytes = size_t(n);  // counted only after this read: in the next figure
  const char* rchar = std::strstr(text, "rchar: ");
  return rchar ? std::atoll(rchar + 7) : -1;
}

TEST(ReadFile, ReadsNoMoreThanOneByteOverTheLimit) {
  // /proc/self/maps says it is empty and holds kilobytes: only the read can stop.
  std::string whole;
  ASSERT_TRUE(platform::readFile("/proc/self/maps", 1 << 20, whole));
  ASSERT_GT(whole.size(), 200u);

  size_t ioText = 0, ignored = 0;
  const long long before = bytesReadSoFar(ioText);
  if (before < 0) GTEST_SKIP() << "no count of bytes read (/proc/self/io)";
  std::string bytes;
  EXPECT_EQ(platform::readFile("/proc/self/maps", 100, bytes).error, EFBIG);
  const long long after = bytesReadSoFar(ignored);
  EXPECT_EQ(after - before - (long long)ioText, 101);
}

/*
** Folders.
*/

TEST(MakeFolders, MakesTheMissingFoldersWithTheirModeAndRefusesWhatIsNoFolder) {
  TempFolder dir;
  const mode_t mask = ::umask(022);
  std::string error;
  EXPECT_TRUE(platform::makeFolders(dir / "a/b/c", error)) << error;
  EXPECT_EQ(modeOf(dir / "a"), 0700u);
  EXPECT_EQ(modeOf(dir / "a/b/c"), 0700u);
  EXPECT_TRUE(platform::makeFolders(dir / "a/b/c", error));  // there already
  EXPECT_TRUE(platform::makeFolders(dir / "open/data/", error, 0777));
  EXPECT_EQ(modeOf(dir / "open/data"), 0755u);  // less the umask
  ASSERT_EQ(::symlink("a", (dir / "to-a").c_str()), 0);
  EXPECT_TRUE(platform::makeFolders(dir / "to-a/b/d", error));  // a link to a folder is followed
  EXPECT_EQ(modeOf(dir / "a/b/d"), 0700u);
  ::umask(mask);

  writeFile(dir / "file", "x");
  const struct {
    std::string path;
    std::string error;
  } refused[] = {
      {dir / "file/below", "cannot make the folder " + dir / "file/below: Not a directory"},
      {dir / "file", dir / "file is not a folder"},
      {"", "no folder named"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(platform::makeFolders(r.path, error)) << r.path;
    EXPECT_EQ(error, r.error);
  }
  EXPECT_EQ(readFile(dir / "file"), "x");
}

TEST(FolderOf, TakesThePartBeforeTheLastSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/c", "a/b"}, {"a/b/c/", "a/b"}, {"a/b//", "a"},  {"/a", "/"}, {"/a/", "/"},
      {"/", "/"},       {"name", ""},      {"name/", ""},   {"", ""},    {"./x", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::folderOf(c.first), c.second) << '"' << c.first << '"';
}

}  // namespace
