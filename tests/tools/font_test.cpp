// zu-font: fonts baked from DejaVu Sans read back by the toolkit's bitmap-font reader,
// measured and drawn through a recording context, with the glyph image checked.
#include "ToolsTestSupport.h"

#include "support/Commands.h"
#include "support/RecordingContext.h"

#include <tools/FontBaker.h>
#include <tools/Utf8.h>

#include <game/Anchor.h>
#include <game/BitmapFont.h>

#include <lang/Exception.h>

#include <map>
#include <sstream>

using namespace toolstest;
using zutest::readFile;
using zutest::writeFile;

namespace {

// Each test gets a fresh temporary folder for the baked files, and a recording context that keeps
// the images created and the draws made, so the tests can compare those lists instead of
// rendering.
class FontTest : public ::testing::Test {
 protected:
  TempFolder dir;
  zutest::RecordingContext context;
};

// Bakes a small font, checks each glyph's metrics against rough expectations for the face, then
// reads the font back and checks measuring and drawing against the very cells the baker reported.
TEST_F(FontTest, GlyphsReadBackMeasureAndDraw) {
  tools::FontOptions options;
  options.size = 20;
  options.characters = "Agi W\xE2\x82\xAC\xC3\x84gg";  // A g i space W U+20AC U+00C4
  options.tracking = 1;
  const std::vector<tools::BakedGlyph> glyphs = tools::bakeFont(dir / "ui.font", options);
  // The characters repeat g three times, yet the bake keeps one glyph per code, so seven distinct
  // codes remain; byCode lets later checks look a glyph up by its character.
  std::map<unsigned, tools::BakedGlyph> byCode;
  for (const tools::BakedGlyph& g : glyphs) byCode[g.code] = g;
  ASSERT_EQ(glyphs.size(), 7u);  // each character once, ascending
  // Ascending order puts the space, 0x20, first and U+20AC, the largest code given, last, with
  // U+00C4 between the ASCII letters and it.
  EXPECT_EQ(glyphs.front().code, 0x20u);
  EXPECT_EQ(glyphs.back().code, 0x20ACu);

  // What FreeType gives for DejaVu Sans at 20 pixels, roughly: capitals about 15
  // pixels above the baseline, nothing below; g reaches below; W wider than i.
  const tools::BakedGlyph& a = byCode['A'];
  const tools::BakedGlyph& g = byCode['g'];
  EXPECT_GE(a.ascent, 13);
  EXPECT_LE(a.ascent, 16);
  // Height equal to ascent means the cell ends on the baseline: A has no descent.
  EXPECT_EQ(a.height, a.ascent);
  EXPECT_GT(g.height - g.ascent, 2);
  EXPECT_GT(byCode['W'].width, 2 * byCode['i'].width);
  EXPECT_GT(byCode[0xC4].ascent, a.ascent);  // the dots above the A
  // The space has an empty cell but still a width, which is its advance.
  EXPECT_EQ(byCode[' '].height, 0);
  EXPECT_GT(byCode[' '].width, 3);

  // Reading the font back creates its image from the same stem: ui.font finds ui.png beside it.
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, str(dir / "ui.font"));
  EXPECT_EQ(context.createdImages(), std::vector<std::string>{dir / "ui.png"});
  // The font's maxima must be those over all baked glyphs, with a glyph's descent taken as height
  // minus ascent.
  int maxAscent = 0, maxDescent = 0;
  for (const tools::BakedGlyph& b : glyphs) {
    maxAscent = std::max(maxAscent, b.ascent);
    maxDescent = std::max(maxDescent, b.height - b.ascent);
  }
  EXPECT_EQ(font->getMaxAscending(), maxAscent);
  EXPECT_EQ(font->getMaxDescending(), maxDescent);
  EXPECT_EQ(font->getTracking(), 1);
  EXPECT_GE(font->getLeading(), 22);  // DejaVu's line height is about 1.16 em
  EXPECT_LE(font->getLeading(), 25);
  // Tracking adds 1 between neighbours only: for "Ag" that is A's width, g's width and one pixel.
  // The range counts characters, not bytes: the three bytes of U+20AC are one character, and a
  // lone glyph gets no tracking.
  EXPECT_EQ(font->getStringWidth("Ag", 0, 2), a.width + g.width + 1);
  EXPECT_EQ(font->getStringWidth("\xE2\x82\xAC", 0, 1), byCode[0x20AC].width);

  // With the baseline anchor, y 50 is the baseline, so each glyph's top lands at 50 minus its
  // ascent, and g starts at 100 plus A's width plus the tracking.
  font->drawString(&context, "Ag", 100, 50, game::Anchor{game::Anchor::BASELINE, game::Anchor::LEFT});
  const std::string image = dir / "ui.png";
  EXPECT_EQ(context.draws(), (std::vector<zutest::Draw>{
                                 {image, 100.f, float(50 - a.ascent), a.x, a.y, a.width, a.height},
                                 {image, float(100 + a.width + 1), float(50 - g.ascent), g.x, g.y, g.width, g.height},
                             }));

