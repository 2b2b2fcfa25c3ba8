/*
 * Records drawing into a DisplayList through a current state: a translation, a fill colour and a
 * count of clips. save and restore stack that state. restore pops the clips pushed since the
 * matching save, and the destructor unwinds every saved state and the remaining clips, so the
 * list's clip pushes and pops stay paired. Text goes through TextLayout: drawLayout places
 * laid-out glyphs line by line, drawText lays out and measures, and fittingFont shrinks a font one
 * point at a time until a line fits.
 */
#include <ui/Canvas.h>

#include "GlyphCache.h"
#include "TextFit.h"

#include <cmath>

namespace ui {

namespace {

float rounded(float v) { return std::floor(v + 0.5f); }

}  // namespace

Canvas::Canvas(DisplayList& list) : m_list(list) {}

Canvas::~Canvas() {
  while (!m_saved.empty()) restore();
  for (int i = 0; i < m_state.clips; ++i) m_list.popClip();
}

void Canvas::save() {
  m_saved.push_back(m_state);
  // A fresh state counts only its own clips, so restore pops exactly those.
  m_state.clips = 0;
}

void Canvas::restore() {
  if (m_saved.empty()) return;
  for (int i = 0; i < m_state.clips; ++i) m_list.popClip();
  m_state = m_saved.back();
  m_saved.pop_back();
}

void Canvas::translate(float dx, float dy) {
  m_state.dx += dx;
  m_state.dy += dy;
}

void Canvas::clipToRect(const Rect& rect) {
  m_list.pushClip(rect.offsetBy(m_state.dx, m_state.dy));
  ++m_state.clips;
}

void Canvas::fillRect(const Rect& rect, const Color& color) { m_list.addFill(rect.offsetBy(m_state.dx, m_state.dy), color); }

void Canvas::drawImage(Image* image, const Rect& rect) {
  if (!image) return;
  m_list.addImage(image, rect.offsetBy(m_state.dx, m_state.dy), Rect(0.f, 0.f, float(image->width()), float(image->height())));
}

int Canvas::drawLayout(const TextLayout& layout, const Rect& rect, TextAlignment alignment, bool fitLines) {
  if (rect.isNull()) return 0;
  const std::vector<TextLayout::Line>& lines = layout.lines();
  size_t count = lines.size();
  // With fitLines the line count is capped by detail::fittingLines for the rect's height. The
  // return value is the number of lines drawn.
  if (fitLines) {
    const size_t fit = detail::fittingLines(rect.size.height, layout.lineHeight());
    if (fit < count) count = fit;
  }
  const std::vector<TextLayout::PlacedGlyph>& glyphs = layout.glyphs();
  const float x0 = rect.minX() + m_state.dx, y0 = rect.minY() + m_state.dy;
  for (size_t i = 0; i < count; ++i) {
    const TextLayout::Line& line = lines[i];
    float x = x0;
    // Centred lines start on whole points. A 37-wide line in a 100-wide rect starts 32 in, from
    // 31.5 rounded.
    if (alignment == TextAlignment::Center)
      x = x0 + rounded((rect.size.width - line.width) * 0.5f);
    else if (alignment == TextAlignment::Right)
      x = x0 + rect.size.width - line.width;
    // Each baseline lies ascender below the top of its line, and lines step by lineHeight. Glyph
    // offsets are relative to that baseline.
    const float baseline = y0 + float(i) * layout.lineHeight() + layout.ascender();
    for (size_t k = line.firstGlyph; k < line.firstGlyph + line.glyphCount; ++k) {
      const TextLayout::PlacedGlyph& g = glyphs[k];
      m_list.addGlyph(layout.page(g.page), Rect(x + g.x, baseline + g.y, float(g.w), float(g.h)), g.srcX, g.srcY, g.w,
                      g.h, m_state.fill);
    }
  }
  return int(count);
}

Size Canvas::drawText(const std::string& text, const Rect& rect, const Font& font, TextAlignment alignment) {
  const TextLayout layout(text, font, rect.size.width);
  const int drawn = drawLayout(layout, rect, alignment);
  float w = 0.f;
  for (int i = 0; i < drawn; ++i) w = std::fmax(w, layout.lines()[size_t(i)].width);
  return Size(w, float(drawn) * layout.lineHeight());
}

Font Canvas::fittingFont(const std::string& text, float width, const Font& font, float minSize) {
  // Sizes come from skins: a NaN or enormous size must not turn this into a long loop,
  // so the search starts at the largest size that draws differently.
  float size = font.pointSize();
  // size == size is false only for NaN.
  if (!(size == size)) size = 1.f;
  if (size > float(Font::MAX_PIXEL_SIZE)) size = float(Font::MAX_PIXEL_SIZE);
  // A minSize outside (0, size) means no shrinking below the starting size.
  const float smallest = minSize > 0.f && minSize < size ? minSize : size;
  Font f = font.withSize(size);
  while (f.widthOfLine(text) > width) {
    // When one more step would go below the floor, the floor itself is returned, unmeasured. From
    // 14 with a floor of 12.5: 14 and 13 are too wide, 12 would pass the floor, so 12.5 comes
    // back.
    if (f.pointSize() - 1.f < smallest) return f.pointSize() > smallest ? font.withSize(smallest) : f;
    f = f.withSize(f.pointSize() - 1.f);
  }
  return f;
}

Font Canvas::drawTextAtPoint(const std::string& text, Point point, float width, const Font& font, float minSize) {
  const Font used = fittingFont(text, width, font, minSize);
  const TextLayout layout(text, used, width, 1);
  // Moves a shrunk font down by half the difference in line height, to stay centred in the line of
  // the font asked for. Line heights 20 and 15 give a shift of 3, from 2.5 rounded.
  const float shift = rounded((font.lineHeight() - used.lineHeight()) * 0.5f);
  drawLayout(layout, Rect(point.x, point.y + shift, width, used.lineHeight()), TextAlignment::Left);
  return used;
}

}  // namespace ui
