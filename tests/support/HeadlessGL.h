#ifndef TESTS_SUPPORT_HEADLESSGL_H
#define TESTS_SUPPORT_HEADLESSGL_H

// A headless GL screen for tests: creates the "headless" display, so an OpenGL ES 1.1
// context is current and platform::gl is loaded while the object lives, and reads the
// back buffer for checks.
//
//   zutest::HeadlessGL screen({320, 480, 16, false});
//   platform::gl.glClearColor(1, 0, 0, 1);
//   platform::gl.glClear(GL_COLOR_BUFFER_BIT);
//   EXPECT_TRUE(screen.pixelIs(10, 10, 0xFFFF0000));

#include <platform/display.h>
#include <platform/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

namespace zutest {

/// A pixel as read back, 8 bits per channel.
struct Rgba {
  std::uint8_t r, g, b, a;
};
bool operator==(Rgba a, Rgba b);
inline bool operator!=(Rgba a, Rgba b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, Rgba pixel);

/// The engine's 0xAARRGGBB colour as a pixel.
Rgba rgbaOf(std::uint32_t argb);

class HeadlessGL {
 public:
  /// Creates the headless display. Mesa is asked for its software rasteriser
  /// (LIBGL_ALWAYS_SOFTWARE=1 unless the environment already sets it), so pixels do not
  /// depend on the machine's GPU. Throws platform::DisplayError like createDisplay.
  explicit HeadlessGL(const platform::DisplayConfig& config = {});

  platform::Display& display() { return *m_display; }
  const platform::Display& display() const { return *m_display; }
  int width() const { return m_display->width(); }
  int height() const { return m_display->height(); }

  /// One pixel of the back buffer; (x, y) from the top-left corner of the portrait
  /// display, as in Display::readPixels.
  Rgba pixel(int x, int y) const;
  /// A rectangle of the back buffer, rows from the top.
  std::vector<Rgba> pixels(int x, int y, int width, int height) const;

  /// The largest difference per channel between a colour given to GL and its read-back:
  /// 8 on RGB565 (a 5-bit channel steps by about 8.2), 1 on RGBA8.
  int tolerance() const;

  /// Whether the pixel shows the colour 0xAARRGGBB within tolerance(). Alpha is compared
  /// only on RGBA8 (RGB565 reads back opaque).
  ::testing::AssertionResult pixelIs(int x, int y, std::uint32_t argb) const;
  /// The same for every pixel of a rectangle; a failure names the first differing pixel
  /// and how many differ.
  ::testing::AssertionResult regionIs(int x, int y, int width, int height, std::uint32_t argb) const;

 private:
  bool matches(Rgba seen, Rgba wanted) const;

  std::unique_ptr<platform::Display> m_display;
};

/// A test whose body runs with a headless screen current. Override config() for another
/// size, colour depth or a depth buffer.
class HeadlessGLTest : public ::testing::Test {
 protected:
  void SetUp() override { m_screen.emplace(config()); }
  void TearDown() override { m_screen.reset(); }
  virtual platform::DisplayConfig config() const { return {}; }

  HeadlessGL& screen() { return *m_screen; }

 private:
  std::optional<HeadlessGL> m_screen;
};

}  // namespace zutest

#endif