  // The image: premultiplied white, coverage as alpha (the engine blends images as
  // premultiplied: straight white would draw every glyph's whole cell); ink inside A's
  // and g's cells, none in the space's or outside the cells.
  const Decoded pixels = decodePng(image);
  // inCell marks every pixel inside some glyph's cell; ink counts the cell's pixels whose alpha,
  // the top byte of the ARGB value, is above 200.
  std::vector<bool> inCell(pixels.argb.size(), false);
  for (const tools::BakedGlyph& b : glyphs) {
    int ink = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
      for (int x = b.x; x < b.x + b.width; ++x) {
        inCell[size_t(y * pixels.width + x)] = true;
        ink += pixels.at(x, y) >> 24 > 200;
      }
    // The space's cell is empty (height 0), so only the other glyphs must show ink.
    if (b.code != ' ') {
      EXPECT_GT(ink, 5) << b.code;
    }
  }
  int stray = 0, coloured = 0;
  for (size_t i = 0; i < pixels.argb.size(); ++i) {
    // A pixel is stray when it lies outside all cells yet has nonzero alpha; it is coloured unless
    // all four bytes equal its alpha, as premultiplied white does: alpha 0x80 must be 0x80808080.
    stray += !inCell[i] && (pixels.argb[i] >> 24) != 0;
    coloured += pixels.argb[i] != (pixels.argb[i] >> 24) * 0x01010101u;
  }
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(coloured, 0);
}

TEST_F(FontTest, DefaultCharactersAreTheWholeOfPrintableAscii) {
  // Default options bake printable ASCII, 0x20 to 0x7E, which is 95 characters.
  const std::vector<tools::BakedGlyph> glyphs = tools::bakeFont(dir / "f.font", tools::FontOptions());
  ASSERT_EQ(glyphs.size(), 95u);
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, str(dir / "f.font"));
  // Every printable character draws (a missing one would throw).
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  font->drawString(&context, str(all), 0, 0, game::Anchor{game::Anchor::TOP, game::Anchor::LEFT});
  // One draw for each of the 95 characters, the space included.
  EXPECT_EQ(context.draws().size(), 95u);
}

// Characters given replace printable ASCII; the help's recipe, run as it stands, bakes
// both: ASCII and every character of a text table.
TEST_F(FontTest, TheHelpsRecipeKeepsPrintableAsciiBesideATablesCharacters) {
  // The recipe is every line indented by two spaces after the words "for instance", taken with the
  // indent stripped.
  const std::string help = runTool("zu-font", {"--help"}).out;
  const size_t example = help.find("for instance");
  ASSERT_NE(example, std::string::npos) << help;
  std::string recipe;
  std::istringstream lines(help.substr(example));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  ", 0) == 0) recipe += line.substr(2) + "\n";
  const size_t tool = recipe.find("zu-font ");
  ASSERT_NE(tool, std::string::npos) << recipe;
  // Replaces the seven letters "zu-font" with the path of the tool this build made, so the recipe
  // runs it and not whatever a search path would find.
  recipe.replace(tool, 7, zutest::shellWord(std::string(ZU_TOOLS_BIN_DIR) + "/zu-font"));

  // A table whose header ends in CRLF and whose Finnish text brings U+00E4 and U+2013.
  writeFile(dir / "texts.tsv", "id\ten_EN\tfi_FI\r\ngreeting\tHello\tHyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4 \xE2\x80\x93\n");
  std::string output;
  // Runs in the temporary folder because the recipe names its files relative to where it runs.
  ASSERT_EQ(zutest::runCommand("cd " + zutest::shellWord(dir.path()) + " && " + recipe, &output), 0)
      << recipe << output;

  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, str(dir / "text.font"));
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  all += "\xC3\xA4\xE2\x80\x93";  // U+00E4 U+2013
  font->drawString(&context, str(all), 0, 0, game::Anchor{game::Anchor::TOP, game::Anchor::LEFT});
  // The 95 ASCII characters plus the table's two.
  EXPECT_EQ(context.draws().size(), 97u);
  EXPECT_THROW(font->drawString(&context, str("\xC3\xB6"), 0, 0, game::Anchor{game::Anchor::TOP, game::Anchor::LEFT}),
               lang::Exception);  // U+00F6, in neither

  // Given alone, the characters of a file are all there is.
  writeFile(dir / "only.chars", "Hello\n");
  // The file's characters, H e l o, are the whole font, so z is missing and drawing it throws.
  ASSERT_EQ(runTool("zu-font", {"--chars-file=" + dir / "only.chars", dir / "only.font"}).status, 0);
  font = new game::BitmapFont(&context, str(dir / "only.font"));
  EXPECT_THROW(font->drawString(&context, str("z"), 0, 0, game::Anchor{game::Anchor::TOP, game::Anchor::LEFT}),
               lang::Exception);
}

