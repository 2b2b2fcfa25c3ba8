// The stopped game's notice: the reason set in lines (wrapping, line breaks, control
// characters, bytes that are not UTF-8, the cut with "..."), and its drawing over the
// game's picture, upright in each orientation of the screen.

#include <support/UiScreen.h>

#include <ui/Font.h>
#include <ui/StopNotice.h>
#include <ui/WindowHost.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ui::Font;
using ui::StopNotice;
using Lines = std::vector<std::string>;

// Widths are measured in the font itself, with half a pixel to spare for the rounding of
// the measure, so that the cases hold whatever the font's metrics.
TEST(StopNoticeLines, SetTheWholeReasonAndCutOnlyWhatDoesNotFit) {
  const Font font = Font::systemFont(13);
  auto fits = [&](const char* text) { return font.widthOfLine(text) + 0.5f; };
  const float wide = 10000.f;
  struct Case {
    const char* name;
    std::string reason;
    float width;
    int maxLines;
    Lines expected;
  };
  const Case cases[] = {
      {"one line as it is", "[string \"gamelogic\"]:106: attempt to call global 'spawnBonus' (a nil value)", wide, 5,
       {"[string \"gamelogic\"]:106: attempt to call global 'spawnBonus' (a nil value)"}},
      {"wraps at spaces, dropping them", "aaa bbb ccc", fits("aaa bbb"), 5, {"aaa bbb", "ccc"}},
      {"a word wider than a line breaks", "xxxxxxxxxx", fits("xxxxx"), 5, {"xxxxx", "xxxxx"}},
      {"line breaks of every kind", "one\ntwo\r\nthree\rfour", wide, 5, {"one", "two", "three", "four"}},
      {"a blank line inside stays", "one\n\ntwo", wide, 5, {"one", "", "two"}},
      {"tabs indent", "stack traceback:\n\t[C]: in ?", wide, 5, {"stack traceback:", "  [C]: in ?"}},
      {"other controls show as spaces", std::string("a\x01" "b\x7F" "c\xC2\x85" "d") + '\0' + "e", wide, 5,
       {"a b c d e"}},
      {"bytes that are not UTF-8 show as ?", "bad \xFF\xC0\x80 bytes \xE2\x82", wide, 5, {"bad ??? bytes ??"}},
      {"whole characters of other scripts stay", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", wide, 5,
       {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"}},
      {"white space around the text goes", "  \r\n\t message \n\n", wide, 5, {"message"}},
      {"nothing left", "\n\t \x01", wide, 5, {"unknown exception"}},
      {"exactly as many lines as allowed", "one\ntwo", wide, 2, {"one", "two"}},
      {"too many lines: the last that fits ends with ...", "one\ntwo\nthree", wide, 2, {"one", "two..."}},
      {"the dots take the place of the words that do not fit", "xxxxxxxx yyyy", fits("xxxxxxxx..."), 1,
       {"xxxxxxxx..."}},
      {"characters go until the dots fit", "xxxxxxxxxxxxxxxx", fits("xxxxxxxx..."), 1, {"xxxxxxxx..."}},
      {"at least one line", "one\ntwo", wide, 0, {"one..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines lines = StopNotice::lines(c.reason, font, c.width, c.maxLines);
    EXPECT_EQ(lines, c.expected);
    for (const std::string& line : lines) EXPECT_LE(font.widthOfLine(line), c.width) << line;
  }
}

// A message of many words, wrapped to the screen's width and cut, loses no word before
// the cut.
TEST(StopNoticeLines, ALongReasonKeepsEveryWordUpToTheCut) {
  const Font font = Font::systemFont(13);
  std::string reason;
  for (int i = 0; i < 400; ++i) reason += "word" + std::to_string(i) + " ";
  const Lines lines = StopNotice::lines(reason, font, 456.f, 10);
  ASSERT_EQ(lines.size(), 10u);
  std::string joined;
  for (const std::string& line : lines) joined += line + " ";
  ASSERT_GE(joined.size(), 5u);
  EXPECT_EQ(joined.substr(joined.size() - 4), "... ");
  const std::string kept = joined.substr(0, joined.size() - 4);
  EXPECT_EQ(reason.compare(0, kept.size(), kept), 0) << kept;
}

// The notice over the game's picture, as the window host draws it: the picture dimmed,
// light text from the top-left corner of the screen as the player sees it, within the
// margins, whatever way the screen is turned.
class StopNoticeDrawing : public ::testing::TestWithParam<gr::Context::OrientationType> {};

TEST_P(StopNoticeDrawing, DimsThePictureAndSetsTheTextUprightAtTheTop) {
  zutest::UiScreen screen(GetParam());
  ui::WindowHost host(&screen.context());
  gr::EGL_Context& context = screen.context();
  context.clear(0xFF4080C0, true, false, false);
  context.present();
  const zutest::Rgba before = screen.gl().pixels(0, 0, 1, 1)[0];
  host.framesStopped(&context, "boom 7");

  // A rectangle of the screen as the player sees it (the context's own orientation, w x
  // h pixels) in the view's portrait pixels.
  const int w = context.width(), h = context.height();
  auto viewRect = [&](int x, int y, int width, int height) {
    switch (GetParam()) {
      case gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT:
        return ui::Rect(float(h - y - height), float(x), float(height), float(width));
      case gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT:
        return ui::Rect(float(y), float(w - x - width), float(height), float(width));
      default:
        return ui::Rect(float(x), float(y), float(width), float(height));
    }
  };
  // Text is light (white, the closing line light grey) over the dark screen.
  auto lightPixels = [&](const ui::Rect& r) {
    int n = 0;
    for (const zutest::Rgba& p : screen.gl().pixels(int(r.minX()), int(r.minY()), int(r.size.width), int(r.size.height)))
      n += std::min({p.r, p.g, p.b}) > 128;
    return n;
  };
  // The heading and the one line of the reason take the top 55 pixels; the closing line
  // comes after them.
  EXPECT_GT(lightPixels(viewRect(0, 0, w / 2, 55)), 40) << "no heading or reason at the top left";
  EXPECT_GT(lightPixels(viewRect(0, 56, w / 2, 40)), 20) << "no closing line below the reason";
  EXPECT_EQ(lightPixels(viewRect(0, 96, w, h - 96)), 0) << "text where none belongs";
  EXPECT_EQ(lightPixels(viewRect(260, 0, w - 260, h)), 0) << "text where none belongs";
  EXPECT_EQ(lightPixels(viewRect(0, 0, 10, h)), 0) << "text in the margin";
  EXPECT_EQ(lightPixels(viewRect(0, 0, w, 10)), 0) << "text in the margin";

  // Away from the text the picture shows a quarter as bright.
  const zutest::Rgba corner = screen.gl().pixels(0, 0, 1, 1)[0];
  const int tol = screen.gl().tolerance() + 8;
  EXPECT_NEAR(corner.r, before.r / 4, tol);
  EXPECT_NEAR(corner.g, before.g / 4, tol);
  EXPECT_NEAR(corner.b, before.b / 4, tol);
}

INSTANTIATE_TEST_SUITE_P(Orientations, StopNoticeDrawing,
                         ::testing::Values(gr::Context::ORIENTATION_PORTRAIT, gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT,
                                           gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT));

}  // namespace
