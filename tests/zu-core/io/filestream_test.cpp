// File input and output streams and the app-data streams, on files in a temporary
// folder.
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/DataInputStream.h>
#include <io/FileInputStream.h>
#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>
#include <io/IOException.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include "support/Messages.h"

namespace {

using S = io::InputStream;

using zutest::text;
using zutest::TempFolder;
using zutest::pattern;
using zutest::readFile;
using zutest::writeFile;
lang::String str(const std::string& s) { return lang::String(s.c_str()); }

std::string readSome(io::InputStream& in, int n) {
  std::string s(size_t(n), 0);
  s.resize(size_t(in.read(&s[0], n)));
  return s;
}

TEST(FileInputStream, ReadSeekSkipAndAvailable) {
  TempFolder dir;
  const std::string path = dir / "plain.bin";
  const std::string bytes = pattern(1000);
  writeFile(path, bytes);

  io::FileInputStream in(str(path));
  EXPECT_EQ(text(in.toString()), path);
  EXPECT_EQ(in.available(), 1000);
  EXPECT_EQ(readSome(in, 100), bytes.substr(0, 100));
  EXPECT_EQ(in.skip(50), 50);
  EXPECT_EQ(in.available(), 850);
  EXPECT_EQ(readSome(in, 1), bytes.substr(150, 1));

  EXPECT_TRUE(in.seek(10, S::SEEKMODE_BEGIN));
  EXPECT_EQ(readSome(in, 2), bytes.substr(10, 2));
  EXPECT_TRUE(in.seek(3, S::SEEKMODE_CURRENT));
  EXPECT_EQ(readSome(in, 1), bytes.substr(15, 1));
  EXPECT_TRUE(in.seek(-5, S::SEEKMODE_END));
  EXPECT_EQ(in.available(), 5);
  EXPECT_FALSE(in.seek(0, S::SeekMode(7)));
  EXPECT_FALSE(in.seek(-1, S::SEEKMODE_BEGIN));
  EXPECT_EQ(in.available(), 5);

  EXPECT_EQ(in.skip(0), 0);
  EXPECT_EQ(in.skip(-3), 0);
  EXPECT_EQ(in.skip(10000), 5);
  EXPECT_EQ(in.available(), 0);
  char c;
  EXPECT_EQ(in.read(&c, 1), 0);
  EXPECT_EQ(in.read(&c, -1), 0);

  // Positioned past the end, nothing is left and nothing is read.
  EXPECT_TRUE(in.seek(2000, S::SEEKMODE_BEGIN));
  EXPECT_EQ(in.available(), 0);
  EXPECT_EQ(in.read(&c, 1), 0);

  // Typed reads name the file when it ends first.
  EXPECT_TRUE(in.seek(-3, S::SEEKMODE_END));
  io::DataInputStream data(&in);
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { data.readInt(); }), "Unexpected end of file in " + path + ".");
}

// Read as a sound is read, a seek and a read of 8 KB at a time, through a file larger
// than the stream's buffer: on from where the last read ended, to the same place again,
// back and forth across the buffer's edges, and over the end.
TEST(FileInputStream, SeeksAndReadsInAndOutOfTheBuffer) {
  TempFolder dir;
  const std::string path = dir / "sound.raw";
  const std::string bytes = pattern(200000);
  writeFile(path, bytes);
  io::FileInputStream in(str(path));
  const int positions[] = {0,     8192,  16384, 16384, 24576, 8000,  65530, 65536,
                           73728, 60000, 0,     131070, 196000, 199999, 150000, 200000};
  for (int p : positions) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(in.seek(p, S::SEEKMODE_BEGIN));
    EXPECT_EQ(in.available(), 200000 - p);
    EXPECT_EQ(readSome(in, 8192), bytes.substr(size_t(p), 8192));
  }
  // A relative seek after a shortcut one starts from the right place.
  ASSERT_TRUE(in.seek(100, S::SEEKMODE_BEGIN));
  ASSERT_TRUE(in.seek(100, S::SEEKMODE_BEGIN));
  ASSERT_TRUE(in.seek(-50, S::SEEKMODE_CURRENT));
  EXPECT_EQ(readSome(in, 4), bytes.substr(50, 4));
}

