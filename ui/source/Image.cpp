/*
 * Stores a picture as premultiplied RGBA bytes. It is left empty when either side is not positive
 * or the pixels are null. When it is destroyed, each registered renderer drops the texture it made
 * of it.
 */
#include <ui/Image.h>

#include "RendererRegistry.h"

#include <cstddef>

namespace ui {

Image::Image(int width, int height, const std::uint8_t* rgba)
    : m_width(width > 0 && height > 0 && rgba ? width : 0), m_height(width > 0 && height > 0 && rgba ? height : 0) {
  const std::size_t n = size_t(m_width) * size_t(m_height);
  m_rgba.resize(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned alpha = rgba[i * 4 + 3];
    // The colour is scaled by alpha and rounded to nearest: colour 200 at alpha 128 gives (25600 +
    // 127) / 255 = 100.
    for (int c = 0; c < 3; ++c) m_rgba[i * 4 + c] = std::uint8_t((rgba[i * 4 + c] * alpha + 127) / 255);
    m_rgba[i * 4 + 3] = std::uint8_t(alpha);
  }
}

Image::~Image() { detail::forgetTexturesOf(this); }

}  // namespace ui