// Each case must fail with exactly its message, and no failure may leave x.font or its image
// behind.
TEST_F(FontTest, Refusals) {
  writeFile(dir / "notafont.ttf", "this is no font");
  auto bake = [this](const std::string& chars, const std::string& fontFile = tools::DEFAULT_FONT) {
    tools::FontOptions options;
    options.characters = chars;
    options.font = fontFile;
    tools::bakeFont(dir / "x.font", options);
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string expected;
  } cases[] = {
      {"no glyph in the font", [&] { bake("a\xE4\xB8\x80"); },
       std::string(tools::DEFAULT_FONT) + ": the font has no glyph for U+4E00"},
      {"beyond 16 bits", [&] { bake("\xF0\x9F\x98\x80"); },
       "the character U+1F600 is beyond U+FFFF; a glyph is one UTF-16 unit"},
      {"control character", [&] { bake("a\tb"); }, "the control character U+0009 cannot be baked"},
      {"not UTF-8", [&] { bake("a\xC3"); }, "the characters: not UTF-8 (cut at the end)"},
      {"not a font", [&] { bake("a", dir / "notafont.ttf"); },
       dir / "notafont.ttf" + ": FreeType cannot open it as a font (error 2)"},
      {"too small an image", [&] {
         // Glyphs 100 pixels high cannot fit an image capped at 64 by 64.
         tools::FontOptions options;
         options.size = 100;
         options.maxSize = 64;
         tools::bakeFont(dir / "x.font", options);
       },
       dir / "x.font" + ": the glyphs do not fit an image of 64 x 64 pixels (see --max-size)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toolError(c.run), c.expected);
  }
  EXPECT_FALSE(zutest::exists(dir / "x.font"));
  EXPECT_FALSE(zutest::exists(dir / "x.png"));
}

// The second argument names the input in error messages. The byte given is where decoding fails:
// the start of a sequence whose value is overlong, a surrogate or past U+10FFFF, but the byte that
// breaks a sequence when it is not a continuation, as "(" at byte 1.
TEST_F(FontTest, Utf8DecodingIsStrict) {
  EXPECT_EQ(tools::decodeUtf8("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "t"),
            (std::vector<unsigned>{'a', 0xE4, 0x20AC, 0x1F600}));
  const struct {
    const char* bytes;
    const char* expected;
  } bad[] = {
      {"\x80", "t: not UTF-8 (byte 0)"},             // a continuation byte alone
      {"a\xC0\xAF", "t: not UTF-8 (byte 1)"},        // overlong "/"
      {"\xED\xA0\x80", "t: not UTF-8 (byte 0)"},     // a surrogate
      {"\xF4\x90\x80\x80", "t: not UTF-8 (byte 0)"}, // past U+10FFFF
      {"\xE2\x82", "t: not UTF-8 (cut at the end)"},
      {"\xE2(\xAC", "t: not UTF-8 (byte 1)"},
  };
  for (const auto& b : bad) EXPECT_EQ(toolError([&] { tools::decodeUtf8(b.bytes, "t"); }), b.expected) << b.bytes;
}

TEST_F(FontTest, Program) {
  // The run must succeed although the file starts with a byte-order mark and ends lines with both
  // LF and CRLF, control characters that a bake would otherwise refuse.
  writeFile(dir / "chars.txt", "\xEF\xBB\xBF" "ABC\nabc\r\n");
  ProgramRun run = runTool("zu-font", {"--size=12", "--chars-file", dir / "chars.txt", "--leading=30",
                                       "--image=glyphs.png", dir / "small.font"});
  EXPECT_EQ(run.status, 0) << run.err;
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, str(dir / "small.font"));
  // The image name from --image is placed beside the font: dir/glyphs.png.
  EXPECT_EQ(context.createdImages(), std::vector<std::string>{dir / "glyphs.png"});
  EXPECT_EQ(font->getLeading(), 30);
  font->drawString(&context, "CAbca", 0, 0, game::Anchor{game::Anchor::TOP, game::Anchor::LEFT});
  EXPECT_EQ(context.draws().size(), 5u);

  run = runTool("zu-font", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.compare(0, 14, "Usage: zu-font"), 0) << run.out;
  // A font that cannot be read ends the program with status 1 and one line naming the program, the
  // file and the system's reason.
  run = runTool("zu-font", {"--font", dir / "missing.ttf", dir / "y.font"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-font: " + dir / "missing.ttf" + ": No such file or directory\n");
}

}  // namespace
