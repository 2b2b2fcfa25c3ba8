// The glyph caches behind ui::Font: FreeType faces, glyphs rasterised into alpha atlases
// per face and pixel size, kerning pairs, and the UTF-8 reader the text code shares.
#ifndef UI_SOURCE_GLYPHCACHE_H
#define UI_SOURCE_GLYPHCACHE_H

#include <ui/Font.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {
namespace detail {

/// One alpha atlas: coverage bytes, rows from the top, filled shelf by shelf. Glyphs keep
/// a pixel of clear space on every side, so filtering never reaches a neighbour.
struct AtlasPage {
  int width;
  int height;
  std::vector<std::uint8_t> alpha;  // width * height bytes
  unsigned version = 0;             // counts the changes; renderers upload a newer version
  int shelfX = 1, shelfY = 1, shelfHeight = 0;

  AtlasPage(int w, int h) : width(w), height(h), alpha(size_t(w) * size_t(h), 0) {}
  ~AtlasPage();
  /// Finds room for w x h pixels; false when the page is full.
  bool place(int w, int h, int& x, int& y);
};

struct Glyph {
  unsigned index = 0;  // the face's glyph index
  int page = -1;       // -1: nothing to draw (a space)
  int x = 0, y = 0;    // in the page
  int w = 0, h = 0;
  int left = 0;        // bitmap's left edge from the pen
  int top = 0;         // bitmap's top edge above the baseline
  long advance = 0;    // 26.6 pixels
};

class FontFile;

/// The glyphs of one face at one pixel size.
class GlyphCache {
 public:
  GlyphCache(FontFile& file, int pixelSize);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  /// The glyph of a code point, rasterised on first use (code points the face lacks draw
  /// its missing-glyph box).
  const Glyph& glyph(std::uint32_t codepoint);
  /// The kerning between two glyph indices, 26.6 pixels.
  long kerning(unsigned left, unsigned right);

  int pixelSize() const { return m_pixelSize; }
  int ascender() const { return m_ascender; }
  int descender() const { return m_descender; }
  int lineHeight() const { return m_lineHeight; }
  const std::shared_ptr<AtlasPage>& page(int index) const { return m_pages[size_t(index)]; }

 private:
  FontFile& m_file;
  void* m_size;  // the FT_Size of this pixel size
  int m_pixelSize;
  int m_ascender, m_descender, m_lineHeight;  // whole pixels
  bool m_hasKerning;
  Glyph m_ascii[128];
  bool m_asciiLoaded[128] = {};
  std::unordered_map<std::uint32_t, Glyph> m_glyphs;      // beyond ASCII
  std::unordered_map<std::uint64_t, long> m_kerning;      // (left << 32 | right) -> 26.6
  std::vector<std::shared_ptr<AtlasPage>> m_pages;

  Glyph load(std::uint32_t codepoint);
  void activate();
};

/// The next code point of UTF-8 text at pos, which moves past it. Malformed bytes (stray
/// continuation bytes, overlong forms, surrogates, values beyond U+10FFFF, a sequence cut
/// off by the end) read as U+FFFD, one byte at a time; nothing is read at or past end.
std::uint32_t nextCodepoint(const std::string& text, size_t& pos);

}  // namespace detail
}  // namespace ui

#endif
