// The desktop window and its GL contexts: see sdl_window.h.

#include "window/sdl/sdl_window.h"

#include "gl/gl_loader.h"

#include <platform/desktop.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {
namespace sdl {

namespace {

// The screen in points, portrait; the window turns it.
const int SCREEN_WIDTH = 320;
const int SCREEN_HEIGHT = 480;

// The largest factor a window takes.
const int MAXIMUM_SCALE = 16;

// The factor asked for with desktop::setWindowScale; 0 for the largest that fits.
int s_requestedScale = 0;

bool isLandscape(InterfaceOrientation orientation) {
  return orientation == InterfaceOrientation::LandscapeRight || orientation == InterfaceOrientation::LandscapeLeft;
}

// The view point (portrait axes, y down) under the window point (lx, ly), in points of
// the turned screen. Presenting draws each view point at the window point this maps
// from, so input and picture always agree.
void viewPointAt(InterfaceOrientation orientation, float lx, float ly, float& vx, float& vy) {
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown:
      vx = SCREEN_WIDTH - lx;
      vy = SCREEN_HEIGHT - ly;
      break;
    case InterfaceOrientation::LandscapeRight:  // the top of the picture is the view's left edge
      vx = SCREEN_WIDTH - ly;
      vy = lx;
      break;
    case InterfaceOrientation::LandscapeLeft:
      vx = ly;
      vy = SCREEN_HEIGHT - lx;
      break;
    default:
      vx = lx;
      vy = ly;
      break;
  }
}

GLProc lookupProc(const char* name) { return reinterpret_cast<GLProc>(SDL_GL_GetProcAddress(name)); }

// Keeps the GL driver that EGL loaded mapped until the process ends. SDL terminates its
// EGL display when it quits, which unloads the driver: a later window would load it
// again, and the driver's own leftovers could no longer be traced to it by a leak
// checker (the headless GL context never terminates its EGL display for the same reason).
void keepGLDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) {
          // Marks the loaded object as never to be unloaded; loads nothing.
          dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace

// ---- SdlWindow --------------------------------------------------------------------

SdlWindow* SdlWindow::s_current = nullptr;

SdlWindow::SdlWindow(Application& application, const Rect& frame) : Window(application, frame) {
  if (s_current) throw std::runtime_error("the desktop has one window; destroy it before making another");
  m_window = SDL_CreateWindow(title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH,
                              SCREEN_HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!m_window) throw std::runtime_error(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
  resize();
  s_current = this;
}

SdlWindow::~SdlWindow() {
  if (s_current == this) s_current = nullptr;
  if (m_context) m_context->windowGone();
  SDL_DestroyWindow(m_window);
}

desktop::PixelRect SdlWindow::usableArea() const {
  int display = SDL_GetWindowDisplayIndex(m_window);
  if (display < 0) display = 0;
  SDL_Rect area{};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
    if (SDL_GetDisplayBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) area = SDL_Rect{0, 0, 0, 0};
  }
  return desktop::PixelRect{area.x, area.y, area.w, area.h};
}

void SdlWindow::resize() {
  const desktop::WindowPlacement placement =
      desktop::placeWindow(m_application.statusBarOrientation(), usableArea(), s_requestedScale);
  m_scale = placement.scale;
  // Only a window whose size changes moves: turning the screen over keeps it where the
  // player put it.
  if (placement.frame.width == m_pixelWidth && placement.frame.height == m_pixelHeight) return;
  m_pixelWidth = placement.frame.width;
  m_pixelHeight = placement.frame.height;
  SDL_SetWindowSize(m_window, m_pixelWidth, m_pixelHeight);
  SDL_SetWindowPosition(m_window, placement.frame.x, placement.frame.y);
}

void SdlWindow::orientationChanged() { resize(); }

Touch SdlWindow::touchAt(std::uintptr_t id, int x, int y) const {
  // The screen pixel under the window pixel, as whole points. Whole points pass the
  // view's truncation and the context's orientation mapping unchanged, so the App hears
  // the very screen pixel that was clicked, in every orientation; a fraction would be
  // cut the wrong way once the axes are turned.
  auto screenPixel = [this](int v) { return static_cast<float>(v >= 0 ? v / m_scale : -((-v + m_scale - 1) / m_scale)); };
  float lx = screenPixel(x);
  float ly = screenPixel(y);
  Touch touch{id, 0, 0};
  viewPointAt(m_application.statusBarOrientation(), lx, ly, touch.x, touch.y);
  return touch;
}

void SdlWindow::show() {
  SDL_ShowWindow(m_window);
  SDL_RaiseWindow(m_window);
}

void SdlWindow::titleChanged() { SDL_SetWindowTitle(m_window, title().c_str()); }

// ---- SdlGLContext -----------------------------------------------------------------

SdlGLContext::SdlGLContext(SdlWindow& window) : m_window(&window) {
  if (glDirect().glFinish) throw std::runtime_error("the GL table belongs to another display or context");
  if (window.context()) throw std::runtime_error("the window has a GL context already");

  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  m_context = SDL_GL_CreateContext(window.handle());
  if (!m_context) throw std::runtime_error(std::string("no OpenGL ES 1.1 context: ") + SDL_GetError());
  try {
    if (const char* missing = loadGL(&lookupProc)) throw std::runtime_error(std::string("GL entry ") + missing + " not found");
    m_glLoaded = true;
    const GLubyte* version = glDirect().glGetString(GL_VERSION);
    std::string text = version ? reinterpret_cast<const char*>(version) : "";
    if (text.compare(0, 16, "OpenGL ES-CM 1.1") != 0)
      throw std::runtime_error("context is \"" + text + "\", not OpenGL ES-CM 1.1");

    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    m_presenter = SDL_GL_CreateContext(window.handle());
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!m_presenter) throw std::runtime_error(std::string("no presenting context: ") + SDL_GetError());
    createPresenter();
    SDL_GL_MakeCurrent(window.handle(), m_context);
    keepGLDriverLoaded();
  } catch (...) {
    if (m_presenter) SDL_GL_DeleteContext(m_presenter);
    SDL_GL_MakeCurrent(window.handle(), nullptr);
    SDL_GL_DeleteContext(m_context);
    if (m_glLoaded) unloadGL();
    throw;
  }
  window.setContext(this);
}

