// The headless display: an OpenGL ES 1.1 context on Mesa through EGL, with no window and
// no display server, and a framebuffer object standing in for the screen.
//
// The context comes from the surfaceless platform (EGL_MESA_platform_surfaceless with
// EGL_KHR_surfaceless_context), which needs nothing but the driver. Where that platform
// is missing, a 1x1 pbuffer on the default display keeps the context current instead;
// the default display may need a display server (or EGL_PLATFORM set by the user), so it
// is only the second choice. ZU_HEADLESS_EGL ("surfaceless" or "pbuffer") restricts the
// back end to one of the two, so that each can be exercised on its own.
//
// Either way nothing is ever drawn to an EGL surface: the frame goes into the back
// buffer framebuffer, which is what the renderer binds as the screen. Present waits for
// GL to finish so that tests can read the frame back.

#include "display/display_backend.h"
#include "gl/gl_loader.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {
namespace headless {

namespace {

const char* eglErrorName(EGLint error) {
  switch (error) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "unknown EGL error";
  }
}

// Reads EGL's error for the call that just failed.
DisplayError eglFailure(const char* call) {
  EGLint error = eglGetError();
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
  return DisplayError(std::string(call) + " failed: " + eglErrorName(error) + " (" + code + ")");
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

GLProc lookupProc(const char* name) { return reinterpret_cast<GLProc>(eglGetProcAddress(name)); }

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(const DisplayConfig& config);
  ~HeadlessDisplay() override;

  const char* backendName() const override { return "headless"; }
  std::string description() const override;
  void readPixels(int x, int y, int width, int height, std::uint8_t* rgba) const override;

 protected:
  void presentFrame() override;

 private:
  void openContext();
  void openSurfaceless();
  void openPbuffer();
  void initialize();
  void loadTable();
  EGLConfig chooseConfig(EGLint surfaceType);
  void createContext(EGLConfig config, EGLSurface surface);
  void createBackBuffer(const DisplayConfig& config);
  void close();
  void closeEGL();

  EGLDisplay m_display = EGL_NO_DISPLAY;
  EGLSurface m_surface = EGL_NO_SURFACE;  // the pbuffer; none on the surfaceless platform
  EGLContext m_context = EGL_NO_CONTEXT;
  bool m_current = false;               // m_context is current on this thread
  bool m_glLoaded = false;              // platform::gl was filled by us
  const char* m_route = "";             // how the context was made, for description()
  std::string m_renderer;               // GL_RENDERER and GL_VERSION, read once
  GLuint m_framebuffer = 0;             // the back buffer
  GLuint m_colorBuffer = 0;
  GLuint m_depthBuffer = 0;
};

HeadlessDisplay::HeadlessDisplay(const DisplayConfig& config) : Display(config) {
  try {
    openContext();
    createBackBuffer(config);
  } catch (...) {
    close();
    throw;
  }
}

HeadlessDisplay::~HeadlessDisplay() { close(); }

void HeadlessDisplay::openContext() {
  bool surfaceless = true;
  bool pbuffer = true;
  const char* only = std::getenv("ZU_HEADLESS_EGL");
  if (only && *only) {
    if (std::strcmp(only, "surfaceless") == 0)
      pbuffer = false;
    else if (std::strcmp(only, "pbuffer") == 0)
      surfaceless = false;
    else
      throw DisplayError(std::string("ZU_HEADLESS_EGL must be \"surfaceless\" or \"pbuffer\", not \"") +
                         only + "\"");
  }

  struct Route {
    bool allowed;
    const char* name;
    void (HeadlessDisplay::*open)();
  };
  const Route routes[] = {
      {surfaceless, "surfaceless platform", &HeadlessDisplay::openSurfaceless},
      {pbuffer, "pbuffer on the default display", &HeadlessDisplay::openPbuffer},
  };
  std::string reasons;
  for (const Route& route : routes) {
    if (!route.allowed) continue;
    try {
      (this->*route.open)();
      m_route = route.name;
      loadTable();
      return;
    } catch (const DisplayError& error) {
      reasons += std::string(reasons.empty() ? "" : "; ") + route.name + ": " + error.what();
      closeEGL();
    }
  }
  throw DisplayError("no OpenGL ES 1.1 context: " + reasons);
}

void HeadlessDisplay::openSurfaceless() {
  // The client extensions are those of EGL itself, asked for without a display.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasGLExtension(client, "EGL_EXT_platform_base") ||
      !hasGLExtension(client, "EGL_MESA_platform_surfaceless"))
    throw DisplayError("EGL lacks EGL_MESA_platform_surfaceless");
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) throw DisplayError("no eglGetPlatformDisplayEXT");
  m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (m_display == EGL_NO_DISPLAY) throw eglFailure("eglGetPlatformDisplayEXT");
  initialize();
  if (!hasGLExtension(eglQueryString(m_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
    throw DisplayError("display lacks EGL_KHR_surfaceless_context");
  // Surface type 0 matches every config: no surface is ever made on this platform.
  createContext(chooseConfig(0), EGL_NO_SURFACE);
}

void HeadlessDisplay::openPbuffer() {
  m_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (m_display == EGL_NO_DISPLAY) throw eglFailure("eglGetDisplay");
  try {
    initialize();
  } catch (const DisplayError& error) {
    throw DisplayError(std::string(error.what()) +
                       " (the default display needs a display server, or EGL_PLATFORM naming one that needs none)");
  }
  EGLConfig config = chooseConfig(EGL_PBUFFER_BIT);
  const EGLint attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  m_surface = eglCreatePbufferSurface(m_display, config, attributes);
  if (m_surface == EGL_NO_SURFACE) throw eglFailure("eglCreatePbufferSurface");
  createContext(config, m_surface);
}

void HeadlessDisplay::initialize() {
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(m_display, &major, &minor)) throw eglFailure("eglInitialize");
}

EGLConfig HeadlessDisplay::chooseConfig(EGLint surfaceType) {
  // The config's colour and depth sizes do not matter: the frame is drawn into the
  // back-buffer framebuffer, whose renderbuffers have formats of their own.
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, surfaceType,
                               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(m_display, attributes, &config, 1, &count)) throw eglFailure("eglChooseConfig");
  if (count < 1) throw DisplayError("no EGL config renders OpenGL ES 1.x");
  return config;
}