TEST(FileInputStream, OpenFailuresNameThePathShortenedFrom129Bytes) {
  TempFolder dir;
  // Missing files whose names are 128, 129 and 200 bytes long.
  for (size_t len : {size_t(128), size_t(129), size_t(200)}) {
    std::string name = dir / "";
    name += std::string(len - name.size(), 'm');
    ASSERT_EQ(name.size(), len);
    const std::string shown = len < 129 ? name : "... " + name.substr(len - 124);
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(str(name)); }), "Failed to open " + shown) << len;
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(str(name)); }).size(), len < 129 ? 15 + len : 15 + 128) << len;
  }
  // A directory is not a file.
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(str(dir.path())); }), "Failed to open " + dir.path());
}

TEST(FileInputStream, ReadErrorsNameTheFile) {
  // Reading this process's memory at offset 0 fails in the kernel: a real read error.
  io::FileInputStream in("/proc/self/mem");
  char buf[16];
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.read(buf, 16); }), "Failed to read 16 bytes from /proc/self/mem");

  io::AppDataInputStream::setRootPath("/proc/self");
  io::AppDataInputStream appData("mem");
  io::AppDataInputStream::setRootPath("");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { appData.read(buf, 16); }), "Failed to read 16 bytes from /proc/self/mem");
}

TEST(FileInputStream, QuietFailuresAreReportedWithoutAnException) {
  io::FileInputStream in("/proc/self/mem");
  in.setQuietFailures(true);
  EXPECT_FALSE(in.failed());
  char buf[16];
  EXPECT_EQ(0, in.read(buf, 16));
  EXPECT_TRUE(in.failed());
}

TEST(FileOutputStream, WritesReplaceTheFileWhenClosed) {
  TempFolder dir;
  const std::string path = dir / "out.bin";
  writeFile(path, "old contents that are longer");
  {
    io::FileOutputStream out(str(path));
    EXPECT_EQ(text(out.toString()), path);
    out.write("abc", 3);
    out.write("", 0);
    out.write("ignored", -1);
    const std::string big = pattern(100000);
    out.write(big.data(), int(big.size()));
    EXPECT_EQ(readFile(path), "old contents that are longer");  // until the commit
    out.close();
    out.close();
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { out.write("x", 1); }), "Failed to write 1 bytes to " + path);
  }
  EXPECT_TRUE(readFile(path) == "abc" + pattern(100000));

  {  // Dropped without a close: nothing changes.
    io::FileOutputStream out(str(path));
    out.write("new", 3);
  }
  EXPECT_TRUE(readFile(path) == "abc" + pattern(100000));
  {  // A new file appears only when closed.
    io::FileOutputStream out(str(dir / "new.bin"));
    out.write("new", 3);
    EXPECT_FALSE(zutest::exists(dir / "new.bin"));
    out.close();
  }
  EXPECT_EQ(readFile(dir / "new.bin"), "new");
}

TEST(FileOutputStream, OpenFailures) {
  TempFolder dir;
  const std::string missingDir = dir / std::string(150, 'd') + "/file.txt";
  EXPECT_EQ(zutest::thrown<io::FileNotFoundException>([&] { io::FileOutputStream out(str(missingDir)); }),
            "Failed to open " + missingDir);  // not shortened

  // A path longer than the path buffer is refused, not cut: cut to 999 bytes it would
  // name a file that can be created.
  std::string base = dir.path();
  for (int i = 0; i < 4; ++i) {
    base += "/" + std::string(200, char('a' + i));
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
  }
  base += "/";
  const std::string cut = base + std::string(999 - base.size(), 'f');
  const std::string full = cut + ".txt";
  EXPECT_EQ(zutest::thrown<io::FileNotFoundException>([&] { io::FileOutputStream out(str(full)); }), "Failed to open " + full);
  EXPECT_FALSE(zutest::exists(cut));
  {  // the same folder takes a path that fits
    io::FileOutputStream fits(str(cut));
    fits.close();
  }
  EXPECT_EQ(readFile(cut), "");
}

