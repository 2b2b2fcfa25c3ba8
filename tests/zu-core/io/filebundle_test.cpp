// The file bundle: parsing its index, and file input streams redirected into bundle
// members.
#include <io/DataCorruptedException.h>
#include <io/DataInputStream.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "support/Messages.h"

namespace {

using S = io::InputStream;

using zutest::text;
using zutest::TempFolder;
using zutest::pattern;
using zutest::writeFile;
lang::String str(const std::string& s) { return lang::String(s.c_str()); }

std::string readSome(io::InputStream& in, int n) {
  std::string s(size_t(n), 0);
  s.resize(size_t(in.read(&s[0], n)));
  return s;
}

class FileBundle : public ::testing::Test {
 protected:
  void TearDown() override { io::FileInputStream::sm_fileBundle = nullptr; }

  // Parses index text written to the data folder.
  void parse(io::FileBundle& bundle, const std::string& index, const std::string& dataDir) {
    writeFile(dir / "bundleIndex.idx", index);
    bundle.parseIndex(str(dir / "bundleIndex.idx"), str(dataDir));
  }

  TempFolder dir;
};

TEST_F(FileBundle, IndexSpellingsThatGiveTheSameRecord) {
  const char* indexes[] = {
      "pack0,images/a.png,100,50\n",
      "pack0,images/a.png,100,50",
      "pack0,images\\a.png,100,50\n",
      "pack0,/images/a.png,100,50\n",
      "pack0\nimages/a.png\n100\n50\n",
      ",,\n\npack0,,images/a.png\n,\n100,\n\n50,,\n\n",
      "pack0,images/a.png,100,50\r\n",
      "pack0,images/a.png, 100,50 \n",
  };
  for (const std::string& data : {dir.path(), dir.path() + "/"}) {
    for (const char* index : indexes) {
      io::FileBundle bundle;
      parse(bundle, index, data);
      const lang::String member = str(dir / "images/a.png");
      ASSERT_TRUE(bundle.containsFile(member)) << index;
      EXPECT_EQ(text(bundle.getBundle(member)), dir / "pack0") << index;
      EXPECT_EQ(bundle.getOffset(member), 100) << index;
      EXPECT_EQ(bundle.getSize(member), 50) << index;
    }
  }
}

TEST_F(FileBundle, LookupsAreExact) {
  io::FileBundle bundle;
  parse(bundle, "pack0,images/a.png,100,50\npack1,images/a.png,7,8\npack0,b.txt,0,3\n", dir.path());
  const lang::String member = str(dir / "images/a.png");
  EXPECT_EQ(text(bundle.getBundle(member)), dir / "pack1");  // listed twice: the last wins
  EXPECT_EQ(bundle.getOffset(member), 7);
  EXPECT_EQ(bundle.getSize(member), 8);
  EXPECT_TRUE(bundle.containsFile(str(dir / "b.txt")));
  EXPECT_FALSE(bundle.containsFile(str(dir / "images/A.png")));
  EXPECT_FALSE(bundle.containsFile(str(dir / "images//a.png")));
  EXPECT_FALSE(bundle.containsFile("images/a.png"));
  EXPECT_EQ(zutest::thrown<lang::Exception>([&] { bundle.getOffset("images/a.png"); }), "File not found in bundle");
  EXPECT_EQ(zutest::thrown<lang::Exception>([&] { bundle.getBundle("x"); }), "File not found in bundle");
  EXPECT_EQ(zutest::thrown<lang::Exception>([&] { bundle.getSize("x"); }), "File not found in bundle");
}

const char ZERO_BYTE_INDEX[] = "pack0,a.png,100,50\npack0,b.png\0,1,2\n";

TEST_F(FileBundle, CorruptIndexes) {
  const struct {
    const char* what;
    std::string index;
    std::vector<const char*> kept;  // members added before the fault
  } cases[] = {
      {"empty", "", {}},
      {"only separators", ",,\n,\n\n", {}},
      {"three tokens", "pack0,a.png,100\n", {}},
      {"incomplete second record", "pack0,a.png,100,50\npack0,b.png\n", {"a.png"}},
      {"letters for an offset", "pack0,a.png,abc,50\n", {}},
      {"negative size", "pack0,a.png,100,-50\n", {}},
      {"signed offset", "pack0,a.png,+100,50\n", {}},
      {"trailing garbage", "pack0,a.png,100,50x\n", {}},
      {"digits split by a space", "pack0,a.png,1 00,50\n", {}},
      {"beyond int", "pack0,a.png,2147483648,50\n", {}},
      {"corrupt third record", "p,a,1,2\np,b,3,4\np,c,5,z\n", {"a", "b"}},
      {"zero byte", std::string(ZERO_BYTE_INDEX, sizeof ZERO_BYTE_INDEX - 1), {}},
  };
  for (const auto& c : cases) {
    io::FileBundle bundle;
    EXPECT_EQ(zutest::thrown<io::DataCorruptedException>([&] { parse(bundle, c.index, dir.path()); }), "FileBundle corrupted")
        << c.what;
    for (const char* name : {"a.png", "b.png", "a", "b", "c"}) {
      const bool kept = std::find_if(c.kept.begin(), c.kept.end(), [&](const char* k) {
                          return std::string(k) == name;
                        }) != c.kept.end();
      EXPECT_EQ(bundle.containsFile(str(dir / name)), kept) << c.what << ": " << name;
    }
  }

  // The largest offset and size that fit an int are read.
  io::FileBundle big;
  parse(big, "pack0,a.png,2147483647,0\n", dir.path());
  EXPECT_EQ(big.getOffset(str(dir / "a.png")), 2147483647);
}

TEST_F(FileBundle, IndexFileAndTokenErrors) {
  io::FileBundle bundle;
  const std::string missing = dir / "missing.idx";
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { bundle.parseIndex(str(missing), str(dir.path())); }),
            "Failed to open " + missing);
  const std::string longToken(300, 't');
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { parse(bundle, "pack0," + longToken + ",1,2\n", "data"); }),
            "Too long path name: \"data\" and \"" + longToken + "\"");
}

