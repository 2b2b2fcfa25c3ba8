// zu-sheet: sheets read back by the toolkit's sprite-sheet reader, with the sprites'
// pixels checked in the sheet image through the engine's PNG reader.
#include "ToolsTestSupport.h"

#include "support/RecordingContext.h"

#include "support/ToolkitWriters.h"

#include <tools/RectPacker.h>
#include <tools/SheetPacker.h>

#include <game/Sprite.h>
#include <game/SpriteSheet.h>

#include <sys/stat.h>

#include <algorithm>

using namespace toolstest;
using zutest::readFile;
using zutest::writeFile;

namespace {

// An image whose every pixel differs from its neighbours and from other seeds'.
zutest::ImageFile patterned(int width, int height, unsigned seed) {
  // Alpha is 0x40 plus a value taken modulo 0xC0, so it always lies from 0x40 to 0xFF; the low 24
  // bits mix the seed and the pixel index.
  zutest::ImageFile image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i)
    image.argb.push_back((0x40u + (i * 37 + seed * 11) % 0xC0u) << 24 | ((seed * 0x3F1u + unsigned(i) * 0x10203u) & 0xFFFFFFu));
  return image;
}

// n & (n - 1) clears the lowest set bit, so it is zero only for a single set bit: 8 & 7 = 0, while
// 12 & 11 = 8. The n > 0 test excludes 0.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class SheetTest : public ::testing::Test {
 protected:
  TempFolder dir;
  zutest::RecordingContext context;

  void SetUp() override {
    // mkdir makes one level at a time, so art must exist before art/more.
    mkdir((dir / "art").c_str(), 0755);
    mkdir((dir / "art/more").c_str(), 0755);
    mkdir((dir / "gfx").c_str(), 0755);
  }
};

TEST_F(SheetTest, SpritesReadBackWithTheirPixelsAndPivots) {
  const struct Source {
    std::string path;
    zutest::ImageFile image;
  } sources[] = {
      {"art/block.png", patterned(20, 10, 1)},
      {"art/more/bird.png", patterned(7, 5, 2)},
      {"art/dot.png", patterned(1, 1, 3)},
      {"art/wide beam.png", patterned(40, 3, 4)},
  };
  std::vector<std::string> inputs;
  for (const Source& s : sources) {
    zutest::writePng(dir / s.path, s.image);
    inputs.push_back(dir / s.path);
  }
  // The pivot file has a comment line, a blank line, a tab as separator, a CRLF ending, a name
  // with a space and a negative number; readPivots must accept each of them.
  writeFile(dir / "pivots.txt", "# pivots\n\nbird 3 4\nwide beam\t0 -2\r\n");
  tools::SheetOptions options;
  options.padding = 2;
  options.pivots = tools::readPivots(dir / "pivots.txt");
  // The returned sprites keep the order of the inputs, which the loop below relies on when it
  // pairs packed[i] with sources[i].
  const std::vector<tools::PackedSprite> packed = tools::packSheet(inputs, dir / "gfx/menu.sheet", options);

  // The sheet's image is not named in the options, so it is expected beside the sheet as menu.png;
  // the recording context lists each image the sheet creates.
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, str(dir / "gfx/menu.sheet"));
  EXPECT_EQ(context.createdImages(), std::vector<std::string>{dir / "gfx/menu.png"});
  const Decoded image = decodePng(dir / "gfx/menu.png");
  EXPECT_TRUE(isPowerOfTwo(image.width) && isPowerOfTwo(image.height)) << image.width << " x " << image.height;

  const struct Expected {
    const char* name;
    int pivotX, pivotY;
  } expected[] = {{"block", 10, 5}, {"bird", 3, 4}, {"dot", 0, 0}, {"wide beam", 0, -2}};
  ASSERT_EQ(packed.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(packed[i].name, expected[i].name);
    const game::Sprite* sprite = sheet->getSprite(str(expected[i].name));
    ASSERT_NE(sprite, nullptr);
    const zutest::ImageFile& source = sources[i].image;
    EXPECT_EQ(sprite->getWidth(), source.width);
    EXPECT_EQ(sprite->getHeight(), source.height);
    EXPECT_EQ(sprite->getPivotX(), expected[i].pivotX);
    EXPECT_EQ(sprite->getPivotY(), expected[i].pivotY);
    EXPECT_EQ(sprite->getPositionInSheetX(), packed[i].x);
    EXPECT_EQ(sprite->getPositionInSheetY(), packed[i].y);
    // Counting mismatches instead of asserting each pixel keeps a misplaced sprite down to one
    // failure.
    int wrong = 0;
    for (int y = 0; y < source.height; ++y)
      for (int x = 0; x < source.width; ++x)
        wrong += image.at(sprite->getPositionInSheetX() + x, sprite->getPositionInSheetY() + y) !=
                 source.argb[size_t(y * source.width + x)];
    EXPECT_EQ(wrong, 0);
  }
  // Padding: the rectangles grown by 2 pixels on each side stay apart and inside.
  for (size_t i = 0; i < packed.size(); ++i) {
    const tools::PackedSprite& a = packed[i];
    // Each sprite must lie at least the padding of 2 away from every edge of the sheet.
    EXPECT_TRUE(a.x >= 2 && a.y >= 2 && a.x + a.width + 2 <= image.width && a.y + a.height + 2 <= image.height);
    for (size_t j = i + 1; j < packed.size(); ++j) {
      const tools::PackedSprite& b = packed[j];
      // Two sprites are apart when, on one axis, one ends at least 2 pixels before the other
      // begins.
      const bool apart = a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x || a.y + a.height + 2 <= b.y ||
                         b.y + b.height + 2 <= a.y;
      EXPECT_TRUE(apart) << a.name << " and " << b.name;
    }
  }
}

