#ifndef TESTS_SUPPORT_HEADLESSGL_H
#define TESTS_SUPPORT_HEADLESSGL_H

// A GL screen for tests, made the way the program makes its own: the application's
// window with the game's GL view (MyEAGLView) in it, whose context is current and
// whose framebuffer is bound and named in EAGLBackbufferFrameBuffer while the object
// lives. Without an application the screen brings a headless one (OpenGL ES 1.1 on
// Mesa through EGL, no window system); under an application that exists already it
// uses that one. Pixels are read back from the view's drawable.
//
//   zutest::HeadlessGL screen({320, 480, 16, false});
//   platform::gl.glClearColor(1, 0, 0, 1);
//   platform::gl.glClear(GL_COLOR_BUFFER_BIT);
//   EXPECT_TRUE(screen.pixelIs(10, 10, 0xFFFF0000));

#include <framework/MyEAGLView.h>
#include <platform/application.h>
#include <platform/gl.h>
#include <platform/window.h>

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

/// What a test asks of its screen: the GL view's frame and the bits and depth flag the
/// view is made with, as the program's configuration gives them.
struct ScreenConfig {
  int width = 320;           ///< pixels, in portrait
  int height = 480;          ///< pixels, in portrait
  int bitsPerPixel = 16;     ///< 32 asks for an RGBA8 colour buffer, anything else RGB565
  bool depthBuffer = false;  ///< adds a 16-bit depth buffer
};

class HeadlessGL {
 public:
  /// Makes the window and the view and lays the view out, so its framebuffer is made and
  /// bound; then sets the viewport and scissor box over the whole drawable and clears it
  /// with GL's default clear values (what a window gives a freshly attached context), so
  /// a test that draws with GL directly starts from a known frame. Mesa is asked for its
  /// software rasteriser (LIBGL_ALWAYS_SOFTWARE=1 unless the environment already sets
  /// it), so pixels do not depend on the machine's GPU. Throws std::runtime_error with
  /// the reason when the view, its context or a complete framebuffer cannot be made
  /// (another GL context exists, the size is not above 0 or too large for GL, ...), or
  /// in a ThreadSanitizer build.
  explicit HeadlessGL(const ScreenConfig& config = {});
  /// Removes the view and destroys it with its context, then the window, then the
  /// application when the screen brought it.
  ~HeadlessGL();
  HeadlessGL(const HeadlessGL&) = delete;
  HeadlessGL& operator=(const HeadlessGL&) = delete;

  /// The game's GL view, its platform view (view().view()) and its GL context.
  MyEAGLView& view() { return *m_view; }
  const MyEAGLView& view() const { return *m_view; }
  int width() const { return m_view->width(); }
  int height() const { return m_view->height(); }
  /// 16 for RGB565 or 32 for RGBA8: the colour renderbuffer's format as GL made it.
  int colorBits() const { return m_colorBits; }

  /// Ends a frame as the program's present callback does: the view presents its colour
  /// renderbuffer (headless: GL finishes drawing).
  void present();
  /// How often the view's drawable was presented.
  unsigned long presentCount() const { return m_view->view().presentCount(); }
  /// Presents the screen that exists, if any: a present callback for a rendering
  /// context (gr::EGL_createContext) over it.
  static void presentCurrent();

  /// One pixel of the drawable; (x, y) from the top-left corner of the portrait view, as
  /// in platform::GLView::readPixels.
  Rgba pixel(int x, int y) const;
  /// A rectangle of the drawable, rows from the top.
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

  std::unique_ptr<platform::Application> m_ownApplication;  // when none existed
  std::unique_ptr<platform::Window> m_window;
  std::unique_ptr<MyEAGLView> m_view;
  int m_colorBits = 16;

  static HeadlessGL* sm_current;
};

/// A test whose body runs with a headless screen current. Override config() for another
/// size, colour depth or a depth buffer.
class HeadlessGLTest : public ::testing::Test {
 protected:
  void SetUp() override { m_screen.emplace(config()); }
  void TearDown() override { m_screen.reset(); }
  virtual ScreenConfig config() const { return {}; }

  HeadlessGL& screen() { return *m_screen; }

 private:
  std::optional<HeadlessGL> m_screen;
};

}  // namespace zutest

#endif