TEST(FileOutputStream, WriteAndCloseFailuresAreReported) {
  // /dev/full takes the open but no byte: a buffered write fails when it is flushed.
  {
    io::FileOutputStream out("/dev/full");
    out.write("abc", 3);
    out.write("de", 2);
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { out.close(); }), "Failed to write 5 bytes to /dev/full");
  }
  {
    io::FileOutputStream out("/dev/full");
    const std::string big = pattern(100000);  // more than the C library buffers
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { out.write(big.data(), int(big.size())); }), "Failed to write 100000 bytes to /dev/full");
  }
  {
    io::AppDataOutputStream::setRootPath("/dev");
    io::AppDataOutputStream out("full");
    out.write("abc", 3);
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { out.close(); }), "Failed to write 3 bytes to /dev/full");
    io::AppDataOutputStream::setRootPath("");
  }
}

class AppData : public ::testing::Test {
 protected:
  void TearDown() override {
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }
  TempFolder dir;
};

TEST_F(AppData, StreamsJoinTheirRoot) {
  for (const std::string& root : {dir.path(), dir.path() + "/"}) {
    io::AppDataInputStream::setRootPath(str(root));
    io::AppDataOutputStream::setRootPath(str(root));
    {
      io::AppDataOutputStream out("settings.lua");
      EXPECT_EQ(text(out.toString()), dir / "settings.lua");
      out.write("volume = 0.5\n", 13);
      out.close();
    }
    EXPECT_EQ(readFile(dir / "settings.lua"), "volume = 0.5\n");

    io::AppDataInputStream in("settings.lua");
    EXPECT_EQ(text(in.toString()), dir / "settings.lua");
    EXPECT_EQ(in.available(), 13);
    EXPECT_EQ(in.skip(9), 9);  // the reading skip
    EXPECT_EQ(readSome(in, 3), "0.5");
    EXPECT_TRUE(in.seek(0, S::SEEKMODE_END));
    EXPECT_EQ(in.available(), 0);
    EXPECT_TRUE(in.seek(-4, S::SEEKMODE_CURRENT));
    EXPECT_EQ(readSome(in, 10), "0.5\n");
    EXPECT_TRUE(in.seek(0, S::SEEKMODE_BEGIN));
    EXPECT_FALSE(in.seek(0, S::SeekMode(-1)));
    EXPECT_FALSE(in.seek(-1, S::SEEKMODE_BEGIN));
    EXPECT_EQ(readSome(in, 6), "volume");
  }
  // Each class has its own root.
  io::AppDataInputStream::setRootPath(str(dir / "nowhere"));
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::AppDataInputStream in("settings.lua"); }), "Failed to open " + dir / "nowhere/settings.lua");
  {
    io::AppDataOutputStream out("other.lua");
    out.close();
  }
  EXPECT_EQ(readFile(dir / "other.lua"), "");
}

TEST_F(AppData, EmptyRootIsTheWorkingDirectory) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  {
    io::AppDataOutputStream out("settings.lua");
    EXPECT_EQ(text(out.toString()), "settings.lua");
    out.write("x", 1);
    out.close();
  }
  io::AppDataInputStream in("settings.lua");
  EXPECT_EQ(readSome(in, 5), "x");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(readFile(dir / "settings.lua"), "x");
}

TEST_F(AppData, OpenFailures) {
  const std::string root = dir / std::string(150, 'r');
  io::AppDataInputStream::setRootPath(str(root));
  io::AppDataOutputStream::setRootPath(str(root));
  const std::string joined = root + "/highscores.lua";
  ASSERT_GE(joined.size(), 129u);
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::AppDataInputStream in("highscores.lua"); }),
            "Failed to open ... " + joined.substr(joined.size() - 124));
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::AppDataOutputStream out("highscores.lua"); }), "Failed to open " + joined);
  // A name too long to join.
  const std::string longName(300, 'n');
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::AppDataOutputStream out(str(longName)); }),
            "Too long path name: \"" + root + "\" and \"" + longName + "\"");
}

}  // namespace