// Both paths of a record are the text of io::PathName(data folder, token).m_path,
// errors included, for every shape of folder and token and around the lengths where
// PathName's own limits begin.
TEST_F(FileBundle, JoinedPathsAreThoseOfPathName) {
  std::vector<std::pair<std::string, std::string>> joins = {
      {"data", "a.png"},          {"data/", "a.png"},        {"data\\", "a.png"},     {"", "a.png"},
      {"data", "/a.png"},         {"data", "\\sub\\a.png"}, {"c:\\games\\x", "a\\b.c"}, {"/", "a.png"},
      {"data", "x"},              {"da\xC3\xA9ta", "\xE9.png"}, {"data", "./a..b/.c.."},
  };
  for (int total = 190; total <= 260; total += 5) {
    joins.push_back({std::string(size_t(total / 2), 'd'), std::string(size_t(total - total / 2), 't')});
    joins.push_back({std::string(120, 'd') + "/x.y:z", std::string(size_t(total - 126), 'n') + ".suffix"});
  }
  joins.push_back({std::string(240, 'd'), "t.png"});
  joins.push_back({std::string(250, 'd'), "t"});
  for (const auto& j : joins) {
    SCOPED_TRACE(j.first + " + " + j.second);
    std::string expected;
    try {
      expected = io::PathName(str(j.first), str(j.second)).m_path;
    } catch (const io::IOException& e) {
      io::FileBundle bundle;
      EXPECT_EQ(zutest::thrown<io::IOException>([&] { parse(bundle, j.second + "," + j.second + ",1,2\n", j.first); }),
                zutest::message(e));
      continue;
    }
    io::FileBundle bundle;
    parse(bundle, j.second + "," + j.second + ",1,2\n", j.first);
    ASSERT_TRUE(bundle.containsFile(str(expected))) << expected;
    EXPECT_EQ(text(bundle.getBundle(str(expected))), expected);
  }
}