SdlGLContext::~SdlGLContext() {
  if (m_window) {
    if (SDL_GL_MakeCurrent(m_window->handle(), m_presenter) == 0) {
      const GL& g = glDirect();
      if (m_texture) g.glDeleteTextures(1, &m_texture);
      if (m_readFramebuffer) g.glDeleteFramebuffersOES(1, &m_readFramebuffer);
    }
    SDL_GL_MakeCurrent(m_window->handle(), nullptr);
    m_window->setContext(nullptr);
  }
  SDL_GL_DeleteContext(m_presenter);
  SDL_GL_DeleteContext(m_context);
  if (m_glLoaded) unloadGL();
}

void SdlGLContext::createPresenter() {
  // The presenter's state is set once: nothing else ever draws with it.
  const GL& g = glDirect();
  SDL_GL_SetSwapInterval(1);
  g.glGenTextures(1, &m_texture);
  g.glGenFramebuffersOES(1, &m_readFramebuffer);
  g.glDisable(GL_DEPTH_TEST);
  g.glDisable(GL_BLEND);
  g.glDisable(GL_LIGHTING);
  g.glEnable(GL_TEXTURE_2D);
  g.glBindTexture(GL_TEXTURE_2D, m_texture);
  // Nearest: each screen pixel becomes a sharp square block at the whole scale.
  g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  g.glEnableClientState(GL_VERTEX_ARRAY);
  g.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  g.glClearColor(0, 0, 0, 1);
}