void HeadlessDisplay::createContext(EGLConfig config, EGLSurface surface) {
  if (!eglBindAPI(EGL_OPENGL_ES_API)) throw eglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, attributes);
  if (m_context == EGL_NO_CONTEXT) throw eglFailure("eglCreateContext (OpenGL ES 1)");
  if (!eglMakeCurrent(m_display, surface, surface, m_context)) throw eglFailure("eglMakeCurrent");
  m_current = true;
}

void HeadlessDisplay::loadTable() {
  if (const char* missing = loadGL(&lookupProc))
    throw DisplayError(std::string("GL entry ") + missing + " not found");
  m_glLoaded = true;
  const GL& g = glDirect();
  auto text = [&](GLenum name) {
    const GLubyte* value = g.glGetString(name);
    return std::string(value ? reinterpret_cast<const char*>(value) : "");
  };
  std::string version = text(GL_VERSION);
  // ES 1.x version strings read "OpenGL ES-CM 1.1 <vendor text>"; CM is the common
  // profile with floating point, which the renderer needs.
  if (version.compare(0, 16, "OpenGL ES-CM 1.1") != 0)
    throw DisplayError("context is \"" + version + "\", not OpenGL ES-CM 1.1");
  m_renderer = text(GL_RENDERER) + ", " + version;
}

void HeadlessDisplay::createBackBuffer(const DisplayConfig& config) {
  const GL& g = glDirect();
  const char* extensions = reinterpret_cast<const char*>(g.glGetString(GL_EXTENSIONS));
  if (!hasGLExtension(extensions, "GL_OES_framebuffer_object"))
    throw DisplayError("GL lacks GL_OES_framebuffer_object");
  GLint largest = 0;
  g.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &largest);
  if (width() > largest || height() > largest)
    throw DisplayError("display size " + std::to_string(width()) + "x" + std::to_string(height()) +
                       " exceeds the largest renderbuffer, " + std::to_string(largest) + "x" +
                       std::to_string(largest));

  bool rgba8 = config.bitsPerPixel == 32 && hasGLExtension(extensions, "GL_OES_rgb8_rgba8");
  setColorBits(rgba8 ? 32 : 16);

  g.glGenFramebuffersOES(1, &m_framebuffer);
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
  g.glGenRenderbuffersOES(1, &m_colorBuffer);
  g.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_colorBuffer);
  g.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, rgba8 ? GL_RGBA8_OES : GL_RGB565_OES, width(), height());
  g.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 m_colorBuffer);
  if (config.depthBuffer) {
    g.glGenRenderbuffersOES(1, &m_depthBuffer);
    g.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthBuffer);
    g.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width(), height());
    g.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                   m_depthBuffer);
  }
  g.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);

  GLenum status = g.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  if (status != GL_FRAMEBUFFER_COMPLETE_OES)
    throw DisplayError("back buffer framebuffer is incomplete, status " + hex(status));
  // A driver may report that it could not allocate the storage only as
  // GL_OUT_OF_MEMORY, with the framebuffer still counted complete.
  if (GLenum error = g.glGetError())
    throw DisplayError("GL error " + hex(error) + " while making the back buffer");

  // What a window would give a freshly attached context: viewport and scissor box over
  // the whole buffer. The renderer's state cache assumes every other state is GL's
  // default, so the buffer is cleared with the default clear values, which leaves it
  // transparent black (opaque black on RGB565) instead of undefined.
  g.glViewport(0, 0, width(), height());
  g.glScissor(0, 0, width(), height());
  g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  EAGLBackbufferFrameBuffer = m_framebuffer;
}

