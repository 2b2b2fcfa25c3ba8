// Bitmap fonts: loading font files, metrics, widths and where each glyph is drawn, and
// damaged files.
#include "GameTestSupport.h"

#include <game/BitmapFont.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using game::Anchor;
using game::BitmapFont;
using namespace gametest;

namespace {

// U+9C40 and U+9C41 in UTF-8: the code units 40000 and 40001.
const char* const U40000 = "\xe9\xb1\x80";
const char* const U40001 = "\xe9\xb1\x81";

// Glyphs: 'A' 5 wide, ascent 10 of 14; 'B' 6 wide, ascent 12 of 13; 40000 4 wide,
// ascent 8 of 10. So the font ascends 12 and descends 4.
zutest::FontFile testFont(int tracking) {
  // Each glyph row is {code, source x, source y, width, height, ascent}. For 'A', descent is 14 -
  // 10 = 4, which is the largest of the three glyphs and gives the font's descent of 4.
  zutest::FontFile f;
  f.image = "f.png";
  f.leading = 3;
  f.tracking = tracking;
  f.glyphs = {{'A', 0, 0, 5, 14, 10}, {'B', 5, 1, 6, 13, 12}, {40000, 11, 2, 4, 10, 8}};
  return f;
}

// Each test gets a new temporary folder and a new recording context, so the draws and created
// images seen by one test come only from that test.
class BitmapFontTest : public ::testing::Test {
 protected:
  TempFolder dir;
  RecordingContext context;

  // The font's image is written into the same folder as the font file, because the font names it
  // by a relative path. Each call overwrites any earlier file of the same name.
  lang::Ptr<BitmapFont> load(const zutest::FontFile& font, const std::string& name = "f.font") {
    zutest::writeFont(dir / name, font, zutest::solidImage(32, 32, 0xFFFFFFFF));
    return new BitmapFont(&context, str(dir / name));
  }

  // The draw of glyph 'A' or 'B' (or the 40000 one) with its origin at (x, baseline).
  Draw glyph(unsigned code, float x, float baseline) const {
    const std::string image = dir / "f.png";
    switch (code) {
      case 'A': return {image, x, baseline - 10, 0, 0, 5, 14};
      case 'B': return {image, x, baseline - 12, 5, 1, 6, 13};
      default: return {image, x, baseline - 8, 11, 2, 4, 10};
    }
  }
};

TEST_F(BitmapFontTest, WriterLaysOutTheFileBigEndian) {
  zutest::FontFile f;
  f.image = "f.png";
  f.leading = -2;
  f.tracking = 1;
  f.glyphs = {{40000, 1, 2, 3, 4, 5}};
  // The length 7 + 6 + 12 = 25 is given explicitly because the literal holds zero bytes; building
  // the string from a plain char pointer would stop at the first of them.
  const std::string expected(
      "\x00\x05" "f.png"
      "\xff\xfe\x00\x01\x00\x01"
      "\x9c\x40\x00\x01\x00\x02\x00\x03\x00\x04\x00\x05",
      7 + 6 + 12);
  EXPECT_EQ(zutest::fontBytes(f), expected);
}

TEST_F(BitmapFontTest, MetricsComeFromTheFileAndTheGlyphs) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  EXPECT_EQ(font->getMaxAscending(), 12);
  EXPECT_EQ(font->getMaxDescending(), 4);
  EXPECT_EQ(font->getLeading(), 3);
  EXPECT_EQ(font->getTracking(), 1);
  // Only one font has been loaded so far, and its image path is the font's own folder plus the
  // relative name f.png.
  EXPECT_EQ(context.createdImages(), std::vector<std::string>{dir / "f.png"});

  // Leading is only reported: a font that differs in nothing else draws the same.
  zutest::FontFile spaced = testFont(1);
  spaced.leading = 40;
  lang::Ptr<BitmapFont> other = load(spaced, "spaced.font");
  EXPECT_EQ(other->getLeading(), 40);
  const Anchor anchor(Anchor::TOP, Anchor::LEFT);
  font->drawString(&context, "AB", 10, 20, anchor);
  // A copy is taken before forgetDraws clears the recording, so the second font's draws can be
  // compared with it.
  const std::vector<Draw> first = context.draws();
  context.forgetDraws();
  other->drawString(&context, "AB", 10, 20, anchor);
  EXPECT_EQ(context.draws(), first);

