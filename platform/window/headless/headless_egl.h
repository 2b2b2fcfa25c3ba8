#ifndef PLATFORM_WINDOW_HEADLESS_HEADLESS_EGL_H
#define PLATFORM_WINDOW_HEADLESS_HEADLESS_EGL_H

// An OpenGL ES 1.1 context on Mesa through EGL, with no window and no display server:
// the headless GL context (headless_window.cpp) stands on it.
//
// The context comes from the surfaceless platform (EGL_MESA_platform_surfaceless with
// EGL_KHR_surfaceless_context), which needs nothing but the driver. Where that platform
// is missing, a 1x1 pbuffer on the default display keeps the context current instead;
// the default display may need a display server (or EGL_PLATFORM set by the user), so it
// is only the second choice. ZU_HEADLESS_EGL ("surfaceless" or "pbuffer") restricts it
// to one of the two, so that each can be exercised on its own.
//
// Nothing is ever drawn to an EGL surface: frames go into framebuffer objects.

#include <EGL/egl.h>

#include <stdexcept>

namespace platform {
namespace headless {

/// A context that cannot be made; the message says which step failed and why.
class EGLError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeadlessEGL {
 public:
  HeadlessEGL() = default;
  /// Closes the context when it is open.
  ~HeadlessEGL();
  HeadlessEGL(const HeadlessEGL&) = delete;
  HeadlessEGL& operator=(const HeadlessEGL&) = delete;

  /// Makes the context, current on the calling thread, and fills platform::gl. Throws
  /// EGLError, having released whatever it had made.
  void open();
  /// Deletes nothing of GL's; empties platform::gl, makes no context current and
  /// destroys the context. Nothing when it is not open.
  void close();

  bool isOpen() const { return m_current; }
  /// Makes the context current on the calling thread again (true), or no context
  /// (makeCurrent(false)). Returns whether EGL did it.
  bool makeCurrent(bool current);

 private:
  void openSurfaceless();
  void openPbuffer();
  void initialize();
  void loadTable();
  EGLConfig chooseConfig(EGLint surfaceType);
  void createContext(EGLConfig config, EGLSurface surface);
  void closeEGL();

  EGLDisplay m_display = EGL_NO_DISPLAY;
  EGLSurface m_surface = EGL_NO_SURFACE;  // the pbuffer; none on the surfaceless platform
  EGLContext m_context = EGL_NO_CONTEXT;
  bool m_current = false;     // m_context is current on this thread
  bool m_glLoaded = false;    // platform::gl was filled by us
};

}  // namespace headless
}  // namespace platform

#endif
