#ifndef UI_IMAGE_H
#define UI_IMAGE_H

#include <ui/Geometry.h>

#include <lang/Object.h>

#include <cstdint>
#include <vector>

namespace ui {

/// A picture the interface draws: pixels on the processor, uploaded to a texture by each
/// renderer that draws it (on first use; the renderer keeps the texture while both live).
/// An image never changes after it is made. Main thread only.
class Image : public lang::Object {
 public:
  /// From width x height pixels of 4 bytes (red, green, blue, straight alpha), rows from
  /// the top, no padding; rgba must hold width * height * 4 bytes. A size that is not
  /// above 0 gives an empty image of 0 x 0 that draws nothing.
  Image(int width, int height, const std::uint8_t* rgba);
  ~Image() override;

  int width() const { return m_width; }
  int height() const { return m_height; }
  /// The size in points (one pixel is one point).
  Size size() const { return Size(float(m_width), float(m_height)); }

  /// The pixels with their colour multiplied by their alpha, as the renderer blends them.
  const std::vector<std::uint8_t>& premultipliedRGBA() const { return m_rgba; }

 private:
  int m_width;
  int m_height;
  std::vector<std::uint8_t> m_rgba;  // premultiplied

  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

}  // namespace ui

#endif