// A name that would lead a file input stream out of the data folder is refused, naming
// the index line it stands on; the records before it stay listed.
TEST_F(FileBundle, NamesOutsideTheDataFolderAreRefused) {
  const struct {
    const char* index;
    const char* dataDir;  // below the test's folder; null for none
    int line;
    const char* what;
    const char* name;
    bool keptA;  // a.png, listed before the fault
  } cases[] = {
      {"../outside.bin,a.png,0,4\n", "data", 1, "bundle file", "../outside.bin", false},
      {"pack0,../outside.png,0,4\n", "data", 1, "member", "../outside.png", false},
      {"pack0,a.png,0,4\npack0,images/../../x.png,0,4\n", "data", 2, "member", "images/../../x.png", true},
      {"pack0,a.png,0,4\n\n//etc/passwd,b.png,0,4\n", "data", 3, "bundle file", "//etc/passwd", true},
      {"pack0,a.png,0,4\r\npack0,..\\x.png,0,4\r\n", "data", 2, "member", "..\\x.png", true},
      {"pack0\nsub/..\n0\n4\n", "data", 2, "member", "sub/..", false},
      {"..,a.png,0,4", "data", 1, "bundle file", "..", false},
      {"pack0,\\/x.png,0,4", "data", 1, "member", "\\/x.png", false},
      {"pack0,/a.png,0,4", nullptr, 1, "member", "/a.png", false},  // nothing to drop the "/" for
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const std::string data = c.dataDir ? dir / c.dataDir : "";
    io::FileBundle bundle;
    EXPECT_EQ(zutest::thrown<io::DataCorruptedException>([&] { parse(bundle, c.index, data); }),
              "Bundle index " + dir / "bundleIndex.idx" + ", line " + std::to_string(c.line) + ": the " + c.what + " \"" +
                  c.name + "\" lies outside the data folder (an absolute path, or one with a \"..\" part)");
    EXPECT_EQ(bundle.containsFile(str(c.dataDir ? data + "/a.png" : "a.png")), c.keptA);
  }
}

// The member never reads the file beside the data folder that its index names.
TEST_F(FileBundle, AMemberNeverReadsBesideTheDataFolder) {
  ASSERT_EQ(mkdir((dir / "data").c_str(), 0700), 0);
  writeFile(dir / "outside.bin", "secret bytes");
  io::FileBundle bundle;
  EXPECT_FALSE(zutest::thrown<io::DataCorruptedException>([&] { parse(bundle, "../outside.bin,a.png,0,6\n", dir / "data"); }).empty());
  io::FileInputStream::sm_fileBundle = &bundle;
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(str(dir / "data/a.png")); }),
            "Failed to open " + dir / "data/a.png");
}

TEST_F(FileBundle, LargeIndex) {
  // Far more than the scratch arena holds.
  std::string index;
  for (int i = 0; i < 20000; ++i)
    index += "bundles/pack" + std::to_string(i % 7) + ".bin,levels/level" + std::to_string(i) + ".lua," +
             std::to_string(i * 100) + "," + std::to_string(i % 100) + "\n";
  ASSERT_GT(index.size(), 65536u * 10);
  io::FileBundle bundle;
  parse(bundle, index, "data_iphone");
  EXPECT_EQ(text(bundle.getBundle("data_iphone/levels/level12345.lua")), "data_iphone/bundles/pack4.bin");
  EXPECT_EQ(bundle.getOffset("data_iphone/levels/level12345.lua"), 1234500);
  EXPECT_EQ(bundle.getSize("data_iphone/levels/level19999.lua"), 99);
}

