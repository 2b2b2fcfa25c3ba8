// The headless OpenGL ES 1.1 context: see headless_egl.h.

#include "window/headless/headless_egl.h"

#include "gl/gl_loader.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// "0x" and four hexadecimal digits.
std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Reads EGL's error for the call that just failed.
EGLError eglFailure(const char* call) {
  EGLint error = eglGetError();
  return EGLError(std::string(call) + " failed: " + eglErrorName(error) + " (" + hex(unsigned(error)) + ")");
}

GLProc lookupProc(const char* name) { return reinterpret_cast<GLProc>(eglGetProcAddress(name)); }

}  // namespace

HeadlessEGL::~HeadlessEGL() { close(); }

void HeadlessEGL::open() {
  bool surfaceless = true;
  bool pbuffer = true;
  const char* only = std::getenv("ZU_HEADLESS_EGL");
  if (only && *only) {
    if (std::strcmp(only, "surfaceless") == 0)
      pbuffer = false;
    else if (std::strcmp(only, "pbuffer") == 0)
      surfaceless = false;
    else
      throw EGLError(std::string("ZU_HEADLESS_EGL must be \"surfaceless\" or \"pbuffer\", not \"") +
                         only + "\"");
  }

  struct Route {
    bool allowed;
    const char* name;
    void (HeadlessEGL::*open)();
  };
  const Route routes[] = {
      {surfaceless, "surfaceless platform", &HeadlessEGL::openSurfaceless},
      {pbuffer, "pbuffer on the default display", &HeadlessEGL::openPbuffer},
  };
  std::string reasons;
  for (const Route& route : routes) {
    if (!route.allowed) continue;
    try {
      (this->*route.open)();
      loadTable();
      return;
    } catch (const EGLError& error) {
      reasons += std::string(reasons.empty() ? "" : "; ") + route.name + ": " + error.what();
      closeEGL();
    }
  }
  throw EGLError("no OpenGL ES 1.1 context: " + reasons);
}

void HeadlessEGL::openSurfaceless() {
  // The client extensions are those of EGL itself, asked for without a display.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasGLExtension(client, "EGL_EXT_platform_base") || !hasGLExtension(client, "EGL_MESA_platform_surfaceless"))
    throw EGLError("EGL lacks EGL_MESA_platform_surfaceless");
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) throw EGLError("no eglGetPlatformDisplayEXT");
  m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (m_display == EGL_NO_DISPLAY) throw eglFailure("eglGetPlatformDisplayEXT");
  initialize();
  if (!hasGLExtension(eglQueryString(m_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
    throw EGLError("display lacks EGL_KHR_surfaceless_context");
  // Surface type 0 matches every config: no surface is ever made on this platform.
  createContext(chooseConfig(0), EGL_NO_SURFACE);
}

void HeadlessEGL::openPbuffer() {
  m_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (m_display == EGL_NO_DISPLAY) throw eglFailure("eglGetDisplay");
  try {
    initialize();
  } catch (const EGLError& error) {
    throw EGLError(std::string(error.what()) +
                       " (the default display needs a display server, or EGL_PLATFORM naming one that needs none)");
  }
  EGLConfig config = chooseConfig(EGL_PBUFFER_BIT);
  const EGLint attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  m_surface = eglCreatePbufferSurface(m_display, config, attributes);
  if (m_surface == EGL_NO_SURFACE) throw eglFailure("eglCreatePbufferSurface");
  createContext(config, m_surface);
}

void HeadlessEGL::initialize() {
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(m_display, &major, &minor)) throw eglFailure("eglInitialize");
}

EGLConfig HeadlessEGL::chooseConfig(EGLint surfaceType) {
  // The config's colour and depth sizes do not matter: frames are drawn into
  // framebuffer objects, whose renderbuffers have formats of their own.
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, surfaceType, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(m_display, attributes, &config, 1, &count)) throw eglFailure("eglChooseConfig");
  if (count < 1) throw EGLError("no EGL config renders OpenGL ES 1.x");
  return config;
}

void HeadlessEGL::createContext(EGLConfig config, EGLSurface surface) {
  if (!eglBindAPI(EGL_OPENGL_ES_API)) throw eglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, attributes);
  if (m_context == EGL_NO_CONTEXT) throw eglFailure("eglCreateContext (OpenGL ES 1)");
  if (!eglMakeCurrent(m_display, surface, surface, m_context)) throw eglFailure("eglMakeCurrent");
  m_current = true;
}

void HeadlessEGL::loadTable() {
  if (const char* missing = loadGL(&lookupProc)) throw EGLError(std::string("GL entry ") + missing + " not found");
  m_glLoaded = true;
  const GLubyte* text = glDirect().glGetString(GL_VERSION);
  const std::string version = text ? reinterpret_cast<const char*>(text) : "";
  // ES 1.x version strings read "OpenGL ES-CM 1.1 <vendor text>"; CM is the common
  // profile with floating point, which the renderer needs.
  if (version.compare(0, 16, "OpenGL ES-CM 1.1") != 0)
    throw EGLError("context is \"" + version + "\", not OpenGL ES-CM 1.1");
}

bool HeadlessEGL::makeCurrent(bool current) {
  if (m_display == EGL_NO_DISPLAY || m_context == EGL_NO_CONTEXT) return false;
  bool done = current ? eglMakeCurrent(m_display, m_surface, m_surface, m_context)
                      : eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (done) m_current = current;
  return done;
}

void HeadlessEGL::close() { closeEGL(); }

void HeadlessEGL::closeEGL() {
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
  // leftovers can no longer be traced to it by a leak checker. The next context
  // initialises it again, which is then a no-op.

  eglReleaseThread();  // this thread's EGL state: bound API, last error
  m_current = false;
  m_context = EGL_NO_CONTEXT;
  m_surface = EGL_NO_SURFACE;
  m_display = EGL_NO_DISPLAY;
}

}  // namespace headless
}  // namespace platform