TEST_F(SheetTest, PackerFindsTheSmallestPowerOfTwoSheet) {
  struct Case {
    std::vector<std::pair<int, int>> sizes;
    int padding, maxSize;
    int width, height;  // 0 x 0: does not fit
  } cases[] = {
      {{{16, 16}}, 0, 64, 16, 16},
      {{{16, 16}}, 1, 64, 32, 32},
      {{{16, 16}, {16, 16}, {16, 16}, {16, 16}}, 0, 64, 32, 32},
      {{{100, 1}}, 0, 128, 128, 1},
      {{{30, 30}, {30, 30}, {30, 30}}, 1, 64, 64, 64},
      {{{30, 30}, {30, 30}, {30, 30}}, 3, 64, 0, 0},
      {{{65, 1}}, 0, 64, 0, 0},
      {{{0, 0}, {3, 0}}, 0, 16, 4, 1},
  };
  for (const Case& c : cases) {
    std::vector<tools::PackRect> rects;
    for (const auto& s : c.sizes) rects.push_back(tools::PackRect{s.first, s.second, 0, 0});
    tools::SheetSize size;
    // On false, size is not read, since the cases give 0 x 0 only to mean "does not fit".
    const bool fits = tools::packRects(rects, c.padding, c.maxSize, size);
    EXPECT_EQ(fits, c.width > 0);
    if (fits) {
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
    }
  }
}

TEST_F(SheetTest, FoldersGiveTheirPngFilesInNameOrder) {
  zutest::writePng(dir / "art/b.png", patterned(2, 2, 1));
  // The upper-case extension is still taken as PNG, and it sorts before b.png.
  zutest::writePng(dir / "art/a.PNG", patterned(2, 2, 2));
  writeFile(dir / "art/notes.txt", "not an image");
  zutest::writePng(dir / "art/more/c.png", patterned(2, 2, 3));
  EXPECT_EQ(tools::collectImages({dir / "art", dir / "art/more/c.png"}),
            (std::vector<std::string>{dir / "art/a.PNG", dir / "art/b.png", dir / "art/more/c.png"}));
  EXPECT_EQ(toolError([&] { tools::collectImages({dir / "art/none.png"}); }),
            dir / "art/none.png" + ": No such file or directory");
}

