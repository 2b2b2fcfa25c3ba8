/*
 * Converts colours between float channels and packed 0xAARRGGBB words, and compares them channel
 * by channel.
 */
#include <ui/Color.h>

namespace ui {

namespace {

std::uint32_t channel(float v) {
  if (!(v > 0.f)) return 0;  // also NaN
  if (v >= 1.f) return 255;
  // Rounds to the nearest step: 0.5 becomes 128.
  return std::uint32_t(v * 255.f + 0.5f);
}

}  // namespace

Color Color::fromARGB(std::uint32_t argb) {
  const float k = 1.f / 255.f;
  return Color(float((argb >> 16) & 0xFF) * k, float((argb >> 8) & 0xFF) * k, float(argb & 0xFF) * k,
               float(argb >> 24) * k);
}

std::uint32_t Color::argb() const { return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b); }

// Exact float comparison, so 0.5 and the 128/255 read back through argb are unequal.
bool operator==(const Color& x, const Color& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

}  // namespace ui
