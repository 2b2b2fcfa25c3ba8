#ifndef GAME_IFONT_H
#define GAME_IFONT_H

#include <game/Anchor.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace gr {
class Context;
}

namespace game {

/// A font that measures and draws text. Offsets and counts index the text's UTF-16
/// code units; sizes are pixels. A font keeps no drawing state between calls.
class IFont : public lang::Object {
 public:
  ~IFont() override;

  /// Draws the whole text with the anchored point at (x, y), in pixels of the
  /// context's orientation, under the context's current 2D render state.
  virtual void drawString(gr::Context* context, const lang::String& text, float x, float y,
                          Anchor anchor) const = 0;
  /// Draws count code units of the text from offset; the range is cut to the text.
  virtual void drawString(gr::Context* context, const lang::String& text, int offset, int count, float x,
                          float y, Anchor anchor) const = 0;
  /// The width of count code units of the text from offset; the range is cut to the
  /// text.
  virtual int getStringWidth(const lang::String& text, int offset, int count) const = 0;
  /// The width of codes[offset] to codes[offset + count - 1] (UTF-16 code units, kept
  /// within the caller's buffer), as the text form measures them: for callers that
  /// measure many ranges of one text converted once. The base converts the range to a
  /// text and measures that.
  virtual int getStringWidth(const short* codes, int offset, int count) const;
  /// The largest height above the baseline of any glyph.
  virtual int getMaxAscending() const = 0;
  /// The largest depth below the baseline of any glyph.
  virtual int getMaxDescending() const = 0;
  virtual int getLeading() const = 0;
  /// Extra pixels between two glyphs.
  virtual int getTracking() const = 0;
};

}  // namespace game

#endif