TEST_F(SheetTest, Refusals) {
  zutest::writePng(dir / "art/a.png", patterned(40, 40, 1));
  zutest::writePng(dir / "art/more/a.png", patterned(2, 2, 2));
  // Bytes that do not start like a PNG are refused as not a PNG.
  writeFile(dir / "art/fake.png", "GIF89a");
  // The first 40 bytes of a real PNG pass the format check and then run out, giving the
  // damaged-file message.
  writeFile(dir / "art/cut.png", readFile(dir / "art/a.png").substr(0, 40));
  writeFile(dir / "p1.txt", "a 1\n");
  writeFile(dir / "p2.txt", "a 1 2\na 3 4\n");
  writeFile(dir / "p3.txt", "a x 2\n");
  tools::SheetOptions small;
  small.maxSize = 32;
  tools::SheetOptions unknownPivot;
  unknownPivot.pivots["b"] = {1, 1};
  tools::SheetOptions escaping;
  // Image names are taken relative to the sheet's folder, so "../" would leave it.
  escaping.image = "../menu.png";

  struct Case {
    const char* name;
    std::function<void()> run;
    std::string expected;
  } cases[] = {
      {"same name twice", [&] { tools::packSheet({dir / "art/a.png", dir / "art/more/a.png"}, dir / "s.sheet", {}); },
       dir / "art/more/a.png" + ": gives the sprite name \"a\", as " + dir / "art/a.png" + " does"},
      {"not a PNG", [&] { tools::packSheet({dir / "art/fake.png"}, dir / "s.sheet", {}); },
       dir / "art/fake.png" + ": not a PNG file"},
      {"damaged PNG", [&] { tools::packSheet({dir / "art/cut.png"}, dir / "s.sheet", {}); },
       dir / "art/cut.png" + ": damaged PNG file (read beyond end of data)"},
      {"too large", [&] { tools::packSheet({dir / "art/a.png"}, dir / "s.sheet", small); },
       dir / "s.sheet" + ": the sprites do not fit a sheet of 32 x 32 pixels (see --max-size)"},
      {"pivot without image", [&] { tools::packSheet({dir / "art/a.png"}, dir / "s.sheet", unknownPivot); },
       "a pivot is given for \"b\", which no image is"},
      {"image name leaves the folder", [&] { tools::packSheet({dir / "art/a.png"}, dir / "gfx/s.sheet", escaping); },
       dir / "gfx/s.sheet" + ": image name \"../menu.png\" leaves its folder (\"..\")"},
      {"no images", [&] { tools::packSheet({}, dir / "s.sheet", {}); }, dir / "s.sheet" + ": no images to pack"},
      {"pivot line too short", [&] { tools::readPivots(dir / "p1.txt"); }, dir / "p1.txt" + ":1: expected \"name x y\""},
      {"pivot listed twice", [&] { tools::readPivots(dir / "p2.txt"); }, dir / "p2.txt" + ":2: \"a\" is listed twice"},
      {"pivot not a number", [&] { tools::readPivots(dir / "p3.txt"); },
       dir / "p3.txt" + ":1: the pivot of \"a\" is not two whole numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toolError(c.run), c.expected);
  }
  // None of the refusals leaves a sheet or its image behind.
  EXPECT_FALSE(zutest::exists(dir / "s.sheet"));
  EXPECT_FALSE(zutest::exists(dir / "s.png"));
}

TEST_F(SheetTest, Program) {
  zutest::writePng(dir / "art/a.png", patterned(3, 3, 1));
  zutest::writePng(dir / "art/b.png", patterned(4, 2, 2));
  // --image names the image, which goes beside the sheet in gfx; the folder argument art supplies
  // a.png and b.png.
  ProgramRun run = runTool("zu-sheet", {"--image=atlas.png", "--padding=0", dir / "gfx/ui.sheet", dir / "art"});
  EXPECT_EQ(run.status, 0) << run.err;
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, str(dir / "gfx/ui.sheet"));
  EXPECT_EQ(context.createdImages(), std::vector<std::string>{dir / "gfx/atlas.png"});
  ASSERT_NE(sheet->getSprite("b"), nullptr);
  EXPECT_EQ(sheet->getSprite("b")->getWidth(), 4);

  run = runTool("zu-sheet", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.compare(0, 15, "Usage: zu-sheet"), 0) << run.out;
  run = runTool("zu-sheet", {dir / "gfx/x.sheet", dir / "art/missing.png"});
  EXPECT_EQ(run.status, 1);
  // Errors carry the program name as a prefix and end with a line feed.
  EXPECT_EQ(run.err, "zu-sheet: " + dir / "art/missing.png" + ": No such file or directory\n");
}

}  // namespace
