// Line breaking and glyph placement.

#include <ui/TextLayout.h>

#include "GlyphCache.h"

#include <cmath>

namespace ui {

namespace {

// Each record describes one character of the current paragraph. Control characters get no record,
// so indices skip them, while byte offsets keep the text's positions.
struct Char {
  std::uint32_t cp;
  size_t byte;
  const detail::Glyph* glyph;
  long x;  // 26.6 pen position from the paragraph's start, kerning included
};

// Pixels of a 26.6 value, rounded half up.
float pixels(long v) { return float(std::floor(double(v) / 64.0 + 0.5)); }

// Layout and widthOfLine both use this test, so the two measure the same characters.
bool isControl(std::uint32_t cp) { return cp < 0x20 || cp == 0x7F; }

}  // namespace

// Splits the text into paragraphs at each newline and each paragraph greedily into lines no wider
// than width. It collects glyph placements for every line and caret stops for the first line only.
// A width of 0 or less, or one that is not finite, turns wrapping off; a maxLines of 0 or less
// sets no limit.
TextLayout::TextLayout(const std::string& text, const Font& font, float width, int maxLines)
    : m_font(font), m_cache(&font.cache()) {
  detail::GlyphCache& cache = *m_cache;
  m_lineHeight = float(cache.lineHeight());
  m_ascender = float(cache.ascender());
  const bool wrap = width > 0.f && std::isfinite(width);
  // The width in 26.6 units, for comparing with pen positions. Example: 100 points gives 6400.
  const double limit = wrap ? double(width) * 64.0 : 0.0;

  std::vector<Char> chars;
  size_t pos = 0;
  const size_t n = text.size();
  bool done = text.empty();  // no text, no lines
  while (!done) {
    // One paragraph: the characters up to "\n" or the end.
    chars.clear();
    long pen = 0;
    unsigned previous = 0;
    size_t paragraphEnd = n;
    while (pos < n) {
      const size_t byte = pos;
      const std::uint32_t cp = detail::nextCodepoint(text, pos);
      if (cp == '\n') {
        paragraphEnd = byte;
        break;
      }
      if (isControl(cp)) continue;  // control characters set nothing
      const detail::Glyph* g = &cache.glyph(cp);
      pen += cache.kerning(previous, g->index);
      chars.push_back(Char{cp, byte, g, pen});
      pen += g->advance;
      previous = g->index;
    }
    // True only when the paragraph ran to the end of the text, so a text ending in a newline gets
    // one more line, an empty one.
    const bool lastParagraph = pos >= n && (paragraphEnd == n);

    // Greedy wrapping of the paragraph.
    const size_t count = chars.size();
    auto right = [&](size_t i) { return chars[i].x + chars[i].glyph->advance; };
    size_t s = 0;
    do {
      size_t e = count, next = count;
      if (wrap) {
        size_t lastSpace = count;
        for (size_t i = s; i < count; ++i) {
          if (chars[i].cp == ' ') {
            // A break can fall only at a space that follows a non-space, so a run of spaces is
            // measured from its first space.
            if (i > s && chars[i - 1].cp != ' ') lastSpace = i;
            continue;  // spaces may hang past the edge
          }
          // The i > s test keeps at least one character on each line, so a glyph wider than the
          // limit still takes a line of its own. With no space before it, the word breaks at the
          // overflowing character.
          if (i > s && double(right(i) - chars[s].x) > limit) {
            if (lastSpace != count) {
              e = lastSpace;
              next = lastSpace;
              while (next < count && chars[next].cp == ' ') ++next;
            } else {
              e = i;
              next = i;
            }
            break;
          }
        }
      }
      // The line [s, e).
      Line line;
      // Empty paragraphs, and lines that end at the paragraph's end, use paragraphEnd: the byte of
      // the newline or the end of the text.
      line.begin = s < count ? chars[s].byte : paragraphEnd;
      line.end = e < count ? chars[e].byte : paragraphEnd;
      line.firstGlyph = m_glyphs.size();
      size_t last = e;  // past the last character that is not a space
      while (last > s && chars[last - 1].cp == ' ') --last;
      const long origin = s < count ? chars[s].x : 0;
      // The width stops at the last non-space character, as widthOfLine does.
      line.width = last > s ? pixels(right(last - 1) - origin) : 0.f;
      for (size_t i = s; i < e; ++i) {
        const detail::Glyph& g = *chars[i].glyph;
        const float penX = pixels(chars[i].x - origin);
        // Caret stops are recorded only while the first line is built: one for each character and
        // one at the line's end.
        if (m_lines.empty()) m_carets.push_back(Caret{chars[i].byte, penX});
        // A glyph with no atlas page draws nothing, but its advance has already moved the pen.
        if (g.page < 0) continue;
        m_glyphs.push_back(PlacedGlyph{g.page, penX + float(g.left), -float(g.top), g.x, g.y, g.w, g.h});
      }
      if (m_lines.empty()) m_carets.push_back(Caret{line.end, e > s ? pixels(right(e - 1) - origin) : 0.f});
      line.glyphCount = m_glyphs.size() - line.firstGlyph;
      m_lines.push_back(line);
      s = next;
      if (maxLines > 0 && int(m_lines.size()) >= maxLines) {
        // Marked truncated only when text remains past the last allowed line, either in this
        // paragraph or in a later one.
        if (s < count || !lastParagraph) m_truncated = true;
        done = true;
        break;
      }
    } while (s < count);
    if (lastParagraph) done = true;
  }
}

const std::shared_ptr<detail::AtlasPage>& TextLayout::page(int index) const { return m_cache->page(index); }

Size TextLayout::size() const {
  float w = 0.f;
  for (const Line& line : m_lines)
    if (line.width > w) w = line.width;
  // The height counts every line at the same lineHeight, and the width is that of the widest line.
  return Size(w, m_lineHeight * float(m_lines.size()));
}

// Gives the x of the first caret at or past the byte offset. Past the last caret, it gives the
// line's end x.
float TextLayout::caretOffset(size_t byteOffset) const {
  for (const Caret& c : m_carets)
    if (c.byte >= byteOffset) return c.x;
  return m_carets.empty() ? 0.f : m_carets.back().x;
}

// Returns the caret closest to x. On a tie the earlier caret wins, since only a strictly smaller
// distance replaces the best.
size_t TextLayout::offsetAt(float x) const {
  if (m_carets.empty()) return 0;
  size_t best = m_carets.front().byte;
  float bestDistance = std::fabs(x - m_carets.front().x);
  for (const Caret& c : m_carets) {
    const float d = std::fabs(x - c.x);
    if (d < bestDistance) {
      bestDistance = d;
      best = c.byte;
    }
  }
  return best;
}

// Measures with the same kerning and control skipping as TextLayout, up to the pen after the last
// non-space, so trailing spaces add no width.
float Font::widthOfLine(const std::string& utf8) const {
  detail::GlyphCache& c = cache();
  long pen = 0, right = 0;
  unsigned previous = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::uint32_t cp = detail::nextCodepoint(utf8, pos);
    if (isControl(cp)) continue;
    const detail::Glyph& g = c.glyph(cp);
    pen += c.kerning(previous, g.index);
    pen += g.advance;
    if (cp != ' ') right = pen;
    previous = g.index;
  }
  return pixels(right);
}

}  // namespace ui
