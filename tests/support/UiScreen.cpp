/*
 * Builds a headless screen: a 320 x 480 GL view at 16 bits, an OpenGL ES context whose present
 * goes to HeadlessGL::presentCurrent, a renderer over that context and a window of the same size.
 * drawFrame clears, draws the window and presents, after which inkBounds and countPixels read the
 * presented pixels back from m_gl and compare red, green and blue within the view's tolerance.
 * With ownClock the main run loop is reset and reads its time from m_now, which advance moves
 * before running the work that came due.
 */
#include <support/UiScreen.h>

#include <gr/ogles/EGL_createContext.h>
#include <platform/runloop.h>

#include <cstdlib>
#include <vector>

namespace zutest {

UiScreen::UiScreen(gr::Context::OrientationType orientation, bool ownClock)
    : m_gl(ScreenConfig{320, 480, 16, false}), m_ownClock(ownClock) {
  // m_gl is declared first, so the GL view already exists when the context is created here.
  m_context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(320, 480, orientation, &HeadlessGL::presentCurrent));
  m_renderer.reset(new ui::Renderer(m_context));
  m_window = new ui::Window(ui::Rect(0, 0, 320, 480));
  if (m_ownClock) {
    platform::RunLoop& loop = platform::RunLoop::main();
    // Drops whatever an earlier screen or test left scheduled before the virtual clock takes over.
    loop.reset();
    loop.setClock([this]() { return m_now; });
  }
}

UiScreen::~UiScreen() {
  platform::RunLoop& loop = platform::RunLoop::main();
  // Work still queued may hold views; it goes before the screen does.
  loop.reset();
  // Released in the reverse of construction order, so the renderer goes before the context it was
  // built over.
  m_window = nullptr;
  m_renderer.reset();
  m_context = nullptr;
  // The clock lambda captures this; an empty function replaces it so the loop holds nothing of a
  // screen that is gone.
  if (m_ownClock) loop.setClock(std::function<double()>());
}

void UiScreen::drawFrame(std::uint32_t background) {
  m_context->clear(background, true, false, false);
  m_window->drawFrame(*m_renderer);
  m_context->present();
}

void UiScreen::advance(double seconds) {
  m_now += seconds;
  // From the starting 1000.0, advance(0.2) makes the clock read 1000.2, so a timer due at 1000.1
  // runs in this turn.
  platform::RunLoop::main().runDue();
}

ui::Rect UiScreen::inkBounds(const ui::Rect& region, std::uint32_t background) const {
  const int x0 = int(region.minX()), y0 = int(region.minY()), w = int(region.size.width), h = int(region.size.height);
  const std::vector<Rgba> px = m_gl.pixels(x0, y0, w, h);
  const Rgba bg = rgbaOf(background);
  const int tol = m_gl.tolerance();
  // Minimums start past the region and maximums at -1, so the first differing pixel sets all four
  // and maxX < 0 later means none differed.
  int minX = w, minY = h, maxX = -1, maxY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba p = px[size_t(y) * size_t(w) + size_t(x)];
      // Alpha is not compared; a pixel counts as ink only when one channel is further than tol
      // from the background.
      if (std::abs(p.r - bg.r) <= tol && std::abs(p.g - bg.g) <= tol && std::abs(p.b - bg.b) <= tol) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  if (maxX < 0) return ui::Rect();
  // Local bounds shift back by the region's origin: in a region at (5, 5), ink at local x 2 to 4
  // on row 3 gives Rect(7, 8, 3, 1).
  return ui::Rect(float(x0 + minX), float(y0 + minY), float(maxX - minX + 1), float(maxY - minY + 1));
}

int UiScreen::countPixels(const ui::Rect& region, std::uint32_t argb) const {
  // The region's edges are truncated to whole pixels before reading.
  const int x0 = int(region.minX()), y0 = int(region.minY()), w = int(region.size.width), h = int(region.size.height);
  const std::vector<Rgba> px = m_gl.pixels(x0, y0, w, h);
  const Rgba want = rgbaOf(argb);
  const int tol = m_gl.tolerance();
  int n = 0;
  for (const Rgba& p : px)
    if (std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol) ++n;
  return n;
}

}  // namespace zutest
