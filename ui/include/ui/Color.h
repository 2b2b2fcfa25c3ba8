#ifndef UI_COLOR_H
#define UI_COLOR_H

#include <cstdint>

namespace ui {

/// A colour of device RGB with straight (not premultiplied) alpha, each channel 0 to 1.
struct Color {
  float r = 0.f, g = 0.f, b = 0.f, a = 0.f;

  Color() = default;
  Color(float red, float green, float blue, float alpha = 1.f) : r(red), g(green), b(blue), a(alpha) {}

  static Color clear() { return Color(0.f, 0.f, 0.f, 0.f); }
  static Color black() { return Color(0.f, 0.f, 0.f, 1.f); }
  static Color white() { return Color(1.f, 1.f, 1.f, 1.f); }
  /// 0xAARRGGBB, as the renderer takes colours.
  static Color fromARGB(std::uint32_t argb);

  /// 0xAARRGGBB, each channel rounded from 0..1 (clamped) to 0..255.
  std::uint32_t argb() const;
  /// Whether the colour covers nothing.
  bool isClear() const { return !(a > 0.f); }
};

bool operator==(const Color& x, const Color& y);
inline bool operator!=(const Color& x, const Color& y) { return !(x == y); }

}  // namespace ui

#endif