bool SdlGLContext::makeCurrent(bool current) {
  if (!m_window) return !current;
  return SDL_GL_MakeCurrent(m_window->handle(), current ? m_context : nullptr) == 0;
}

void SdlGLContext::present(GLView& view) {
  if (!m_window) return;
  const GL& g = glDirect();
  const int width = view.drawableWidth();
  const int height = view.drawableHeight();
  // The presenter reads what this context drew: it must be complete first.
  g.glFinish();
  if (SDL_GL_MakeCurrent(m_window->handle(), m_presenter) != 0) return;

  // A power-of-two texture, as OpenGL ES 1.1 asks, big enough for the drawable.
  int size = 1;
  while (size < width || size < height) size *= 2;
  g.glBindTexture(GL_TEXTURE_2D, m_texture);
  if (size != m_textureSize) {
    g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    m_textureSize = size;
  }
  // Renderbuffers are shared between the two contexts; framebuffers are not, so the
  // presenter reads the drawable through its own.
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_readFramebuffer);
  g.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 view.storageRenderbuffer());
  if (g.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
    g.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    m_frameWidth = width;
    m_frameHeight = height;
  }
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);

  drawFrame();
  SDL_GL_SwapWindow(m_window->handle());
  waitForFrameSlot(view.maximumFramesPerSecond());
  SDL_GL_MakeCurrent(m_window->handle(), m_context);
}

bool SdlGLContext::restore(GLView& view) {
  if (!m_window) return false;
  const int width = view.drawableWidth();
  const int height = view.drawableHeight();
  if (m_textureSize == 0 || m_frameWidth != width || m_frameHeight != height) return false;
  const GL& g = glDirect();
  // What this context has drawn into the drawable lands first, and the copy over it.
  g.glFinish();
  if (SDL_GL_MakeCurrent(m_window->handle(), m_presenter) != 0) return false;
  bool restored = false;
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_readFramebuffer);
  g.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 view.storageRenderbuffer());
  if (g.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
    // The texture's rows count from the drawable's bottom, as the framebuffer's do: the
    // quad over the whole drawable takes each pixel back from the texel it was copied to.
    const float ndc[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const float u = float(width) / m_textureSize;
    const float v = float(height) / m_textureSize;
    const float coords[8] = {0, 0, u, 0, 0, v, u, v};
    g.glViewport(0, 0, width, height);
    g.glBindTexture(GL_TEXTURE_2D, m_texture);
    g.glVertexPointer(2, GL_FLOAT, 0, ndc);
    g.glTexCoordPointer(2, GL_FLOAT, 0, coords);
    g.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    restored = true;
  }
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  // The shell's context draws over the picture next: it must be complete first.
  g.glFinish();
  SDL_GL_MakeCurrent(m_window->handle(), m_context);
  return restored;
}

void SdlGLContext::redraw() {
  if (!m_window) return;
  const bool wasCurrent = GLContext::currentContext() == this;
  if (SDL_GL_MakeCurrent(m_window->handle(), m_presenter) != 0) return;
  drawFrame();
  SDL_GL_SwapWindow(m_window->handle());
  SDL_GL_MakeCurrent(m_window->handle(), wasCurrent ? m_context : nullptr);
}

