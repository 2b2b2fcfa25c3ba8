/*
 * Collects drawing commands in order: fills, images, clip pushes and pops, and glyph runs whose
 * quads live in a separate array that each run indexes by first and count. Fills, images and
 * glyphs with an empty rect or a clear colour are dropped rather than recorded.
 */
#include <ui/DisplayList.h>

#include "GlyphCache.h"

namespace ui {

void DisplayList::clear() {
  m_commands.clear();
  m_quads.clear();
}

void DisplayList::addFill(const Rect& rect, const Color& color) {
  if (rect.isEmpty() || color.isClear()) return;
  Command c;
  c.kind = FILL;
  c.rect = rect;
  c.color = color;
  m_commands.push_back(std::move(c));
}

void DisplayList::addImage(Image* image, const Rect& dst, const Rect& src) {
  if (!image || image->width() <= 0 || dst.isEmpty() || src.isEmpty()) return;
  Command c;
  c.kind = IMAGE;
  c.rect = dst;
  c.src = src;
  c.image = image;
  m_commands.push_back(std::move(c));
}

void DisplayList::addGlyph(const std::shared_ptr<detail::AtlasPage>& page, const Rect& dst, int srcX, int srcY, int w,
                           int h, const Color& color) {
  if (color.isClear() || dst.isEmpty()) return;
  // A glyph joins the last command when that is a run with the same atlas page and colour. So a
  // line of text in one colour is usually one command, and any other command in between starts a
  // new run.
  if (m_commands.empty() || m_commands.back().kind != GLYPHS || m_commands.back().page != page ||
      m_commands.back().color != color) {
    Command c;
    c.kind = GLYPHS;
    c.page = page;
    c.color = color;
    c.first = std::uint32_t(m_quads.size());
    m_commands.push_back(std::move(c));
  }
  m_quads.push_back(Quad{dst, float(srcX), float(srcY), float(srcX + w), float(srcY + h)});
  ++m_commands.back().count;
}

// Clips are recorded even when empty, so each push keeps a matching pop for Canvas's clip count.
void DisplayList::pushClip(const Rect& rect) {
  Command c;
  c.kind = CLIP;
  c.rect = rect;
  m_commands.push_back(std::move(c));
}

void DisplayList::popClip() {
  Command c;
  c.kind = UNCLIP;
  m_commands.push_back(std::move(c));
}

}  // namespace ui
