// The headless window, GL view and GL context. The window shows nothing; the context
// is the headless EGL context (headless_egl.h), and presenting waits
// until GL has finished drawing, so the frame can be read back from the view.

#include "window/headless/headless_window.h"

#include "window/headless/headless_egl.h"
#include "gl/gl_loader.h"

namespace platform {
namespace headless {

namespace {

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(Application& application, const Rect& frame) : Window(application, frame) {}

 protected:
  void show() override {}
};

class HeadlessGLView final : public GLView {
 public:
  explicit HeadlessGLView(const Rect& frame) : GLView(frame) {}
};

class HeadlessGLContext final : public GLContext {
 public:
  HeadlessGLContext() { m_egl.open(); }
  ~HeadlessGLContext() override { m_egl.close(); }

 protected:
  bool makeCurrent(bool current) override { return m_egl.makeCurrent(current); }
  void present(GLView&) override { glDirect().glFinish(); }

 private:
  HeadlessEGL m_egl;
};

}  // namespace

std::unique_ptr<Window> createWindow(Application& application, const Rect& frame) {
  return std::make_unique<HeadlessWindow>(application, frame);
}

std::unique_ptr<GLView> createGLView(const Rect& frame) { return std::make_unique<HeadlessGLView>(frame); }

std::unique_ptr<GLContext> createGLContext(std::string& error) {
  if (glDirect().glFinish) {
    error = "the GL table belongs to another GL context; destroy it first";
    return nullptr;
  }
  try {
    // EGL leaves it current on this thread; it counts as current once the caller makes
    // it so (setCurrentContext), as a new context on the phone.
    return std::make_unique<HeadlessGLContext>();
  } catch (const EGLError& failure) {
    error = failure.what();
    return nullptr;
  }
}

}  // namespace headless
}  // namespace platform
