// Path names (joining, splitting, length limits) and guessing a file's format from
// its name.
#include <io/IOException.h>
#include <io/PathName.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "support/Messages.h"

namespace {

using io::PathName;

using zutest::text;

// Holds the five text fields of a PathName as std::string, so they can be compared and kept after
// the PathName is gone.
struct Parts {
  std::string path, drv, dir, basename, suffix;
};

Parts partsOf(const PathName& p) { return {p.m_path, p.m_drv, p.m_dir, p.m_basename, p.m_suffix}; }

// Besides comparing each part, this checks that the parts concatenated in order rebuild the whole
// path, so no byte is dropped or repeated between them.
void expectParts(const PathName& p, const Parts& e, const std::string& what) {
  const Parts a = partsOf(p);
  EXPECT_EQ(a.path, e.path) << what;
  EXPECT_EQ(a.drv, e.drv) << what;
  EXPECT_EQ(a.dir, e.dir) << what;
  EXPECT_EQ(a.basename, e.basename) << what;
  EXPECT_EQ(a.suffix, e.suffix) << what;
  EXPECT_EQ(a.drv + a.dir + a.basename + a.suffix, a.path) << what;
}

// Backslashes become '/'. The suffix starts at the last '.' after the last separator, so "a.b/c"
// has no suffix, ".profile" is all suffix and "name." has the suffix ".". The drive runs through a
// ':', which puts "a/b:" in the drive of "a/b:c".
TEST(PathName, Splitting) {
  const struct {
    const char* input;
    Parts parts;
  } cases[] = {
      {"data/images/a.png", {"data/images/a.png", "", "data/images/", "a", ".png"}},
      {"C:\\x\\y.tar.gz", {"C:/x/y.tar.gz", "C:", "/x/", "y.tar", ".gz"}},
      {"C:/x/y.tar.gz", {"C:/x/y.tar.gz", "C:", "/x/", "y.tar", ".gz"}},
      {".profile", {".profile", "", "", "", ".profile"}},
      {"a.b/c", {"a.b/c", "", "a.b/", "c", ""}},
      {"a/b:c", {"a/b:c", "a/b:", "", "c", ""}},
      {"data\\levels\\", {"data/levels/", "", "data/levels/", "", ""}},
      {"/", {"/", "", "/", "", ""}},
      {"name.", {"name.", "", "", "name", "."}},
      {"", {"", "", "", "", ""}},
  };
  for (const auto& c : cases) expectParts(PathName(lang::String(c.input)), c.parts, c.input);
  // A default-constructed PathName has every part empty.
  expectParts(PathName(), {"", "", "", "", ""}, "default");
}

// A '/' is added between dir and name only when neither side supplies a separator, and none is
// removed. So "data" + "/x.png" gives "data/x.png", while "data" + "//x" keeps both slashes. An
// empty name still leaves a trailing '/'.
TEST(PathName, Joining) {
  const struct {
    const char* dir;
    const char* name;
    Parts parts;
  } cases[] = {
      {"data", "/x.png", {"data/x.png", "", "data/", "x", ".png"}},
      {"data", "\\x.png", {"data/x.png", "", "data/", "x", ".png"}},
      {"data/", "x", {"data/x", "", "data/", "x", ""}},
      {"data\\", "images\\a.png", {"data/images/a.png", "", "data/images/", "a", ".png"}},
      {"", "/x", {"/x", "", "/", "x", ""}},
      {"", "x", {"x", "", "", "x", ""}},
      {"data", "", {"data/", "", "data/", "", ""}},
      {"data", "//x", {"data//x", "", "data//", "x", ""}},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.dir) + " + " + c.name;
    expectParts(PathName(lang::String(c.dir), lang::String(c.name)), c.parts, what);
    // The overload taking C texts must split the joined path into the same parts.
    expectParts(PathName(c.dir, c.name), c.parts, what + " (C texts)");
  }
  // With a null name, the first text is parsed as a whole path.
  expectParts(PathName("data/a.txt", nullptr), {"data/a.txt", "", "data/", "a", ".txt"}, "no name");
}

// For a path ending in a separator the filename is empty and the parent is one level up, so
// "data/images/" gives "data". A bare name or a name directly under '/' has an empty parent.
TEST(PathName, ParentAndFilename) {
  const struct {
    const char* path;
    const char* parent;
    const char* filename;
  } cases[] = {
      {"data/images/a.png", "data/images", "a.png"},
      {"data/images/", "data", ""},
      {"a.png", "", "a.png"},
      {"/a.png", "", "a.png"},
      {"C:/x", "C:", "x"},
      {"levels\\Level1.lua", "levels", "Level1.lua"},
  };
  for (const auto& c : cases) {
    const PathName p{lang::String(c.path)};
    EXPECT_STREQ(p.parent().m_path, c.parent) << c.path;
    EXPECT_EQ(text(p.filename()), c.filename) << c.path;
  }
  // The drive is kept in the parent's parts, not only in its path text.
  EXPECT_STREQ(PathName(lang::String("C:/x")).parent().m_drv, "C:");
}

