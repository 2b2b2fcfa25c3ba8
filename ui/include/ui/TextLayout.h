#ifndef UI_TEXTLAYOUT_H
#define UI_TEXTLAYOUT_H

#include <ui/Font.h>
#include <ui/Geometry.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ui {

namespace detail {
struct AtlasPage;
}

enum class TextAlignment { Left, Center, Right };

/// Text set in lines: UTF-8 read into characters (malformed bytes show U+FFFD), kerned,
/// broken at "\n" and, with a width, wrapped at spaces; a word wider than the width breaks
/// between characters. Spaces where a line wraps are dropped; a line's width counts no
/// trailing space. Glyph positions are whole pixels from the line's start, so a layout
/// drawn at a whole-pixel origin lands exactly on pixels.
///
/// Offsets into the text are byte offsets of the UTF-8 text. Main thread only.
class TextLayout {
 public:
  struct Line {
    size_t begin = 0;        ///< byte offset of the line's first character
    size_t end = 0;          ///< byte offset past its last character (before a dropped break)
    float width = 0.f;       ///< points, without trailing spaces
    size_t firstGlyph = 0;   ///< into glyphs()
    size_t glyphCount = 0;
  };

  /// A drawn glyph (spaces and other empty glyphs are left out).
  struct PlacedGlyph {
    int page;        ///< atlas page of the font's cache
    float x;         ///< bitmap's left edge from the line's start
    float y;         ///< bitmap's top edge from the line's baseline (negative above it)
    int srcX, srcY;  ///< in the page
    int w, h;
  };

  /// Lays text out in font. width above 0 wraps lines to it; maxLines above 0 keeps that
  /// many lines at most (the rest of the text is not set). Throws what Font throws when
  /// the font file cannot be read.
  TextLayout(const std::string& text, const Font& font, float width = 0.f, int maxLines = 0);

  const Font& font() const { return m_font; }
  float lineHeight() const { return m_lineHeight; }
  float ascender() const { return m_ascender; }
  const std::vector<Line>& lines() const { return m_lines; }
  const std::vector<PlacedGlyph>& glyphs() const { return m_glyphs; }
  /// The atlas page a glyph's page index names; the pointer keeps the page alive.
  const std::shared_ptr<detail::AtlasPage>& page(int index) const;

  /// The widest line's width and the height of all lines.
  Size size() const;
  /// Whether the text did not all fit in maxLines.
  bool truncated() const { return m_truncated; }

  /// The caret's distance from the start of the first line when it stands before the
  /// character at byte offset (past the end: after the last character).
  float caretOffset(size_t byteOffset) const;
  /// The byte offset of the caret position on the first line nearest to x points from
  /// its start.
  size_t offsetAt(float x) const;

 private:
  struct Caret {
    size_t byte;  // offset of the character the caret stands before
    float x;
  };

  Font m_font;
  float m_lineHeight;
  float m_ascender;
  std::vector<Line> m_lines;
  std::vector<PlacedGlyph> m_glyphs;
  std::vector<Caret> m_carets;  // first line: one per character boundary, in order
  bool m_truncated = false;
  detail::GlyphCache* m_cache;
};

}  // namespace ui

#endif