void HeadlessDisplay::close() {
  if (m_current && m_glLoaded) {
    // Destroying the context would free these too, but only once no other context
    // shares its objects; deleting them here does not depend on that.
    const GL& g = glDirect();
    g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    if (m_framebuffer) g.glDeleteFramebuffersOES(1, &m_framebuffer);
    if (m_colorBuffer) g.glDeleteRenderbuffersOES(1, &m_colorBuffer);
    if (m_depthBuffer) g.glDeleteRenderbuffersOES(1, &m_depthBuffer);
  }
  m_framebuffer = m_colorBuffer = m_depthBuffer = 0;
  EAGLBackbufferFrameBuffer = 0;
  closeEGL();
}

void HeadlessDisplay::closeEGL() {
  if (m_glLoaded) {
    unloadGL();
    m_glLoaded = false;
  }
  if (m_display == EGL_NO_DISPLAY) return;
  if (m_current) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
  if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
  // The EGL display itself stays initialised until the process ends. It is not ours
  // alone: every eglGetPlatformDisplay or eglGetDisplay for the same platform returns the
  // same connection, so terminating it would pull it from under any other user in the
  // process. Terminating also unloads the driver, after which the driver's own
  // leftovers can no longer be traced to it by a leak checker. The next display
  // initialises it again, which is then a no-op.

  eglReleaseThread();  // this thread's EGL state: bound API, last error
  m_current = false;
  m_context = EGL_NO_CONTEXT;
  m_surface = EGL_NO_SURFACE;
  m_display = EGL_NO_DISPLAY;
  m_route = "";
}

std::string HeadlessDisplay::description() const {
  return std::string("headless (EGL ") + m_route + "): " + m_renderer;
}

void HeadlessDisplay::presentFrame() { glDirect().glFinish(); }

void HeadlessDisplay::readPixels(int x, int y, int w, int h, std::uint8_t* rgba) const {
  if (x < 0 || y < 0 || w < 0 || h < 0 || x > width() - w || y > height() - h)
    throw std::out_of_range("readPixels: rectangle " + std::to_string(w) + "x" + std::to_string(h) + " at (" +
                            std::to_string(x) + ", " + std::to_string(y) + ") is not within the " +
                            std::to_string(width()) + "x" + std::to_string(height()) + " display");
  if (w == 0 || h == 0) return;

  const GL& g = glDirect();
  GLint bound = 0;
  GLint alignment = 4;
  g.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  g.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  if (static_cast<GLuint>(bound) != m_framebuffer) g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
  // Rows of 4-byte pixels are packed without padding at alignments up to 4 only.
  if (alignment > 4) g.glPixelStorei(GL_PACK_ALIGNMENT, 4);

  // GL counts rows from the bottom; the caller's rectangle counts from the top.
  g.glReadPixels(x, height() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);

  if (alignment > 4) g.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  if (static_cast<GLuint>(bound) != m_framebuffer) g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, bound);

  std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba + top * row, rgba + (top + 1) * row, rgba + bottom * row);
}

std::unique_ptr<Display> create(const DisplayConfig& config) { return std::make_unique<HeadlessDisplay>(config); }

}  // namespace

const DisplayBackend displayBackend = {
    "headless",
    "OpenGL ES 1.1 on Mesa through EGL, no window (surfaceless platform or pbuffer)",
    &create,
};

}  // namespace headless
}  // namespace platform