// These cases show the parsed parts fit a 500-byte buffer. A 248-byte bare name needs 2×248+4 =
// 500 bytes and fits; 249 needs 502. At 250 bytes, the length check refuses the path before
// parsing.
TEST(PathName, LengthLimits) {
  const std::string s250(250, 'p'), s249(249, 'p'), s248(248, 'p');
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p{lang::String(s250.c_str())}; }), "Too long path name: \"" + s250 + "\"");
  // 249 bytes pass the length check; a bare name of P bytes needs 2P + 4 bytes.
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p{lang::String(s249.c_str())}; }),
            "Path name buffer overflow, 502 bytes. Initial path name was \"" + s249 + "\".");
  EXPECT_STREQ(PathName(lang::String(s248.c_str())).m_basename, s248.c_str());

  // With all four parts a path of P bytes needs 2P + 7 bytes: 246 fit, 247 do not.
  const auto full = [](int len) {
    std::string p = "C:/dir/";
    p += std::string(size_t(len) - p.size() - 4, 'b');
    return p + ".ext";
  };
  const PathName fits{lang::String(full(246).c_str())};
  // The base name is everything between "C:/dir/" and ".ext": 246 − 11 = 235 bytes starting at
  // offset 7.
  expectParts(fits, {full(246), "C:", "/dir/", full(246).substr(7, 246 - 11), ".ext"}, "246 bytes");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p{lang::String(full(247).c_str())}; }),
            "Path name buffer overflow, 501 bytes. Initial path name was \"" + full(247) + "\".");

  // For a join, 200 + 60 and 200 + 53 are refused by the length check, which names both texts. A
  // 250-byte dir is refused even with a one-byte name.
  const std::string d200(200, 'd'), n60(60, 'n'), n52(52, 'n'), n53(53, 'n');
  const std::string tooLong = "Too long path name: \"";
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p(lang::String(d200.c_str()), lang::String(n60.c_str())); }),
            tooLong + d200 + "\" and \"" + n60 + "\"");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p(lang::String(d200.c_str()), lang::String(n53.c_str())); }),
            tooLong + d200 + "\" and \"" + n53 + "\"");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p(lang::String(s250.c_str()), lang::String("x")); }),
            tooLong + s250 + "\" and \"x\"");
  // Within the join's limits the parts can still overflow the buffer.
  EXPECT_NE(zutest::thrown<io::IOException>([&] { PathName p(lang::String(d200.c_str()), lang::String(n52.c_str())); }).find("overflow"),
            std::string::npos);
  // A 100-byte name under a short folder fits and keeps its suffix.
  const PathName joined(lang::String("data_iphone"), lang::String((std::string(100, 'x') + ".png").c_str()));
  EXPECT_STREQ(joined.m_suffix, ".png");

  // The C-text join has no limit of its own beyond the buffer's.
  const std::string huge(5000, 'h');
  // The message reports 5004 bytes, and its initial-name field is empty for this overload.
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { PathName p(huge.c_str(), "x"); }),
            "Path name buffer overflow, 5004 bytes. Initial path name was \"\".");
}

// The source is destroyed before the copy and the assignee are checked. Both must hold text of
// their own, or their parts would point into freed memory.
TEST(PathName, CopiesOwnTheirText) {
  auto source = std::make_unique<PathName>(lang::String("data/images/a.png"));
  PathName assigned;
  assigned = *source;
  PathName copied(*source);
  source.reset();
  expectParts(assigned, {"data/images/a.png", "", "data/images/", "a", ".png"}, "assigned");
  expectParts(copied, {"data/images/a.png", "", "data/images/", "a", ".png"}, "copied");

  // Re-parsing from its own parts.
  assigned.parse(assigned.m_dir, assigned.m_basename);
  // The inputs are the object's own m_dir and m_basename, so parse must read them before
  // overwriting them. No suffix was passed, so the result has none.
  expectParts(assigned, {"data/images/a", "", "data/images/", "a", ""}, "own parts");
}

// Formats are matched on the last three characters, in any case, and need no dot: "xxbmp" is BMP.
// ".png" alone, the empty name and four-letter suffixes such as jpeg and tiff give
// FILEFORMAT_UNKNOWN.
TEST(FileFormat, GuessedFromTheLastThreeBytes) {
  const struct {
    const char* name;
    io::FileFormat format;
  } cases[] = {
      {"a.bmp", io::FILEFORMAT_BMP}, {"a.tga", io::FILEFORMAT_TGA}, {"a.jpg", io::FILEFORMAT_JPG},
      {"a.dds", io::FILEFORMAT_DDS}, {"a.psd", io::FILEFORMAT_PSD}, {"image.PNG", io::FILEFORMAT_PNG},
      {"a.pcx", io::FILEFORMAT_PCX}, {"a.pnm", io::FILEFORMAT_PNM}, {"a.gif", io::FILEFORMAT_GIF},
      {"a.tif", io::FILEFORMAT_TIF}, {"a.ntx", io::FILEFORMAT_NTX}, {"a.Pvr", io::FILEFORMAT_PVR},
      {"a.wav", io::FILEFORMAT_WAV}, {"a.mp3", io::FILEFORMAT_MP3}, {"a.hgr", io::FILEFORMAT_HGR},
      {".png", io::FILEFORMAT_UNKNOWN}, {"xxbmp", io::FILEFORMAT_BMP}, {"a.jpeg", io::FILEFORMAT_UNKNOWN},
      {"", io::FILEFORMAT_UNKNOWN},     {"a.tiff", io::FILEFORMAT_UNKNOWN}, {"data/sound.MP3", io::FILEFORMAT_MP3},
  };
  for (const auto& c : cases) EXPECT_EQ(io::guessFileFormat(c.name), c.format) << c.name;
}

}  // namespace
