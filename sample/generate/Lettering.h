// Words painted into the sample's pictures: DejaVu Sans rasterised with FreeType.
#ifndef SAMPLE_GENERATE_LETTERING_H
#define SAMPLE_GENERATE_LETTERING_H

#include "Canvas.h"

#include <memory>
#include <string>

namespace sample {

/// One face of DejaVu Sans (fonts-dejavu-core) at one pixel size. Throws ToolError when
/// the font cannot be read.
class Lettering {
 public:
  Lettering(bool bold, int pixels);
  ~Lettering();
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  /// The width of the UTF-8 text's advances, in pixels.
  float width(const std::string& text) const;
  /// Paints the text in colour with its baseline at y, starting at x.
  void draw(Canvas& canvas, float x, float y, const std::string& text, const Colour& colour) const;
  /// The same centred on x.
  void centred(Canvas& canvas, float x, float y, const std::string& text, const Colour& colour) const {
    draw(canvas, x - width(text) / 2.f, y, text, colour);
  }
  /// The text broken into lines of at most width pixels between words, each centred
  /// on x, the first baseline at y and the next ones lineHeight lower. Returns the
  /// baseline below the last line.
  float paragraph(Canvas& canvas, float x, float y, float width, float lineHeight, const std::string& text,
                  const Colour& colour) const;

 private:
  struct Face;
  std::unique_ptr<Face> m_face;
};

}  // namespace sample

#endif
