#ifndef UI_FONT_H
#define UI_FONT_H

#include <string>

namespace ui {

namespace detail {
class GlyphCache;
}

/// A face and a size: the system font (DejaVu Sans) or its bold face (DejaVu Sans Bold).
///
/// The font files are settings: FONT_SETTING_REGULAR and FONT_SETTING_BOLD name them
/// (io::Settings), defaulting to Debian's fonts-dejavu-core paths. Glyphs are drawn by
/// FreeType without hinting, each at a whole-pixel position, so the same text gives the
/// same pixels on every run. A font file that cannot be read throws io::IOException naming
/// the file, at the first use of that face.
///
/// A plain value; its glyph caches are process-wide. Main thread only.
class Font {
 public:
  enum Face { REGULAR = 0, BOLD = 1 };

  /// The setting that names the regular face's file ("ui_font_regular").
  static const char* const FONT_SETTING_REGULAR;
  /// The setting that names the bold face's file ("ui_font_bold").
  static const char* const FONT_SETTING_BOLD;
  /// The largest pixel size drawn; larger sizes draw at it (a skin's size is outside input).
  static constexpr int MAX_PIXEL_SIZE = 256;

  static Font systemFont(float pointSize) { return Font(REGULAR, pointSize); }
  static Font boldSystemFont(float pointSize) { return Font(BOLD, pointSize); }

  /// The system font at 12 points.
  Font() = default;
  Font(Face face, float pointSize) : m_face(face), m_pointSize(pointSize) {}

  Face face() const { return m_face; }
  float pointSize() const { return m_pointSize; }
  Font withSize(float pointSize) const { return Font(m_face, pointSize); }
  /// The size glyphs are drawn at: the point size rounded, held within 1 to MAX_PIXEL_SIZE
  /// (NaN gives 1).
  int pixelSize() const;

  /// Distance from a line's top to its baseline, and from the baseline to its bottom, in
  /// points; their sum is at most lineHeight().
  float ascender() const;
  float descender() const;
  /// The distance between the tops of two lines.
  float lineHeight() const;
  /// The width of text set on one line (line breaks set nothing).
  float widthOfLine(const std::string& utf8) const;

  /// Forgets every face, glyph and atlas (drawings made earlier keep the atlases they
  /// use). The next text reads the font files again, so changed settings take effect.
  /// For tests and benchmarks.
  static void purgeCaches();

  /// The glyph cache of this face and pixel size.
  detail::GlyphCache& cache() const;

 private:
  Face m_face = REGULAR;
  float m_pointSize = 12.f;
};

inline bool operator==(const Font& a, const Font& b) { return a.face() == b.face() && a.pointSize() == b.pointSize(); }
inline bool operator!=(const Font& a, const Font& b) { return !(a == b); }

}  // namespace ui

#endif