  // A font with no glyphs has ascent and descent 0, while leading and tracking are passed through
  // as stored, even when negative.
  zutest::FontFile empty;
  empty.image = "f.png";
  empty.leading = -7;
  empty.tracking = -1;
  lang::Ptr<BitmapFont> none = load(empty, "empty.font");
  EXPECT_EQ(none->getMaxAscending(), 0);
  EXPECT_EQ(none->getMaxDescending(), 0);
  EXPECT_EQ(none->getLeading(), -7);
  EXPECT_EQ(none->getTracking(), -1);
}

// Width is the sum of the glyph widths plus one tracking between each pair of units. For example,
// "ABAB" from 1 for 2 is "BA", so 6 + 5 + 1 = 12. An empty text gives 0, but a non-empty text cut
// to nothing gives 0 - 1 = -1.
TEST_F(BitmapFontTest, WidthsSumGlyphsAndTracking) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  struct Case {
    std::string text;
    int offset, count, width;
  };
  // Offset and count are in UTF-16 code units. A range is clipped to the text, so -1 for 2 keeps
  // only unit 0, and "A" is 5 wide.
  const Case cases[] = {
      {"AB", 0, INT_MAX, 12},
      {"A", 0, INT_MAX, 5},
      {"", 0, INT_MAX, 0},
      {"", 3, 1, 0},
      {"ABAB", 1, 2, 12},
      {"AB", 1, INT_MAX, 6},          // offset + count passes the int range
      {"AB", INT_MAX, INT_MAX, -1},   // cut to no unit: minus the tracking
      {"AB", 2, 5, -1},
      {"AB", 0, 0, -1},
      {"AB", 0, -3, -1},
      {"AB", -1, 2, 5},               // units before the start are not there
      {"AB", INT_MIN, INT_MAX, -1},   // ... so this range holds none of them
      {"AXB", 0, INT_MAX, 13},        // a unit without a glyph counts 0 wide
      {std::string("A") + U40000, 0, INT_MAX, 10},
      {"\xf0\x9f\x98\x80", 0, INT_MAX, 1},  // one code point, two units, no glyphs
  };
  for (const Case& c : cases)
    EXPECT_EQ(font->getStringWidth(str(c.text), c.offset, c.count), c.width)
        << '"' << c.text << "\" from " << c.offset << ", " << c.count;
}

// Tracking adds 1 per gap, so the width is 70000 * 5 + 69999 = 419999. The last 'A' starts at
// 69999 * (5 + 1) = 419994.
TEST_F(BitmapFontTest, LongTextsConvertThroughTheHeapAndHugeWidthsHoldAtTheLimit) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  // 70000 units take 140 KB, more than the scratch arena holds.
  const std::string text(70000, 'A');
  EXPECT_EQ(font->getStringWidth(str(text), 0, INT_MAX), 70000 * 5 + 69999);
  font->drawString(&context, str(text), 0, 0, Anchor(Anchor::BASELINE, Anchor::LEFT));
  ASSERT_EQ(context.draws().size(), 70000u);
  EXPECT_EQ(context.draws().back(), glyph('A', 69999.f * 6, 0));

  zutest::FontFile wide;
  wide.image = "f.png";
  wide.tracking = 32767;
  wide.glyphs = {{'W', 0, 0, 32767, 1, 1}};
  lang::Ptr<BitmapFont> wideFont = load(wide, "wide.font");
  // The true width, 40000 * 32767 + 39999 * 32767, is above INT_MAX, so the test expects the
  // result to stop at INT_MAX rather than wrap.
  EXPECT_EQ(wideFont->getStringWidth(str(std::string(40000, 'W')), 0, INT_MAX), INT_MAX);
}

