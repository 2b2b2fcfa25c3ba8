// The headless display: an OpenGL ES 1.1 context on Mesa through EGL, with no window and
// no display server (headless_egl.h), and a framebuffer object standing in for the
// screen. Present waits for GL to finish so that tests can read the frame back.

#include "display/display_backend.h"
#include "display/headless/headless_egl.h"
#include "gl/gl_loader.h"

#include <stdexcept>
#include <string>

namespace platform {
namespace headless {

namespace {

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
  void createBackBuffer(const DisplayConfig& config);
  void close();

  HeadlessEGL m_egl;
  GLuint m_framebuffer = 0;  // the back buffer
  GLuint m_colorBuffer = 0;
  GLuint m_depthBuffer = 0;
};

HeadlessDisplay::HeadlessDisplay(const DisplayConfig& config) : Display(config) {
  try {
    m_egl.open();
    createBackBuffer(config);
  } catch (...) {
    close();
    throw;
  }
}

HeadlessDisplay::~HeadlessDisplay() { close(); }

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
  if (GLenum error = g.glGetError()) throw DisplayError("GL error " + hex(error) + " while making the back buffer");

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
  if (m_egl.isOpen()) {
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
  m_egl.close();
}

std::string HeadlessDisplay::description() const {
  return std::string("headless (EGL ") + m_egl.route() + "): " + m_egl.renderer();
}

void HeadlessDisplay::presentFrame() { glDirect().glFinish(); }

void HeadlessDisplay::readPixels(int x, int y, int w, int h, std::uint8_t* rgba) const {
  checkReadRectangle(x, y, w, h, width(), height(), "display");
  if (w == 0 || h == 0) return;

  const GL& g = glDirect();
  GLint bound = 0;
  g.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  if (static_cast<GLuint>(bound) != m_framebuffer) g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
  readBoundFramebuffer(height(), x, y, w, h, rgba);
  if (static_cast<GLuint>(bound) != m_framebuffer) g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, bound);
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
