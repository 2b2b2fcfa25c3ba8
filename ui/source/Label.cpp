/*
 * Draws text in a view and measures it. Each setter stores its value and asks for a redraw.
 * sizeThatFits and drawRect both lay the text out with the font, the width and the line limit;
 * drawing can also shrink one-line text to fit and centres the lines vertically.
 */
#include <ui/Label.h>

#include <ui/Canvas.h>

#include "TextFit.h"

#include <cmath>

namespace ui {

using detail::fittingLines;

Label::Label() { setRedrawsOnResize(true); }

Label::Label(const Rect& frame) : View(frame) { setRedrawsOnResize(true); }

void Label::setText(const std::string& text) {
  // Setting the same text again does not trigger a redraw.
  if (m_text == text) return;
  m_text = text;
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  m_font = font;
  setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
  m_textColor = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  m_alignment = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  // A negative count is stored as 0.
  m_numberOfLines = lines < 0 ? 0 : lines;
  setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
  m_adjustsFontSize = on;
  setNeedsDisplay();
}

void Label::setMinimumFontSize(float size) {
  m_minimumFontSize = size;
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  // Empty text measures zero wide when limited to one line; otherwise it takes the offered width.
  if (m_text.empty()) return Size(m_numberOfLines == 1 ? 0.f : size.width, 0.f);
  // A single line is measured at its natural width, whatever size is offered.
  if (m_numberOfLines == 1) return Size(m_font.widthOfLine(m_text), m_font.lineHeight());
  const float width = size.width > 0.f ? size.width : 0.f;
  const TextLayout layout(m_text, m_font, width, m_numberOfLines);
  const Size s = layout.size();
  return Size(width > 0.f ? width : s.width, s.height);
}

void Label::drawRect(Canvas& canvas, const Rect& rect) {
  if (m_text.empty()) return;
  const Rect& b = bounds();
  const bool oneLine = m_numberOfLines == 1;
  // The font shrinks only for one-line labels, and never below the minimum size.
  const Font font = oneLine && m_adjustsFontSize ? Canvas::fittingFont(m_text, b.size.width, m_font, m_minimumFontSize)
                                                 : m_font;
  const TextLayout layout(m_text, font, b.size.width, m_numberOfLines);
  size_t lines = layout.lines().size();
  const float lineHeight = layout.lineHeight();
  const size_t fit = fittingLines(b.size.height, lineHeight);
  if (lines > fit) lines = fit;
  // With a 30-point height and one 17-point line: floor(13 × 0.5 + 0.5) = 7 from the top.
  const float y = b.minY() + std::floor((b.size.height - float(lines) * lineHeight) * 0.5f + 0.5f);
  canvas.save();
  canvas.setFillColor(m_textColor);
  canvas.drawLayout(layout, Rect(b.minX(), y, b.size.width, float(lines) * lineHeight), m_alignment);
  canvas.restore();
}

}  // namespace ui