// Where the glyphs of "AB" land for each anchor, drawn at (100, 50). The font ascends
// 12 and descends 4; "AB" is 12 wide.
TEST_F(BitmapFontTest, AnchorsPlaceTheBaselineAndTheStart) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  struct Case {
    Anchor anchor;
    float x, baseline;
  };
  // These use ascent 12 and descent 4. TOP puts the baseline at 50 + 12 = 62 and BOTTOM at 50 - 4
  // = 46. VCENTER puts the top at 50 - 16/2 = 42, so the baseline is at 54. RIGHT starts at 100 -
  // 12 = 88 and HCENTER at 100 - 6 = 94. The unknown values {9, 9} land like BASELINE and LEFT.
  const Case cases[] = {
      {{Anchor::TOP, Anchor::LEFT}, 100, 62},
      {{Anchor::VCENTER, Anchor::LEFT}, 100, 54},
      {{Anchor::BOTTOM, Anchor::LEFT}, 100, 46},
      {{Anchor::BASELINE, Anchor::LEFT}, 100, 50},
      {{Anchor::VPIVOT, Anchor::HPIVOT}, 100, 50},
      {{9, 9}, 100, 50},
      {{Anchor::BASELINE, Anchor::RIGHT}, 88, 50},
      {{Anchor::BASELINE, Anchor::HCENTER}, 94, 50},
      {{Anchor::TOP, Anchor::RIGHT}, 88, 62},
  };
  for (const Case& c : cases) {
    context.forgetDraws();
    font->drawString(&context, "AB", 100, 50, c.anchor);
    // 'B' starts after 'A''s 5 pixels and one tracking of 1, so it is 6 to the right.
    const std::vector<Draw> expected{glyph('A', c.x, c.baseline), glyph('B', c.x + 6, c.baseline)};
    EXPECT_EQ(context.draws(), expected) << "anchor " << c.anchor.m_vertical << ", " << c.anchor.m_horizontal;
  }
}

// Each row reloads the font with its own tracking into the same file name, which overwrites the
// previous font.
TEST_F(BitmapFontTest, TrackingSpacesTheGlyphsAndOddWidthsCentreRoundingDown) {
  struct Case {
    int tracking;
    Anchor anchor;
    float firstX;
  };
  // "AB" is 11 + tracking wide.
  const Case cases[] = {
      {0, {Anchor::BASELINE, Anchor::LEFT}, 100},
      {2, {Anchor::BASELINE, Anchor::LEFT}, 100},
      {-3, {Anchor::BASELINE, Anchor::LEFT}, 100},
      {2, {Anchor::BASELINE, Anchor::HCENTER}, 94},    // width 13: half rounds to 6
      {-4, {Anchor::BASELINE, Anchor::HCENTER}, 97},   // width 7: 3
      {-12, {Anchor::BASELINE, Anchor::HCENTER}, 101}, // width -1: half -1
      {-12, {Anchor::BASELINE, Anchor::RIGHT}, 101},
  };
  for (const Case& c : cases) {
    lang::Ptr<BitmapFont> font = load(testFont(c.tracking), "t.font");
    context.forgetDraws();
    font->drawString(&context, "AB", 100, 50, c.anchor);
    const std::vector<Draw> expected{glyph('A', c.firstX, 50), glyph('B', c.firstX + 5 + float(c.tracking), 50)};
    EXPECT_EQ(context.draws(), expected) << "tracking " << c.tracking;
  }
}

// The LEFT anchor puts each range's first drawn unit at x. "ABAB" from 1 for 2 draws 'B' at 0 and
// 'A' at 0 + 6 + 1 = 7. The calls at 60 and 80 draw nothing: one starts past the end and the other
// has an empty text.
TEST_F(BitmapFontTest, RangesOfTheTextAreCutToIt) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  const Anchor anchor(Anchor::BASELINE, Anchor::LEFT);
  font->drawString(&context, "ABAB", 1, 2, 0, 50, anchor);
  font->drawString(&context, "AB", 1, INT_MAX, 20, 50, anchor);
  font->drawString(&context, "AB", -1, 2, 40, 50, anchor);
  font->drawString(&context, "AB", 2, 1, 60, 50, anchor);
  font->drawString(&context, "", 0, INT_MAX, 80, 50, anchor);
  const std::vector<Draw> expected{glyph('B', 0, 50), glyph('A', 7, 50), glyph('B', 20, 50), glyph('A', 40, 50)};
  EXPECT_EQ(context.draws(), expected);
}

// The 40000 glyph starts at 0 + 6 + 1 = 7, after 'B' and one tracking.
TEST_F(BitmapFontTest, CodesAbove32767MatchTheirCodeUnits) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  font->drawString(&context, str(std::string("B") + U40000), 0, 50, Anchor(Anchor::BASELINE, Anchor::LEFT));
  const std::vector<Draw> expected{glyph('B', 0, 50), glyph(40000, 7, 50)};
  EXPECT_EQ(context.draws(), expected);
}

