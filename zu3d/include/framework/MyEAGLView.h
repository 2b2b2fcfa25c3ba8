#ifndef FRAMEWORK_MYEAGLVIEW_H
#define FRAMEWORK_MYEAGLVIEW_H

#include <gr/Context.h>

namespace framework {
class App;
}
#include <platform/gl.h>
#include <platform/window.h>

#include <cstdint>
#include <memory>
#include <string>

/// The one full-screen view: it owns the platform's OpenGL ES 1 context, makes the
/// screen framebuffer with its colour renderbuffer (and, when asked, a depth
/// renderbuffer) at every layout, names it in EAGLBackbufferFrameBuffer for the
/// renderer, presents the colour renderbuffer at the end of each frame, and turns the
/// platform's touches into App touch events plus a one-finger mouse (LBUTTON), and the
/// hardware volume keys into the App's VOLUME_UP and VOLUME_DOWN. The App's overlay
/// (framework/Overlay.h) sees every touch first, in the view's own points, and hears
/// the desktop's Escape key.
///
/// Made once at launch by the application delegate, which hands it the rendering
/// context. Main thread only.
class MyEAGLView : public platform::ViewResponder {
 public:
  /// A view with the frame, a colour buffer of bits per pixel (32: RGBA8, anything
  /// else RGB565) and, when depth is true, a 16-bit depth buffer; its GL context is
  /// made and current. Null, with the reason in error, when the view or the context
  /// cannot be made. The framebuffer is made at the first layout, not here.
  static MyEAGLView* initWithFrameAndParameters(const platform::Rect& frame, int bits, bool depth,
                                                std::string& error);
  /// Makes no context current when the view's is, and releases the context. The GL
  /// objects are not deleted first.
  ~MyEAGLView() override;

  /// The platform view, to add to the window.
  platform::GLView& view() { return *m_view; }

  /// Makes the context current, destroys the framebuffer and makes it again.
  void layoutSubviews() override;
  /// Makes the framebuffer and its renderbuffers, binds it and names it in
  /// EAGLBackbufferFrameBuffer; returns whether it is complete (else the status is kept
  /// in framebufferStatus and the objects stay).
  bool createFramebuffer();
  /// Deletes the framebuffer and its renderbuffers.
  void destroyFramebuffer();
  /// Shows the colour renderbuffer. Once a frame, from the present callback.
  void present();
  /// Puts the picture last presented back into the colour renderbuffer, over what was
  /// drawn since (platform::GLContext::restorePresented); false, the renderbuffer left as
  /// it is, where the platform keeps no copy of it.
  bool restorePresented();
  /// The rendering context that touch positions are mapped with; borrowed.
  void setZu3dContext(gr::Context* context) { m_grContext = context; }

  void touchesBegan(const std::vector<platform::Touch>& touches) override;
  void touchesMoved(const std::vector<platform::Touch>& touches) override;
  void touchesEnded(const std::vector<platform::Touch>& touches) override;
  void touchesCancelled(const std::vector<platform::Touch>& touches) override;
  void hardwareKey(platform::HardwareKey key, bool down) override;

  /// Forgets the touch that acts as the mouse, without any mouse or key event (the
  /// delegate does this when the application becomes or resigns active).
  void forgetSingleTouch() { m_singleTouch = 0; }
  /// The touch that acts as the mouse; 0 when none.
  std::uintptr_t singleTouch() const { return m_singleTouch; }

  GLint width() const { return backingWidth; }
  GLint height() const { return backingHeight; }
  GLuint framebuffer() const { return viewFramebuffer; }
  GLuint colorRenderbuffer() const { return viewRenderbuffer; }
  GLuint depthBuffer() const { return depthRenderbuffer; }
  /// The status of the last createFramebuffer; 0 before the first.
  GLenum framebufferStatus() const { return m_framebufferStatus; }
  platform::GLContext* glContext() const { return context.get(); }

 private:
  MyEAGLView() = default;

  // Handles one touch's end or cancel, which do the same for the App.
  void touchesFinished(const std::vector<platform::Touch>& touches, bool cancelled);
  // The handlers' work, once an App exists.
  void beginTouches(framework::App* app, const std::vector<platform::Touch>& touches);
  void moveTouches(framework::App* app, const std::vector<platform::Touch>& touches);
  void finishTouches(framework::App* app, const std::vector<platform::Touch>& touches, bool cancelled);

  GLint backingWidth = 0;   // the colour renderbuffer's size as GL reports it
  GLint backingHeight = 0;
  std::unique_ptr<platform::GLContext> context;  // the platform's GL context, owned
  GLuint viewRenderbuffer = 0;   // GL names; 0 while none exists
  GLuint viewFramebuffer = 0;
  GLuint depthRenderbuffer = 0;
  bool m_useDepth = false;
  gr::Context* m_grContext = nullptr;  // borrowed; maps touch positions
  std::uintptr_t m_singleTouch = 0;    // the touch that acts as the mouse, not held; 0: none
  GLenum m_framebufferStatus = 0;
  std::unique_ptr<platform::GLView> m_view;  // the platform view this draws into
};

#endif
