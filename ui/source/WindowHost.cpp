/*
 * Bridges a graphics context and a single screen-sized window. Platform touches, keyed by
 * pointer-sized handles, are forwarded to the window. Each frame the window is drawn through one
 * renderer. framesHeld drops any kept picture and arms m_keepPicture, so the next drawFrame or
 * frameAlone reads the framebuffer once, before drawing. frameAlone then clears, draws that
 * picture behind the window and presents. framesStopped draws only a notice for the given reason.
 */
#include <ui/WindowHost.h>

#include <ui/DisplayList.h>
#include <ui/StopNotice.h>

#include <gr/Context.h>
#include <gr/ogles/EGL_Context.h>
#include <platform/gl.h>

#include <vector>

namespace ui {

using platform::gl;

namespace {

const float SCREEN_WIDTH = 320.f;
const float SCREEN_HEIGHT = 480.f;

}  // namespace

WindowHost::WindowHost(gr::Context* context) : m_context(context), m_renderer(new Renderer(context)) {
  m_window = new Window(Rect(0.f, 0.f, SCREEN_WIDTH, SCREEN_HEIGHT));
}

WindowHost::~WindowHost() {
  m_window = nullptr;
  m_picture = nullptr;
  m_renderer.reset();
}

void WindowHost::drawFrame() {
  if (m_keepPicture) {
    m_keepPicture = false;
    keepPicture();
  }
  m_window->drawFrame(*m_renderer);
}

// Reads the screen as the App left it: the whole framebuffer, in the view's own
// (portrait) pixels, which are the window's points.
void WindowHost::keepPicture() {
  // Batched drawing is flushed first, so the read sees everything drawn so far.
  static_cast<gr::EGL_Context*>(m_renderer->context())->getBatcher().flush();
  const gr::Context::OrientationType o = m_context->orientation();
  // In landscape the context's width and height are swapped to get portrait dimensions. For
  // example, a context reporting 480x320 gives w 320 and h 480.
  const bool landscape =
      o == gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT || o == gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT;
  const int w = landscape ? m_context->height() : m_context->width();
  const int h = landscape ? m_context->width() : m_context->height();
  if (w <= 0 || h <= 0) return;
  std::vector<std::uint8_t> rows(size_t(w) * size_t(h) * 4);
  // The pack alignment is saved, set to 4 so rows of 4-byte pixels are tightly packed, then
  // restored after the read.
  GLint alignment = 4;
  gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  // GL's rows run from the bottom; a picture's from the top. The screen is opaque.
  std::vector<std::uint8_t> picture(rows.size());
  const size_t stride = size_t(w) * 4;
  for (int y = 0; y < h; ++y) {
    // GL row y from the bottom becomes picture row h-1-y. With h 480, GL row 0 becomes row 479.
    std::uint8_t* to = &picture[size_t(h - 1 - y) * stride];
    const std::uint8_t* from = &rows[size_t(y) * stride];
    for (size_t i = 0; i < stride; i += 4) {
      to[i] = from[i];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i + 2];
      to[i + 3] = 255;
    }
  }
  m_picture = new Image(w, h, picture.data());
}

bool WindowHost::touchBegan(std::uintptr_t touch, float x, float y) {
  // The platform's pointer-sized handle becomes the touch identifier.
  return m_window->touchBegan(long(touch), Point(x, y));
}

bool WindowHost::touchMoved(std::uintptr_t touch, float x, float y) {
  return m_window->touchMoved(long(touch), Point(x, y));
}

bool WindowHost::touchEnded(std::uintptr_t touch, float x, float y) {
  return m_window->touchEnded(long(touch), Point(x, y));
}

bool WindowHost::touchCancelled(std::uintptr_t touch, float x, float y) {
  return m_window->touchCancelled(long(touch), Point(x, y));
}

void WindowHost::framesHeld() {
  m_picture = nullptr;
  m_keepPicture = true;
}

void WindowHost::frameAlone(gr::Context* context) {
  // Frames held outside a frame of the App's (not in the middle of drawing one): the
  // screen as it was last shown stands for the App's picture.
  if (m_keepPicture) {
    m_keepPicture = false;
    keepPicture();
  }
  // The frame is cleared to opaque black before the kept picture is drawn.
  context->clear(0xFF000000, true, false, false);
  if (m_picture) {
    DisplayList list;
    // The picture's full pixel extent is stretched onto the screen rect in window points.
    list.addImage(m_picture, Rect(0.f, 0.f, SCREEN_WIDTH, SCREEN_HEIGHT),
                  Rect(0.f, 0.f, float(m_picture->width()), float(m_picture->height())));
    m_renderer->begin(m_window->bounds().size);
    m_renderer->draw(list, AffineTransform(), 1.f);
    m_renderer->end();
  }
  // The live window is drawn over the picture.
  m_window->drawFrame(*m_renderer);
  context->present();
}

void WindowHost::framesStopped(gr::Context* context, const std::string& reason) {
  m_renderer->begin(m_window->bounds().size);
  StopNotice::draw(*m_renderer, reason);
  m_renderer->end();
  context->present();
}

void WindowHost::escapePressed() {
  if (m_escapeHandler) m_escapeHandler();
}

}  // namespace ui
