// Sprites and sprite sheets: loading sheet files, sheets around an image, anchored
// drawing through a recording context, and damaged files.
#include "GameTestSupport.h"

#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using game::Anchor;
using game::Sprite;
using game::SpriteSheet;
using namespace gametest;

namespace {

// Sheets load through a recording context, which lists the images it was asked to create and the
// draws made.
class SpriteSheetTest : public ::testing::Test {
 protected:
  TempFolder dir;
  RecordingContext context;

  std::string path(const std::string& name) const { return dir / name; }

  lang::Ptr<SpriteSheet> load(const std::string& name) { return new SpriteSheet(&context, str(path(name))); }

  // A sheet file of the given bytes beside a 16 x 16 image "s.png".
  std::string writeRaw(const std::string& bytes, const std::string& name = "raw.sheet") {
    zutest::writeFile(path(name), bytes);
    zutest::writePng(path("s.png"), zutest::solidImage(16, 16, 0xFFFFFFFF));
    return path(name);
  }
};

// The bytes the writer makes for a small sheet, assembled by hand: the layout is pinned
// here, not only by the writer and reader agreeing.
TEST_F(SpriteSheetTest, WriterLaysOutTheFileBigEndian) {
  const zutest::SheetFile sheet{"i.png", {{"ab", 1, -2, 300, 4, 5, 6}}};
  // The layout is a 16-bit length and bytes for the image name, a 16-bit count, and the sprite
  // name the same way. Then come x 1, y -2 as ff fe, width 300 as 01 2c, and then 4, 5, 6. The
  // explicit length of 25 keeps the zero bytes.
  const std::string expected(
      "\x00\x05i.png"
      "\x00\x01"
      "\x00\x02"
      "ab"
      "\x00\x01\xff\xfe\x01\x2c\x00\x04\x00\x05\x00\x06",
      7 + 2 + 4 + 12);
  EXPECT_EQ(zutest::sheetBytes(sheet), expected);
}

TEST_F(SpriteSheetTest, LoadsSpritesAndTheImageBesideTheFile) {
  ASSERT_EQ(::mkdir(path("sheets").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(path("sheets/art").c_str(), 0700), 0);
  // The image name is relative to the sheet's folder, so it must resolve to sheets/art/menu.png.
  // Values at the 16-bit edges and a non-ASCII UTF-8 name must also survive.
  const zutest::SheetFile file{"art/menu.png",
                               {{"button", 0, 0, 32, 16, 16, 8},
                                {"icon", 32, 0, 8, 8, 0, 0},
                                {"large", 1000, 2000, 30000, -30000, -5, 32767},
                                {"\xc3\xa4iti", 40, 8, 3, 5, 1, 2}}};
  zutest::writeSheet(path("sheets/menu.sheet"), file, zutest::solidImage(64, 32, 0xFF00FF00));

  lang::Ptr<SpriteSheet> sheet = load("sheets/menu.sheet");
  ASSERT_EQ(context.createdImages(), std::vector<std::string>{path("sheets/art/menu.png")});
  EXPECT_EQ(sheet->getImage()->width(), 64);
  EXPECT_EQ(sheet->getImage()->height(), 32);
  for (const zutest::SheetSprite& s : file.sprites) {
    Sprite* sprite = sheet->getSprite(str(s.name));
    ASSERT_NE(sprite, nullptr) << s.name;
    EXPECT_EQ(sprite->getSheet(), sheet.ptr());
    EXPECT_EQ(sprite->getPositionInSheetX(), s.x);
    EXPECT_EQ(sprite->getPositionInSheetY(), s.y);
    EXPECT_EQ(sprite->getWidth(), s.width);
    EXPECT_EQ(sprite->getHeight(), s.height);
    EXPECT_EQ(sprite->getPivotX(), s.pivotX);
    EXPECT_EQ(sprite->getPivotY(), s.pivotY);
  }
  // Names are matched case-sensitively.
  EXPECT_EQ(sheet->getSprite("Button"), nullptr);
}

TEST_F(SpriteSheetTest, SheetNamedWithoutAFolderFindsItsImageByTheBareName) {
  zutest::writeSheet(path("plain.sheet"), {"plain.png", {}}, zutest::solidImage(4, 4, 0xFF000000));
  // A name without a folder leaves the image name bare, so it resolves against the working
  // directory. The directory is restored before any assertion can return early.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // The temporary Ptr releases the sheet at once; only the failure text and the created image name
  // matter.
  const std::string failure = failureOf([&] { lang::Ptr<SpriteSheet>(new SpriteSheet(&context, "plain.sheet")); });
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(context.createdImages(), std::vector<std::string>{"plain.png"});
}

TEST_F(SpriteSheetTest, CountZeroGivesTheImageAndNoSprites) {
  zutest::writeSheet(path("empty.sheet"), {"e.png", {}}, zutest::solidImage(4, 4, 0xFF000000));
  lang::Ptr<SpriteSheet> sheet = load("empty.sheet");
  ASSERT_NE(sheet->getImage(), nullptr);
  // The empty name finds nothing, and drawSprite reports false.
  EXPECT_EQ(sheet->getSprite(""), nullptr);
  EXPECT_FALSE(sheet->drawSprite(&context, lang::String(""), 0, 0, Anchor(Anchor::TOP, Anchor::LEFT)));
}

TEST_F(SpriteSheetTest, RepeatedNameKeepsTheLaterRecordAndBytesAfterTheLastAreIgnored) {
  // Of the two records named a, the later one (width 3) wins, and the bytes after the last record
  // are never read.
  const std::string bytes =
      zutest::sheetBytes({"s.png", {{"a", 1, 1, 1, 1, 1, 1}, {"b", 2, 2, 2, 2, 2, 2}, {"a", 3, 3, 3, 3, 3, 3}}}) +
      "trailing bytes";
  lang::Ptr<SpriteSheet> sheet = new SpriteSheet(&context, str(writeRaw(bytes)));
  EXPECT_EQ(sheet->getSprite("a")->getWidth(), 3);
  EXPECT_EQ(sheet->getSprite("b")->getWidth(), 2);
}

TEST_F(SpriteSheetTest, CreateSpriteReplacesAndReleasesTheEarlierOne) {
  zutest::writePng(path("s.png"), zutest::solidImage(8, 8, 0xFF0000FF));
  lang::Ptr<gr::Image> image = context.createImage(str(path("s.png")));
  lang::Ptr<SpriteSheet> sheet = new SpriteSheet(image);
  // The local Ptr and the sheet each hold one reference.
  EXPECT_EQ(image->references(), 2) << "the sheet shares the image";
  EXPECT_EQ(sheet->getImage(), image.ptr());

  lang::Ptr<Sprite> first = sheet->createSprite("x", 1, 2, 3, 4, 5, 6);
  // The sheet holds the sprite it returns, so the local Ptr makes two references.
  EXPECT_EQ(first->references(), 2);
  Sprite* second = sheet->createSprite("x", 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(first->references(), 1) << "the sheet let go of the replaced sprite";
  EXPECT_EQ(sheet->getSprite("x"), second);
  EXPECT_EQ(second->getSheet(), sheet.ptr());

  // Dropping the last reference ends the sheet, which lets go of the image.
  sheet = nullptr;
  EXPECT_EQ(image->references(), 1) << "the sheet's end released the image";
}

TEST_F(SpriteSheetTest, SpriteFieldsAreTruncatedTo16Bits) {
  struct Case {
    int given, stored;
  };
  // Values are stored as signed 16 bits: 32768 wraps to -32768, 65535 to -1, 70000 - 65536 = 4464,
  // and -40000 + 65536 = 25536.
  const Case cases[] = {{0, 0}, {-1, -1}, {32767, 32767}, {32768, -32768}, {65535, -1}, {70000, 4464}, {-40000, 25536}};
  SpriteSheet sheet(lang::Ptr<gr::Image>(new RecordingImage(&context, "i", 1, 1)));
  sheet.addReference();  // on the stack: no holder may delete it
  for (const Case& c : cases) {
    // Each case reuses the name s, replacing the sprite made by the previous case.
    Sprite* s = sheet.createSprite("s", c.given, c.given, c.given, c.given, c.given, c.given);
    EXPECT_EQ(s->getPositionInSheetX(), c.stored) << c.given;
    EXPECT_EQ(s->getPositionInSheetY(), c.stored) << c.given;
    EXPECT_EQ(s->getWidth(), c.stored) << c.given;
    EXPECT_EQ(s->getHeight(), c.stored) << c.given;
    EXPECT_EQ(s->getPivotX(), c.stored) << c.given;
    EXPECT_EQ(s->getPivotY(), c.stored) << c.given;
  }
}

// Where the top-left corner of a sprite lands for each anchor.
TEST_F(SpriteSheetTest, AnchorsPlaceTheSprite) {
  struct Case {
    Anchor anchor;
    int width, height, pivotX, pivotY;
    float x, y;  // expected corner for a draw at (100, 50)
  };
  // Worked cases: the centre of 5 x 7 shifts by 2 and 3 to (98, 47). Pivot (10, 20) gives (90,
  // 30). Bottom-right of 30 x 40 gives (70, 10). The horizontal centre of width 31 shifts by 15 to
  // 85. For a width of -5 the half is -3, giving 103.
  const Case cases[] = {
      {{Anchor::VCENTER, Anchor::HCENTER}, 5, 7, 0, 0, 98, 47},
      {{Anchor::VPIVOT, Anchor::HPIVOT}, 30, 40, 10, 20, 90, 30},
      {{Anchor::BASELINE, Anchor::LEFT}, 30, 40, 10, 20, 100, 50},
      {{Anchor::TOP, Anchor::LEFT}, 30, 40, 10, 20, 100, 50},
      {{Anchor::BOTTOM, Anchor::RIGHT}, 30, 40, 10, 20, 70, 10},
      {{Anchor::TOP, Anchor::HCENTER}, 31, 40, 10, 20, 85, 50},
      // Halves round toward minus infinity, also for negative sizes.
      {{Anchor::VCENTER, Anchor::HCENTER}, -5, -7, 0, 0, 103, 54},
      {{Anchor::VPIVOT, Anchor::HPIVOT}, 8, 8, -3, -4, 103, 54},
      // Values outside the lists shift nothing.
      {{7, -1}, 30, 40, 10, 20, 100, 50},
  };
  SpriteSheet sheet(lang::Ptr<gr::Image>(new RecordingImage(&context, "i", 1, 1)));
  sheet.addReference();
  for (const Case& c : cases) {
    context.forgetDraws();
    Sprite* s = sheet.createSprite("s", 3, 4, c.width, c.height, c.pivotX, c.pivotY);
    sheet.drawSprite(&context, s, 100, 50, c.anchor);
    // The source is always (3, 4) with the case's size; only the corner varies.
    const Draw expected{"i", c.x, c.y, 3, 4, c.width, c.height};
    EXPECT_EQ(context.draws(), std::vector<Draw>{expected})
        << "anchor " << c.anchor.m_vertical << ", " << c.anchor.m_horizontal;
  }
}

TEST_F(SpriteSheetTest, DrawingKeepsFractionsAndGoesThroughEveryEntry) {
  zutest::writeSheet(path("d.sheet"), {"d.png", {{"a", 10, 20, 5, 7, 2, 3}}}, zutest::solidImage(32, 32, ~0u));
  lang::Ptr<SpriteSheet> sheet = load("d.sheet");
  const std::string image = path("d.png");
  const Anchor pivot(Anchor::VPIVOT, Anchor::HPIVOT);

  // Pivot (2, 3) at (10.25, 20.75) gives (8.25, 17.75), so fractions pass through unrounded.
  EXPECT_TRUE(sheet->drawSprite(&context, lang::String("a"), 10.25f, 20.75f, pivot));
  // Bottom-right of 5 x 7 at (-0.5, 0.5) gives (-5.5, -6.5).
  sheet->getSprite("a")->draw(&context, -0.5f, 0.5f, Anchor(Anchor::BOTTOM, Anchor::RIGHT));
  // An unknown name reports false and records no draw.
  EXPECT_FALSE(sheet->drawSprite(&context, lang::String("b"), 0, 0, pivot));
  const std::vector<Draw> expected{{image, 8.25f, 17.75f, 10, 20, 5, 7}, {image, -5.5f, -6.5f, 10, 20, 5, 7}};
  EXPECT_EQ(context.draws(), expected);
}

// Every way a sheet file can be broken gives an exception that names the file.
TEST_F(SpriteSheetTest, DamagedFilesAreRefusedWithTheirName) {
  using zutest::BigEndianBytes;
  const std::string good = zutest::sheetBytes({"s.png", {{"one", 0, 0, 4, 4, 2, 2}, {"two", 4, 0, 4, 4, 0, 0}}});
  const std::string file = path("raw.sheet");

  // Cut anywhere, the file ends inside a field.
  for (std::size_t n = 0; n < good.size(); ++n) {
    writeRaw(good.substr(0, n));
    EXPECT_EQ(failureOf([&] { load("raw.sheet"); }), endOfFile(file)) << "cut to " << n << " bytes";
  }

  struct Case {
    const char* what;
    std::string bytes;
    std::string failure;
  };
  // A negative name length is expected as invalid UTF-8, not end of file. 32767 empty-named
  // sprites need 14 bytes each, so 1400 bytes run out after 100. A missing image names its
  // resolved path.
  const Case cases[] = {
      {"negative image name length", BigEndianBytes().s16(-1).bytes(), "io: Invalid UTF-8 data in " + file + "."},
      {"negative sprite name length", BigEndianBytes().utf("s.png").s16(1).s16(-2).raw(std::string(12, 0)).bytes(),
       "io: Invalid UTF-8 data in " + file + "."},
      {"negative count", BigEndianBytes().utf("s.png").s16(-1).bytes(),
       "corrupt: Negative sprite count -1 in " + file},
      {"count beyond the bytes", BigEndianBytes().utf("s.png").s16(32767).raw(std::string(14 * 100, 0)).bytes(),
       endOfFile(file)},
      {"name longer than the file", BigEndianBytes().utf("s.png").s16(1).s16(500).raw("abc").bytes(), endOfFile(file)},
      {"parent folder", BigEndianBytes().utf("../s.png").s16(0).bytes(),
       "corrupt: Image name \"../s.png\" in " + file + " leaves the data directory"},
      {"parent folder inside", BigEndianBytes().utf("a/../../s.png").s16(0).bytes(),
       "corrupt: Image name \"a/../../s.png\" in " + file + " leaves the data directory"},
      {"parent folder with backslashes", BigEndianBytes().utf("a\\..\\..\\s.png").s16(0).bytes(),
       "corrupt: Image name \"a\\..\\..\\s.png\" in " + file + " leaves the data directory"},
      {"only the parent", BigEndianBytes().utf("..").s16(0).bytes(),
       "corrupt: Image name \"..\" in " + file + " leaves the data directory"},
      {"absolute", BigEndianBytes().utf("/etc/s.png").s16(0).bytes(),
       "corrupt: Image name \"/etc/s.png\" in " + file + " leaves the data directory"},
      {"absolute with a backslash", BigEndianBytes().utf("\\s.png").s16(0).bytes(),
       "corrupt: Image name \"\\s.png\" in " + file + " leaves the data directory"},
      {"missing image", BigEndianBytes().utf("none.png").s16(0).bytes(), "io: Failed to open " + path("none.png")},
  };
  for (const Case& c : cases) {
    writeRaw(c.bytes);
    EXPECT_EQ(failureOf([&] { load("raw.sheet"); }), c.failure) << c.what;
  }

  // Names that only look like a way up stay in the folder.
  for (const char* name : {"..s.png", "s..png", "./s.png"}) {
    zutest::writePng(path(name), zutest::solidImage(2, 2, ~0u));
    writeRaw(BigEndianBytes().utf(name).s16(0).bytes());
    EXPECT_EQ(failureOf([&] { load("raw.sheet"); }), "") << name;
  }

  // A missing sheet fails on open with its full path.
  EXPECT_EQ(failureOf([&] { load("missing.sheet"); }), "io: Failed to open " + path("missing.sheet"));
}

}  // namespace
