#ifndef UI_LABEL_H
#define UI_LABEL_H

#include <ui/Color.h>
#include <ui/Font.h>
#include <ui/TextLayout.h>
#include <ui/View.h>

#include <string>

namespace ui {

/// A view that shows text: one line, or wrapped at word boundaries into as many lines
/// as numberOfLines allows (0: any number), centred vertically in the bounds. A one-line
/// label may shrink its font to fit its width. Lines beyond the bounds' height are not
/// drawn (the first always is). It draws again when resized.
class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);

  const std::string& text() const { return m_text; }
  void setText(const std::string& text);
  const Font& font() const { return m_font; }
  void setFont(const Font& font);
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color);
  void setTextAlignment(TextAlignment alignment);
  /// The most lines drawn: 1 by default; 0 for any number.
  void setNumberOfLines(int lines);
  /// A one-line label whose text is wider than the bounds draws it in a smaller size,
  /// down to the minimum font size; off by default.
  void setAdjustsFontSizeToFitWidth(bool on);
  void setMinimumFontSize(float size);

  /// A one-line label's text width and line height; otherwise size's width (the text's
  /// own width when size's is not above 0) and the height of the lines wrapped to it. No
  /// text: no height.
  Size sizeThatFits(Size size) const override;
  void drawRect(Canvas& canvas, const Rect& rect) override;

 private:
  std::string m_text;
  Font m_font = Font::systemFont(17.f);
  Color m_textColor = Color::black();
  TextAlignment m_alignment = TextAlignment::Left;
  int m_numberOfLines = 1;
  bool m_adjustsFontSize = false;
  float m_minimumFontSize = 0.f;
};

}  // namespace ui

#endif
