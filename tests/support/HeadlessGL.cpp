#include <support/HeadlessGL.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>

namespace zutest {

bool operator==(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::ostream& operator<<(std::ostream& out, Rgba pixel) {
  return out << "rgba(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", "
             << int(pixel.a) << ")";
}

Rgba rgbaOf(std::uint32_t argb) {
  return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)};
}

namespace {

#if defined(__SANITIZE_THREAD__)
#define ZU_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZU_UNDER_TSAN 1
#endif
#endif

std::unique_ptr<platform::Display> createHeadless(const platform::DisplayConfig& config) {
#ifdef ZU_UNDER_TSAN
  // Mesa's software rasteriser runs threads of its own that ThreadSanitizer cannot
  // see synchronise, so a test that draws would make the pass report races at random.
  throw std::runtime_error(
      "a test that draws with GL is in the ThreadSanitizer pass: keep it out of ZU_THREADS_TESTS "
      "(tests/CMakeLists.txt)");
#endif
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return platform::createDisplay(config, "headless");
}

}  // namespace

HeadlessGL::HeadlessGL(const platform::DisplayConfig& config) : m_display(createHeadless(config)) {}

std::vector<Rgba> HeadlessGL::pixels(int x, int y, int width, int height) const {
  std::vector<Rgba> result(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0));
  static_assert(sizeof(Rgba) == 4, "Rgba is read back as 4 packed bytes");
  m_display->readPixels(x, y, width, height, reinterpret_cast<std::uint8_t*>(result.data()));
  return result;
}

Rgba HeadlessGL::pixel(int x, int y) const { return pixels(x, y, 1, 1)[0]; }

int HeadlessGL::tolerance() const { return m_display->colorBits() == 32 ? 1 : 8; }

bool HeadlessGL::matches(Rgba seen, Rgba wanted) const {
  int tol = tolerance();
  auto near = [tol](int a, int b) { return std::abs(a - b) <= tol; };
  return near(seen.r, wanted.r) && near(seen.g, wanted.g) && near(seen.b, wanted.b) &&
         (m_display->colorBits() != 32 || near(seen.a, wanted.a));
}

::testing::AssertionResult HeadlessGL::pixelIs(int x, int y, std::uint32_t argb) const {
  Rgba seen = pixel(x, y);
  if (matches(seen, rgbaOf(argb))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << seen << ", wanted "
                                       << rgbaOf(argb) << " within " << tolerance();
}

::testing::AssertionResult HeadlessGL::regionIs(int x, int y, int width, int height, std::uint32_t argb) const {
  std::vector<Rgba> seen = pixels(x, y, width, height);
  Rgba wanted = rgbaOf(argb);
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (matches(seen[i], wanted)) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " of " << seen.size() << " pixels differ from " << wanted << " within "
         << tolerance() << "; first at (" << x + int(first % width) << ", " << y + int(first / width)
         << "): " << seen[first];
}

}  // namespace zutest