void SdlGLContext::drawFrame() {
  const GL& g = glDirect();
  g.glViewport(0, 0, m_window->pixelWidth(), m_window->pixelHeight());
  g.glClear(GL_COLOR_BUFFER_BIT);
  if (m_frameWidth == 0 || m_textureSize == 0) return;

  // The window's corners in device coordinates (bottom-left, bottom-right, top-left,
  // top-right), and for each the view point shown there. Texture rows count from the
  // drawable's bottom, view rows from its top.
  const float ndc[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const float lw = float(m_window->pixelWidth()) / m_window->scale();
  const float lh = float(m_window->pixelHeight()) / m_window->scale();
  const float corner[8] = {0, lh, lw, lh, 0, 0, lw, 0};
  float coords[8];
  InterfaceOrientation orientation = Application::shared() ? Application::shared()->statusBarOrientation()
                                                           : InterfaceOrientation::Portrait;
  for (int i = 0; i < 4; ++i) {
    float vx = 0;
    float vy = 0;
    viewPointAt(orientation, corner[2 * i], corner[2 * i + 1], vx, vy);
    coords[2 * i] = vx / m_textureSize;
    coords[2 * i + 1] = (m_frameHeight - vy) / m_textureSize;
  }
  g.glBindTexture(GL_TEXTURE_2D, m_texture);
  g.glVertexPointer(2, GL_FLOAT, 0, ndc);
  g.glTexCoordPointer(2, GL_FLOAT, 0, coords);
  g.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void SdlGLContext::waitForFrameSlot(int maximumFps) {
  // With vertical sync the swap has waited already and this finds the slot open;
  // without it (a virtual display, a driver that ignores the interval) this keeps the
  // loop from spinning.
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (maximumFps > 0 && m_lastPresent != 0) {
    const std::uint64_t slot = m_lastPresent + frequency / std::uint64_t(maximumFps);
    if (now < slot) {
      std::uint64_t waitMs = (slot - now) * 1000 / frequency;
      if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
      while ((now = SDL_GetPerformanceCounter()) < slot) {
      }
    }
  }
  m_lastPresent = now;
}

void SdlGLContext::readWindowPixels(int x, int y, int w, int h, std::uint8_t* rgba) {
  if (!m_window) throw std::logic_error("readWindowPixels: the window is gone");
  const int width = m_window->pixelWidth();
  const int height = m_window->pixelHeight();
  if (x < 0 || y < 0 || w < 0 || h < 0 || x > width - w || y > height - h)
    throw std::out_of_range("readWindowPixels: rectangle " + std::to_string(w) + "x" + std::to_string(h) +
                            " at (" + std::to_string(x) + ", " + std::to_string(y) + ") is not within the " +
                            std::to_string(width) + "x" + std::to_string(height) + " window");
  if (w == 0 || h == 0) return;
  bool wasCurrent = GLContext::currentContext() == this;
  if (SDL_GL_MakeCurrent(m_window->handle(), m_presenter) != 0)
    throw std::runtime_error(std::string("readWindowPixels: ") + SDL_GetError());
  // The back buffer's contents after a swap are undefined: the frame is drawn again.
  drawFrame();
  const GL& g = glDirect();
  g.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  g.glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba + top * row, rgba + (top + 1) * row, rgba + bottom * row);
  SDL_GL_MakeCurrent(m_window->handle(), wasCurrent ? m_context : nullptr);
}

}  // namespace sdl

namespace desktop {

void setWindowScale(int scale) { sdl::s_requestedScale = scale > 0 ? scale : 0; }

WindowPlacement placeWindow(InterfaceOrientation orientation, const PixelRect& usable, int requestedScale) {
  const bool landscape = sdl::isLandscape(orientation);
  const int width = landscape ? sdl::SCREEN_HEIGHT : sdl::SCREEN_WIDTH;
  const int height = landscape ? sdl::SCREEN_WIDTH : sdl::SCREEN_HEIGHT;
  WindowPlacement placement;
  // A whole factor keeps every screen pixel a square block of window pixels.
  placement.scale = requestedScale > 0 ? std::min(requestedScale, sdl::MAXIMUM_SCALE)
                                       : std::max(1, std::min(usable.width / width, usable.height / height));
  placement.frame.width = width * placement.scale;
  placement.frame.height = height * placement.scale;
  auto along = [](int start, int room, int size) { return size <= room ? start + (room - size) / 2 : start; };
  placement.frame.x = along(usable.x, usable.width, placement.frame.width);
  placement.frame.y = along(usable.y, usable.height, placement.frame.height);
  return placement;
}

}  // namespace desktop
}  // namespace platform
