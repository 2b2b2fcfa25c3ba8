// Text with FreeType: line breaking, kerning, UTF-8, carets, and the pixels of labels and
// canvas text on the headless screen, judged by their ink bounds.

#include <support/Messages.h>
#include <support/UiScreen.h>

#include <io/IOException.h>
#include <io/Settings.h>
#include <ui/Canvas.h>
#include <ui/Font.h>
#include <ui/Label.h>
#include <ui/TextLayout.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Font;
using ui::Rect;
using ui::TextAlignment;
using ui::TextLayout;

const std::uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;

std::vector<std::string> lineTexts(const std::string& text, const TextLayout& layout) {
  std::vector<std::string> out;
  for (const TextLayout::Line& l : layout.lines()) out.push_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

TEST(TextLayout, WrapsAtSpacesAndLineBreaksAndInsideOverlongWords) {
  const Font font = Font::systemFont(14);
  const float word = font.widthOfLine("hello");
  const std::string text = "hello hello hello\nhello";
  // Room for two words and the space between them, not three.
  const TextLayout two(text, font, font.widthOfLine("hello hello") + 1.f);
  EXPECT_EQ(lineTexts(text, two), (std::vector<std::string>{"hello hello", "hello", "hello"}));
  EXPECT_EQ(two.size().height, 3 * font.lineHeight());
  // Each line's width counts no space at a wrap.
  EXPECT_FLOAT_EQ(two.lines()[1].width, word);

  const std::string longWord = "abcdefghijklmnopqrstuvwxyz";
  const TextLayout broken(longWord, font, font.widthOfLine("abcdefghij"));
  ASSERT_GE(broken.lines().size(), 3u);
  std::string joined;
  for (const std::string& l : lineTexts(longWord, broken)) {
    EXPECT_LE(font.widthOfLine(l), font.widthOfLine("abcdefghij"));
    joined += l;
  }
  EXPECT_EQ(joined, longWord);  // nothing lost

  const TextLayout capped(text, font, 1.f, 2);  // one character a line, two lines
  EXPECT_EQ(capped.lines().size(), 2u);
  EXPECT_TRUE(capped.truncated());

  EXPECT_TRUE(TextLayout("", font, 100).lines().empty());
  EXPECT_EQ(TextLayout("a\n", font).lines().size(), 2u);
  EXPECT_EQ(TextLayout("  lead", font).lines()[0].begin, 0u);  // leading spaces of a paragraph stay
}

TEST(TextLayout, KerningAndUnicode) {
  const Font font = Font::systemFont(40);
  // DejaVu Sans kerns "AV" and "To" closer than their letters set apart.
  EXPECT_LT(font.widthOfLine("AV"), font.widthOfLine("A") + font.widthOfLine("V"));
  EXPECT_LT(font.widthOfLine("To"), font.widthOfLine("T") + font.widthOfLine("o"));
  // UTF-8: two-byte, three-byte and four-byte characters each set one glyph.
  const TextLayout utf("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", font);
  EXPECT_EQ(utf.glyphs().size(), 3u);
  // Malformed bytes: a stray continuation byte, a cut sequence at the end, an overlong
  // form and a surrogate each show the replacement character; nothing reads past the end.
  for (const std::string& bad : {std::string("a\x80z"), std::string("ab\xE2\x82"), std::string("\xC0\xAF"),
                                std::string("\xED\xA0\x80")}) {
    const TextLayout l(bad, font);
    EXPECT_GE(l.glyphs().size(), 1u);
    EXPECT_EQ(l.lines().size(), 1u);
  }
}

TEST(TextLayout, CaretPositionsAndNearestOffsets) {
  const Font font = Font::systemFont(20);
  const std::string text = "ab\xC3\xA9" "c";  // a, b, e-acute (2 bytes), c
  const TextLayout layout(text, font);
  EXPECT_EQ(layout.caretOffset(0), 0.f);
  EXPECT_LT(layout.caretOffset(1), layout.caretOffset(2));
  EXPECT_LT(layout.caretOffset(2), layout.caretOffset(4));
  EXPECT_EQ(layout.caretOffset(99), layout.caretOffset(text.size()));
  EXPECT_FLOAT_EQ(layout.caretOffset(text.size()), font.widthOfLine(text));
  EXPECT_EQ(layout.offsetAt(-10.f), 0u);
  EXPECT_EQ(layout.offsetAt(1000.f), text.size());
  EXPECT_EQ(layout.offsetAt(layout.caretOffset(2) + 1.f), 2u);  // never inside the two-byte character
}

TEST(Fonts, FileIsASettingAndAMissingOneIsReported) {
  io::Settings::instance().setOverride(Font::FONT_SETTING_BOLD, "/nonexistent/font.ttf");
  Font::purgeCaches();
  EXPECT_EQ(zutest::thrown<io::IOException>([] { Font::boldSystemFont(12).lineHeight(); }),
            "Font /nonexistent/font.ttf could not be opened");
  EXPECT_GT(Font::systemFont(12).lineHeight(), 0.f);  // the other face is unaffected
  io::Settings::instance().clear();
  Font::purgeCaches();
  EXPECT_GT(Font::boldSystemFont(12).lineHeight(), 0.f);
  // Sizes from outside input are held to what can be drawn.
  EXPECT_EQ(Font::systemFont(1e9f).pixelSize(), Font::MAX_PIXEL_SIZE);
  EXPECT_EQ(Font::systemFont(-3).pixelSize(), 1);
  EXPECT_EQ(Font::systemFont(0.f / 0.f).pixelSize(), 1);
}

lang::Ptr<ui::Label> label(const std::string& text, const Rect& frame, TextAlignment alignment, int lines = 1) {
  lang::Ptr<ui::Label> l = new ui::Label(frame);
  l->setText(text);
  l->setFont(Font::boldSystemFont(16));
  l->setTextColor(ui::Color::white());
  l->setTextAlignment(alignment);
  l->setNumberOfLines(lines);
  return l;
}

TEST(TextPixels, LabelAlignsItsLineAndCentresItVertically) {
  zutest::UiScreen screen;
  const Rect frame(20, 100, 280, 40);
  const float width = Font::boldSystemFont(16).widthOfLine("Hello");
  Rect ink[3];
  const TextAlignment alignments[3] = {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right};
  for (int i = 0; i < 3; ++i) {
    lang::Ptr<ui::Label> l = label("Hello", frame, alignments[i]);
    screen.window().addSubview(l);
    screen.drawFrame();
    ink[i] = screen.inkBounds(Rect(0, 0, 320, 480), BLACK);
    l->removeFromSuperview();
  }
  ASSERT_FALSE(ink[0].isEmpty());
  EXPECT_NEAR(ink[0].minX(), 20, 2);
  EXPECT_NEAR(ink[1].midX(), 160, 2);
  EXPECT_NEAR(ink[2].maxX(), 300, 2);
  EXPECT_NEAR(ink[0].size.width, width, 3);
  EXPECT_EQ(ink[0].size, ink[1].size);
  // Centred vertically: the capitals' ink sits about the middle of the frame.
  EXPECT_GT(ink[0].minY(), 100 + 5);
  EXPECT_LT(ink[0].maxY(), 140 - 5);
  // The same text draws the same pixels every time.
  lang::Ptr<ui::Label> l = label("Hello", frame, TextAlignment::Left);
  screen.window().addSubview(l);
  screen.drawFrame();
  const std::vector<zutest::Rgba> first = screen.gl().pixels(0, 90, 320, 60);
  l->setNeedsDisplay();
  screen.drawFrame();
  EXPECT_EQ(screen.gl().pixels(0, 90, 320, 60), first);
}

TEST(TextPixels, WrappedLinesStackAndOnlyLinesThatFitAreDrawn) {
  zutest::UiScreen screen;
  const Font font = Font::boldSystemFont(16);
  const float lineHeight = font.lineHeight();
  const std::string words = "one two three four five six seven eight nine ten";
  const float width = font.widthOfLine("three four") + 2;
  const TextLayout layout(words, font, width);
  const size_t lines = layout.lines().size();
  ASSERT_GE(lines, 4u);

  lang::Ptr<ui::Label> tall = label(words, Rect(10, 10, width, 400), TextAlignment::Left, 0);
  lang::Ptr<ui::Label> sized = label(words, Rect(10, 10, width, 0), TextAlignment::Left, 0);
  sized->sizeToFit();
  EXPECT_EQ(sized->frame(), Rect(10, 10, width, float(lines) * lineHeight));
  screen.window().addSubview(sized);
  screen.drawFrame();
  const Rect ink = screen.inkBounds(Rect(0, 0, 320, 480), BLACK);
  // The first line's capitals start near the top; the last line's descenders end near
  // the bottom: the ink spans all lines but one line's height.
  EXPECT_GT(ink.size.height, float(lines - 1) * lineHeight);
  EXPECT_LE(ink.size.height, float(lines) * lineHeight);
  EXPECT_LE(ink.maxX(), 10 + width);

  // In a rectangle two and a half lines high only two lines are drawn.
  sized->removeFromSuperview();
  screen.drawFrame();
  {
    ui::DisplayList list;
    ui::Canvas canvas(list);
    canvas.setFillColor(ui::Color::white());
    EXPECT_EQ(canvas.drawLayout(layout, Rect(10, 10, width, lineHeight * 2.5f), TextAlignment::Left), 2);
    EXPECT_EQ(canvas.drawLayout(layout, Rect(10, 10, width, 1.f), TextAlignment::Left), 1);  // the first always
  }
}

TEST(TextPixels, OneLineShrinksToItsWidthDownToTheMinimum) {
  const Font font = Font::boldSystemFont(20);
  const std::string text = "A rather long line of text";
  const float full = font.widthOfLine(text);
  const Font fitted = ui::Canvas::fittingFont(text, full * 0.8f, font, 8);
  EXPECT_LT(fitted.pointSize(), 20.f);
  EXPECT_LE(fitted.widthOfLine(text), full * 0.8f);
  EXPECT_GT(fitted.withSize(fitted.pointSize() + 1).widthOfLine(text), full * 0.8f);  // the largest that fits
  EXPECT_EQ(ui::Canvas::fittingFont(text, 10.f, font, 12).pointSize(), 12.f);  // never below the minimum
  EXPECT_EQ(ui::Canvas::fittingFont(text, full, font, 8).pointSize(), 20.f);

  zutest::UiScreen screen;
  lang::Ptr<ui::Label> l = label(text, Rect(10, 100, full * 0.8f, 30), TextAlignment::Left);
  l->setFont(font);
  l->setAdjustsFontSizeToFitWidth(true);
  l->setMinimumFontSize(8);
  screen.window().addSubview(l);
  screen.drawFrame();
  const Rect ink = screen.inkBounds(Rect(0, 0, 320, 480), BLACK);
  EXPECT_LE(ink.maxX(), 10 + full * 0.8f + 1);
  EXPECT_GT(ink.size.width, full * 0.6f);
}

TEST(TextPixels, GlyphsTakeTheFillColourAndFadeWithTheView) {
  zutest::UiScreen screen;
  lang::Ptr<ui::Label> l = label("MMMM", Rect(10, 10, 300, 60), TextAlignment::Left);
  l->setFont(Font::boldSystemFont(48));
  l->setTextColor(ui::Color(1, 0, 0, 1));
  screen.window().addSubview(l);
  screen.drawFrame(WHITE);
  // The strokes of a bold 48-point M are several pixels wide: their cores are pure red.
  EXPECT_GT(screen.countPixels(Rect(0, 0, 320, 80), 0xFFFF0000), 200);
  l->setAlpha(0.5f);
  screen.drawFrame(WHITE);
  EXPECT_EQ(screen.countPixels(Rect(0, 0, 320, 80), 0xFFFF0000), 0);
  EXPECT_GT(screen.countPixels(Rect(0, 0, 320, 80), 0xFFFF8080), 200);
}

TEST(CanvasPixels, ImagesScaleIntoTheirRectangles) {
  zutest::UiScreen screen;
  // 3 x 2 pixels: a red left column, the rest green.
  const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                               255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  lang::Ptr<ui::Image> image = new ui::Image(3, 2, rgba);
  class ImageView : public ui::View {
   public:
    lang::Ptr<ui::Image> image;
    using ui::View::View;
    void drawRect(ui::Canvas& canvas, const Rect&) override { canvas.drawImage(image, Rect(0, 0, 60, 40)); }
  };
  lang::Ptr<ImageView> v = new ImageView(Rect(100, 100, 60, 40));
  v->image = image;
  screen.window().addSubview(v);
  screen.drawFrame();
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(100, 100, 60, 40));
  // Each pixel of the picture covers 20 points; between pixel centres the colours blend,
  // and outside the outer centres the edge pixels hold (nothing from beyond the picture).
  EXPECT_TRUE(screen.gl().regionIs(100, 100, 10, 40, 0xFFFF0000));
  EXPECT_TRUE(screen.gl().regionIs(130, 100, 30, 40, 0xFF00FF00));
  EXPECT_EQ(screen.renderer().textureCount(), 1u);
  v->image = nullptr;
  image = nullptr;
  v->removeFromSuperview();
  v = nullptr;  // the last holder of the image goes: so does its texture
  EXPECT_EQ(screen.renderer().textureCount(), 0u);
}

}  // namespace
