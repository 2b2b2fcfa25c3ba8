// clipText through Lua with a bitmap font whose glyphs are all 10 pixels wide (the line
// feed has none and measures 0): one table of texts, widths and the lines they give.
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace drawtest;

namespace {

struct Case {
  const char* text;
  const char* maxWidth;
  const char* lines;  // joined with "|"
  int widest;
};

const Case CASES[] = {
    {"", "100", "", 0},
    {"ice-cream", "60", "ice-|cream", 50},       // the hyphen stays with the line it ends
    {"ice-cream", "100", "ice-cream", 90},
    {"ab\ncd", "100", "ab|cd", 20},
    {"ab\n\ncd", "100", "ab||cd", 20},            // two line feeds: an empty line between
    {"ab  \ncd", "100", "ab  |cd", 40},           // spaces before a line feed stay
    {"aaa   bbb", "50", "aaa|bbb", 30},           // spaces at a wrap go
    {"aa bb", "50", "aa|bb", 20},                 // exactly as wide as the width wraps
    {"aa bb", "51", "aa bb", 50},
    {"abcdefghij", "35", "abc|def|ghi|j", 30},    // a word wider than the width is cut
    {"one two three four", "105", "one two|three four", 100},
    {"h\xc3\xa9\xc3\xa9 h\xc3\xa9\xc3\xa9", "35", "h\xc3\xa9\xc3\xa9|h\xc3\xa9\xc3\xa9", 30},  // two bytes, one unit
    {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "15", "\xf0\x9f\x98\x80|\xf0\x9f\x98\x80", 20},  // a pair is never split
    {"a\xf0\x9f\x98\x80", "25", "a|\xf0\x9f\x98\x80", 20},
    {"ab", "0", "a|b", 10},                       // nothing fits: one character a line
    {"ab", "-5", "a|b", 10},
    {"\nb", "0", "|b", 10},
    {"a\n", "0", "a", 10},
    {"ab c", "0/0", "ab c", 40},                  // no width to compare: all fits
    {"  ab", "50", "  ab", 40},                   // leading spaces belong to the line
    {"  ab", "30", "|ab", 20},                    // ... also when its word wraps
};

class ClipTextTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    startGame();
    std::filesystem::create_directories(dataDir() + "/fonts");
    std::filesystem::create_directories(dataDir() + "/localization");
    zutest::FontFile font;
    font.image = "glyphs.png";
    std::vector<unsigned> codes = {' ', '-', 0xE9, 0xD83D, 0xDE00};
    for (unsigned c = 'a'; c <= 'z'; ++c) codes.push_back(c);
    for (unsigned c : codes) font.glyphs.push_back({c, 0, 0, 10, 10, 8});
    zutest::writeFont(dataDir() + "/fonts/body.font", font, zutest::solidImage(16, 16, WHITE));

    zutest::LocalisationFile texts;
    texts.languages = {"en_EN"};
    texts.texts.resize(1);
    for (size_t i = 0; i < sizeof CASES / sizeof CASES[0]; ++i) {
      texts.ids.push_back("t" + std::to_string(i));
      texts.texts[0].push_back(CASES[i].text);
    }
    zutest::writeLocalisation(dataDir() + "/localization/texts.loc", texts);
  }
  void useFont() {
    runScript(
        "_G.res.createBitmapFont('fonts/body.font') _G.res.useFont('body')"
        " _G.res.createTextGroupSet('localization/texts.loc') _G.res.loadLocale('texts', 'en_EN')");
  }
  std::string lines() {
    return eval("(function() local t = {} for i, l in _G.ipairs(clippedText.lines) do t[i] = l end"
                " return _G.table.concat(t, '|') end)()");
  }
};

TEST_F(ClipTextTest, TextsWrapAtSpacesHyphensAndLineFeeds) {
  useFont();
  for (size_t i = 0; i < sizeof CASES / sizeof CASES[0]; ++i) {
    const Case& k = CASES[i];
    runScript("clipText('texts', 't" + std::to_string(i) + "', " + k.maxWidth + ")");
    EXPECT_EQ(lines(), k.lines) << "\"" << k.text << "\" in " << k.maxWidth;
    EXPECT_EQ(eval("clippedText.widestLine"), std::to_string(k.widest)) << "\"" << k.text << "\" in " << k.maxWidth;
    // Exactly the lines: keys 1 to n and nothing else.
    EXPECT_EQ(eval("(function() local n = 0 for _ in _G.pairs(clippedText.lines) do n = n + 1 end return n end)()"),
              eval("#clippedText.lines"));
  }
}

TEST_F(ClipTextTest, AnUnknownSetGivesTheIdItself) {
  useFont();
  runScript("clipText('nosuchset', 'hello world', 60)");
  EXPECT_EQ(lines(), "hello|world");
  EXPECT_EQ(eval("clippedText.widestLine"), "50");
}

TEST_F(ClipTextTest, EachCallReplacesTheLines) {
  useFont();
  runScript("clipText('texts', 't9', 35) first = clippedText.lines");
  runScript("clipText('texts', 't3', 100)");
  EXPECT_EQ(lines(), "ab|cd");
  EXPECT_EQ(eval("#first"), "4");
  EXPECT_EQ(eval("first == clippedText.lines"), "false");
}

TEST_F(ClipTextTest, WithoutAFontTheMeasurementFails) {
  runScript("_G.res.createTextGroupSet('localization/texts.loc') _G.res.loadLocale('texts', 'en_EN')");
  EXPECT_NE(scriptError("clipText('texts', 't1', 60)").find("No font is set while trying to get string width"),
            std::string::npos);
  EXPECT_EQ(scriptError("clipText('texts', 't0', 60)"), "");  // an empty text measures nothing
  EXPECT_NE(scriptError("clipText('texts', 't1', '60')").find("NUMBER"), std::string::npos);
}

}  // namespace