// Two bundle files and an index made here; members are read through file input streams
// by their joined paths once the bundle is installed.
TEST_F(FileBundle, MembersAreReadThroughFileInputStreams) {
  const std::string pack0 = pattern(400), pack1 = pattern(300, 77);
  ASSERT_EQ(mkdir((dir / "bundles").c_str(), 0700), 0);
  writeFile(dir / "bundles/pack0.bin", pack0);
  writeFile(dir / "bundles/pack1.bin", pack1);
  writeFile(dir / "loose.txt", "loose file");
  io::FileBundle bundle;
  parse(bundle,
        "bundles/pack0.bin,images/a.png,100,50\r\n"
        "bundles/pack0.bin,images/b.png,0,100\r\n"
        "bundles/pack1.bin,fonts\\font.bin,250,50\r\n"
        "bundles/pack1.bin,empty.txt,300,0\r\n"
        "bundles/missing.bin,gone.png,0,10\r\n"
        "bundles/pack1.bin,cut.wav,200,101\r\n",
        dir.path());
  io::FileInputStream::sm_fileBundle = &bundle;
  const auto path = [&](const char* name) { return lang::String(io::PathName(str(dir.path()), name).m_path); };

  {
    io::FileInputStream a(path("images/a.png"));
    EXPECT_EQ(text(a.toString()), dir / "images/a.png");
    EXPECT_EQ(a.available(), 50);
    EXPECT_EQ(readSome(a, 80), pack0.substr(100, 50));
    EXPECT_EQ(readSome(a, 80), "");
    EXPECT_TRUE(a.seek(10, S::SEEKMODE_BEGIN));
    EXPECT_EQ(a.available(), 40);
    EXPECT_EQ(readSome(a, 1), pack0.substr(110, 1));
    EXPECT_TRUE(a.seek(-5, S::SEEKMODE_END));
    EXPECT_EQ(a.available(), 5);
    EXPECT_TRUE(a.seek(-10, S::SEEKMODE_CURRENT));
    EXPECT_EQ(readSome(a, 3), pack0.substr(135, 3));
    EXPECT_TRUE(a.seek(0, S::SEEKMODE_BEGIN));
    EXPECT_EQ(a.skip(1000), 50);
    EXPECT_EQ(a.available(), 0);
    EXPECT_TRUE(a.seek(0, S::SEEKMODE_END));
    EXPECT_EQ(a.available(), 0);

    // Positions outside the member are refused and change nothing.
    EXPECT_TRUE(a.seek(20, S::SEEKMODE_BEGIN));
    const struct {
      int offset;
      S::SeekMode mode;
    } outside[] = {{-1, S::SEEKMODE_BEGIN}, {51, S::SEEKMODE_BEGIN}, {-21, S::SEEKMODE_CURRENT},
                   {31, S::SEEKMODE_CURRENT}, {1, S::SEEKMODE_END},   {-51, S::SEEKMODE_END},
                   {0, S::SeekMode(3)}};
    for (const auto& o : outside) {
      EXPECT_FALSE(a.seek(o.offset, o.mode)) << o.offset << " from " << o.mode;
      EXPECT_EQ(a.available(), 30) << o.offset << " from " << o.mode;
    }
    EXPECT_EQ(a.skip(-5), 0);
    EXPECT_EQ(a.available(), 30);
    EXPECT_EQ(readSome(a, 1), pack0.substr(120, 1));
  }
  {
    // A member at the start of its file, read whole the way the loaders do.
    io::FileInputStream b(path("images/b.png"));
    io::DataInputStream data(&b);
    EXPECT_EQ(data.readByte(), 0);
    EXPECT_EQ(data.readShort(), 0x0102);
    EXPECT_EQ(b.skip(96), 96);
    EXPECT_EQ(data.readByte(), 99);
    // The bundle file goes on, but the member has ended.
    EXPECT_EQ(
        zutest::thrown<io::IOException>([&] { data.readByte(); }), "Unexpected end of file in " + dir / "images/b.png" + ".");
  }
  {
    io::FileInputStream font(path("fonts/font.bin"));  // listed with a backslash
    EXPECT_EQ(readSome(font, 100), pack1.substr(250, 50));
    io::FileInputStream empty(path("empty.txt"));
    EXPECT_EQ(empty.available(), 0);
    EXPECT_EQ(readSome(empty, 10), "");
  }

  // Not listed: read directly. A name that differs in case or in a doubled "/" is not
  // the member.
  {
    io::FileInputStream loose(str(dir / "loose.txt"));
    EXPECT_EQ(loose.available(), 10);
    EXPECT_EQ(readSome(loose, 100), "loose file");
  }
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(str(dir / "images/A.png")); }),
            "Failed to open " + dir / "images/A.png");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(str(dir / "images//a.png")); }),
            "Failed to open " + dir / "images//a.png");

  // A member whose bundle file is missing names the member, and no loose file of that
  // name stands in for it.
  writeFile(dir / "gone.png", "loose");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(path("gone.png")); }),
            "Failed to open " + dir / "gone.png");

  // A member whose size runs past the end of its bundle file is refused at the open.
  EXPECT_EQ(zutest::thrown<io::DataCorruptedException>([&] { io::FileInputStream in(path("cut.wav")); }),
            "Bundle member " + dir / "cut.wav" + " does not lie within its bundle file " + dir / "bundles/pack1.bin");

  // An open stream keeps its member after the bundle is taken away.
  io::FileInputStream kept(path("images/a.png"));
  io::FileInputStream::sm_fileBundle = nullptr;
  EXPECT_EQ(kept.available(), 50);
  EXPECT_EQ(readSome(kept, 2), pack0.substr(100, 2));
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::FileInputStream in(path("images/a.png")); }),
            "Failed to open " + dir / "images/a.png");
}

}  // namespace
