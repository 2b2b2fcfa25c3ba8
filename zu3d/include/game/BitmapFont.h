#ifndef GAME_BITMAPFONT_H
#define GAME_BITMAPFONT_H

#include <game/IFont.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>

namespace game {

/// A font of glyph images: each UTF-16 code unit it can draw is a sprite of one sheet,
/// cut from the font image, whose pivot is its origin on the baseline. A glyph's width
/// is also its advance; there is no kerning. Immutable once loaded. Main thread only.
///
/// Font file, big-endian; a string is a signed 16-bit byte length and that many bytes
/// of UTF-8:
///   image name    string   relative to the font file's folder
///   leading       int16
///   tracking      int16
///   count         int16
///   count times:  code (16-bit code unit), x, y, width, height, ascent (int16 each);
///                 ascent counts from the glyph's top edge down to the baseline
/// Bytes after the last record are ignored; a repeated code keeps the later record.
class BitmapFont : public IFont {
 public:
  /// Loads a font file: one read, parsed from memory; the image comes from
  /// context->createImage on the font file's folder joined with the image name, and
  /// each glyph becomes the sprite named by the decimal code ("%u": 65 for 'A') with
  /// pivot (0, ascent).
  ///
  /// Throws what game::SpriteSheet's loading throws for the same faults ("Failed to
  /// open {0}", "Unexpected end of file in {0}.", "Invalid UTF-8 data in {0}.",
  /// io::DataCorruptedException for a negative count or an image name leaving the
  /// folder tree), and whatever createImage throws. No font exists then.
  BitmapFont(gr::Context* context, const lang::String& path);
  ~BitmapFont() override;

  void drawString(gr::Context* context, const lang::String& text, float x, float y, Anchor anchor) const override;
  /// Anchors: TOP puts the top of the tallest glyph at y, VCENTER the middle of the
  /// font's height, BOTTOM its lowest point, BASELINE and VPIVOT the baseline; LEFT
  /// (and HPIVOT) the start of the text at x, HCENTER its middle, RIGHT its end.
  /// An empty text draws nothing. The range [offset, offset + count) is cut to the
  /// text (units before the start or past the end are not drawn).
  /// A code unit the font has no glyph for throws lang::Exception "Trying to draw
  /// character not present in font: {0}" (the unit as a signed 16-bit number); the
  /// glyphs before it have been drawn.
  void drawString(gr::Context* context, const lang::String& text, int offset, int count, float x, float y,
                  Anchor anchor) const override;
  /// The sum of the glyph widths plus (count - 1) times the tracking, with count after
  /// cutting the range to the text: a range cut to nothing measures minus the tracking.
  /// An empty text measures 0. A code unit without a glyph counts 0 wide.
  int getStringWidth(const lang::String& text, int offset, int count) const override;
  int getMaxAscending() const override { return m_maxAscending; }
  int getMaxDescending() const override { return m_maxDescending; }
  /// The file's leading, for callers that lay out lines; drawing does not use it.
  int getLeading() const override { return m_leading; }
  int getTracking() const override { return m_tracking; }

  /// Draws codes[offset] to codes[offset + count - 1], which the caller keeps within
  /// its buffer; otherwise as the text form.
  void drawString(gr::Context* context, const short* codes, int offset, int count, float x, float y,
                  Anchor anchor) const;
  /// The width of codes[offset] to codes[offset + count - 1] as the text form measures
  /// it. Sums that pass the int range are held at its limits.
  int getStringWidth(const short* codes, int offset, int count) const override;

 private:
  lang::Hashtable<short, Sprite*> m_glyphs;  // by code unit; borrowed from m_sheet
  lang::Ptr<SpriteSheet> m_sheet;            // around the font image; owns the glyphs
  int m_tracking;                            // extra pixels between two glyphs
  int m_maxAscending;                        // largest ascent of any glyph
  int m_maxDescending;                       // largest height minus ascent
  int m_leading;                             // from the file, kept for callers

  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;
};

}  // namespace game

#endif
