// A headless screen for the interface's tests: the OpenGL ES rendering context over a
// 320 x 480 RGB565 GL view (HeadlessGL), the interface's renderer, a window of 320 x 480 points, and
// the main run loop on a virtual clock that the test moves.
//
//   zutest::UiScreen screen;
//   screen.window().addSubview(view);
//   screen.drawFrame();
//   EXPECT_TRUE(screen.gl().pixelIs(10, 10, 0xFFFF0000));
//   screen.advance(0.2);  // animations and timers move on
#ifndef TESTS_SUPPORT_UISCREEN_H
#define TESTS_SUPPORT_UISCREEN_H

#include <support/HeadlessGL.h>

#include <gr/Context.h>
#include <gr/ogles/EGL_Context.h>
#include <lang/Ptr.h>
#include <ui/Geometry.h>
#include <ui/Renderer.h>
#include <ui/Window.h>

#include <cstdint>
#include <memory>

namespace zutest {

class UiScreen {
 public:
  /// With ownClock false the run loop's clock is left to the caller (a fixture that has
  /// its own virtual clock), and advance() must not be used.
  explicit UiScreen(gr::Context::OrientationType orientation = gr::Context::ORIENTATION_PORTRAIT,
                    bool ownClock = true);
  /// Drops the window, the renderer and the context, and gives the run loop its own clock
  /// back with nothing scheduled.
  ~UiScreen();
  UiScreen(const UiScreen&) = delete;
  UiScreen& operator=(const UiScreen&) = delete;

  HeadlessGL& gl() { return m_gl; }
  gr::EGL_Context& context() { return *m_context; }
  ui::Renderer& renderer() { return *m_renderer; }
  ui::Window& window() { return *m_window; }

  /// Clears the screen to background (0xAARRGGBB), draws one frame of the window and
  /// presents it, so the pixels can be read.
  void drawFrame(std::uint32_t background = 0xFF000000);

  /// Seconds on the virtual clock.
  double now() const { return m_now; }
  /// Moves the clock by seconds and runs one turn of the run loop (timers that came due,
  /// work queued for the next turn).
  void advance(double seconds);

  /// The smallest rectangle of window points (portrait pixels) within region holding
  /// every pixel that differs from background by more than the screen's tolerance; an
  /// empty rectangle when none does.
  ui::Rect inkBounds(const ui::Rect& region, std::uint32_t background) const;
  /// How many pixels of region show colour within tolerance.
  int countPixels(const ui::Rect& region, std::uint32_t argb) const;

 private:
  HeadlessGL m_gl;
  lang::Ptr<gr::EGL_Context> m_context;
  std::unique_ptr<ui::Renderer> m_renderer;
  lang::Ptr<ui::Window> m_window;
  double m_now = 1000.0;
  bool m_ownClock;
};

}  // namespace zutest

#endif