// 'X' is code 88. 'A' has already been drawn when the error is thrown, so the draws before the
// missing glyph stay recorded.
TEST_F(BitmapFontTest, AMissingGlyphThrowsAfterDrawingTheOnesBeforeIt) {
  lang::Ptr<BitmapFont> font = load(testFont(1));
  const Anchor anchor(Anchor::BASELINE, Anchor::LEFT);
  EXPECT_EQ(thrown<lang::Exception>([&] { font->drawString(&context, "AXB", 0, 50, anchor); }),
            "Trying to draw character not present in font: 88");
  EXPECT_EQ(context.draws(), std::vector<Draw>{glyph('A', 0, 50)});

  // The code as a signed 16-bit number.
  context.forgetDraws();
  // 40001 read as a signed 16-bit value is 40001 - 65536 = -25535. No glyph comes before it, so
  // nothing is drawn.
  EXPECT_EQ(thrown<lang::Exception>([&] { font->drawString(&context, str(U40001), 0, 50, anchor); }),
            "Trying to draw character not present in font: -25535");
  EXPECT_TRUE(context.draws().empty());
}

// A second row for 'A' replaces the first. The width becomes 7, and the draw's top is 50 - 9 = 41,
// taken from source (20, 20).
TEST_F(BitmapFontTest, RepeatedCodeKeepsTheLaterGlyph) {
  zutest::FontFile f = testFont(0);
  f.glyphs.push_back({'A', 20, 20, 7, 9, 9});
  lang::Ptr<BitmapFont> font = load(f);
  EXPECT_EQ(font->getStringWidth("A", 0, INT_MAX), 7);
  font->drawString(&context, "A", 0, 50, Anchor(Anchor::BASELINE, Anchor::LEFT));
  const std::vector<Draw> expected{{dir / "f.png", 0, 41, 20, 20, 7, 9}};
  EXPECT_EQ(context.draws(), expected);
}

TEST_F(BitmapFontTest, DamagedFilesAreRefusedWithTheirName) {
  using zutest::BigEndianBytes;
  const std::string file = dir / "raw.font";
  // Every raw file below names f.png unless a case changes it, so an image must exist for the
  // failures to come from the font bytes themselves.
  zutest::writePng(dir / "f.png", zutest::solidImage(8, 8, ~0u));
  const auto loadRaw = [&](const std::string& bytes) {
    zutest::writeFile(file, bytes);
    // failureOf gives "" when loading succeeds, so the case with trailing extra bytes shows that
    // bytes after the last glyph are ignored.
    return failureOf([&] { lang::Ptr<BitmapFont>(new BitmapFont(&context, str(file))); });
  };

  const std::string good = zutest::fontBytes(testFont(1));
  // Every proper prefix of a valid file, down to zero bytes, must fail with the end-of-file
  // message naming the font file.
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_EQ(loadRaw(good.substr(0, n)), endOfFile(file)) << n;
  EXPECT_EQ(loadRaw(good + "more"), "");

  struct Case {
    const char* what;
    std::string bytes;
    std::string failure;
  };
  const Case cases[] = {
      {"negative image name length", BigEndianBytes().s16(-5).raw("abcde").bytes(),
       "io: Invalid UTF-8 data in " + file + "."},
      {"negative count", BigEndianBytes().utf("f.png").s16(0).s16(0).s16(-2).bytes(),
       "corrupt: Negative glyph count -2 in " + file},
      {"count beyond the bytes", BigEndianBytes().utf("f.png").s16(0).s16(0).s16(3).raw(std::string(24, 0)).bytes(),
       endOfFile(file)},
      {"parent folder", BigEndianBytes().utf("fonts/../../f.png").s16(0).s16(0).s16(0).bytes(),
       "corrupt: Image name \"fonts/../../f.png\" in " + file + " leaves the data directory"},
      {"absolute", BigEndianBytes().utf("/f.png").s16(0).s16(0).s16(0).bytes(),
       "corrupt: Image name \"/f.png\" in " + file + " leaves the data directory"},
      {"missing image", BigEndianBytes().utf("g.png").s16(0).s16(0).s16(0).bytes(), "io: Failed to open " + dir / "g.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadRaw(c.bytes), c.failure) << c.what;

  EXPECT_EQ(failureOf([&] { lang::Ptr<BitmapFont>(new BitmapFont(&context, str(dir / "none.font"))); }),
            "io: Failed to open " + dir / "none.font");
}

}  // namespace
