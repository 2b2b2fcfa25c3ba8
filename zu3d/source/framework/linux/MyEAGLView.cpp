/*
 * Wraps a platform GL view and its context. Construction creates both and makes the context
 * current, and layoutSubviews rebuilds the framebuffer each time the view is laid out. Touches and
 * hardware keys go first to the App's overlay and then to the App. The first unclaimed touch also
 * drives the mouse position and LBUTTON. Every event enters game code through callGame, so an
 * exception is reported there and goes no further.
 */
#include <framework/MyEAGLView.h>

#include <framework/App.h>
#include <framework/Overlay.h>
#include <gr/ogles/EGL_Context.h>
#include <lang/Debug.h>

#include "GameCall.h"

using platform::gl;

// On each failure, error receives a reason and nullptr is returned; the unique_ptr frees the
// half-built view. No framebuffer is made here, as createFramebuffer runs from layoutSubviews.
MyEAGLView* MyEAGLView::initWithFrameAndParameters(const platform::Rect& frame, int bits, bool depth,
                                                   std::string& error) {
  platform::Application* application = platform::Application::shared();
  if (!application) {
    error = "no application";
    return nullptr;
  }
  std::unique_ptr<MyEAGLView> self(new MyEAGLView);
  self->m_view = application->createGLView(frame);
  if (!self->m_view) {
    error = application->lastError();
    return nullptr;
  }
  self->m_view->setResponder(self.get());
  self->m_view->setMultipleTouchEnabled(true);
  // Zero means that no touch is driving the mouse.
  self->m_singleTouch = 0;
  self->m_useDepth = depth;

  self->m_view->setOpaque(true);
  self->m_view->setRetainedBacking(false);
  // Only 32 gives RGBA8; any other value, 16 included, gives RGB565.
  self->m_view->setDrawableColorFormat(bits == 32 ? platform::ColorFormat::RGBA8 : platform::ColorFormat::RGB565);

  self->context = application->createGLContext();
  if (!self->context) {
    error = application->lastError();
    return nullptr;
  }
  if (!platform::GLContext::setCurrentContext(self->context.get())) {
    error = "the GL context cannot be made current";
    return nullptr;
  }
  return self.release();
}

MyEAGLView::~MyEAGLView() {
  // The view goes first: the window must not hand it another layout or touch.
  m_view.reset();
  // The current context is cleared only when it is this view's, so another context that is current
  // stays current.
  if (platform::GLContext::currentContext() == context.get()) platform::GLContext::setCurrentContext(nullptr);
  context.reset();
}

// The context is made current first, because the GL calls act on whichever context is current.
// Freeing the old buffers before making new ones keeps a re-layout from leaking them.
void MyEAGLView::layoutSubviews() {
  platform::GLContext::setCurrentContext(context.get());
  destroyFramebuffer();
  createFramebuffer();
}

bool MyEAGLView::createFramebuffer() {
  gl.glGenFramebuffersOES(1, &viewFramebuffer);
  gl.glGenRenderbuffersOES(1, &viewRenderbuffer);
  EAGLBackbufferFrameBuffer = viewFramebuffer;

  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, viewFramebuffer);
  gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, viewRenderbuffer);
  // The colour storage comes from the view through the context, so the width and height read back
  // next are the drawable's own. The depth buffer is then sized to match them.
  context->renderbufferStorage(*m_view);
  gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, viewRenderbuffer);

  gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &backingWidth);
  gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &backingHeight);

  if (m_useDepth) {
    gl.glGenRenderbuffersOES(1, &depthRenderbuffer);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthRenderbuffer);
    gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, backingWidth, backingHeight);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                    depthRenderbuffer);
  }

  // The status is kept even on failure, so framebufferStatus() can report why the framebuffer is
  // incomplete.
  m_framebufferStatus = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  if (m_framebufferStatus != GL_FRAMEBUFFER_COMPLETE_OES) {
    lang::Debug::printf("failed to make complete framebuffer object!\n");
    return false;
  }
  return true;
}

void MyEAGLView::destroyFramebuffer() {
  // Zero names are skipped and each name is reset to 0, so a second call does nothing.
  if (viewFramebuffer) gl.glDeleteFramebuffersOES(1, &viewFramebuffer);
  viewFramebuffer = 0;
  if (viewRenderbuffer) gl.glDeleteRenderbuffersOES(1, &viewRenderbuffer);
  viewRenderbuffer = 0;
  if (depthRenderbuffer) {
    gl.glDeleteRenderbuffersOES(1, &depthRenderbuffer);
    depthRenderbuffer = 0;
  }
}

void MyEAGLView::present() {
  // The colour renderbuffer is bound again first, as a frame may have left another renderbuffer
  // bound.
  gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, viewRenderbuffer);
  context->presentRenderbuffer(*m_view);
}

// False when the context or the view is gone.
bool MyEAGLView::restorePresented() { return context && m_view && context->restorePresented(*m_view); }

// ---- Touches ------------------------------------------------------------------------
// Each touch's location is truncated to whole pixels and mapped for the context's
// orientation. The App's key hooks run before the key state changes, so they see the
// state from before the event.

namespace {

framework::TouchEvent touchEvent(const platform::Touch& touch, const gr::Context* context) {
  // Coordinates are truncated toward zero, so 12.7 becomes 12; they are mapped for orientation
  // only when a context is set.
  framework::TouchEvent event{touch.id, static_cast<int>(touch.x), static_cast<int>(touch.y)};
  if (context) context->transformPointToScreen(event.x, event.y);
  return event;
}

// The keyDown hook runs before the state is set, and only if LBUTTON is up, so repeated moves send
// no second press.
void pressMouseButton(framework::App* app) {
  if (!app->isKeyDown(framework::App::LBUTTON)) {
    app->keyDown(framework::App::LBUTTON);
    app->setKeyDown(framework::App::LBUTTON, true);
  }
}

}  // namespace

void MyEAGLView::touchesBegan(const std::vector<platform::Touch>& touches) {
  framework::App* app = framework::App::get();
  if (!app) return;
  // The whole batch runs in one callGame, so an exception on one touch skips the touches after it.
  framework::callGame([&] { beginTouches(app, touches); });
}

void MyEAGLView::beginTouches(framework::App* app, const std::vector<platform::Touch>& touches) {
  for (const platform::Touch& touch : touches) {
    // The overlay's views lie over the game: a touch one of them takes is theirs alone.
    framework::Overlay* overlay = app->overlay();
    if (overlay && overlay->touchBegan(touch.id, touch.x, touch.y)) continue;
    framework::TouchEvent event = touchEvent(touch, m_grContext);
    app->touchBegan(event);
    // The first unclaimed touch while none is active becomes the single touch: the mouse moves to
    // it, then LBUTTON goes down.
    if (m_singleTouch == 0) {
      m_singleTouch = touch.id;
      app->mouseMove(event.x, event.y);
      pressMouseButton(app);
    }
  }
}

void MyEAGLView::touchesMoved(const std::vector<platform::Touch>& touches) {
  framework::App* app = framework::App::get();
  if (!app) return;
  framework::callGame([&] { moveTouches(app, touches); });
}

void MyEAGLView::moveTouches(framework::App* app, const std::vector<platform::Touch>& touches) {
  for (const platform::Touch& touch : touches) {
    framework::Overlay* overlay = app->overlay();
    if (overlay && overlay->touchMoved(touch.id, touch.x, touch.y)) continue;
    framework::TouchEvent event = touchEvent(touch, m_grContext);
    app->touchMoved(event);
    if (touch.id == m_singleTouch) {
      app->mouseMove(event.x, event.y);
      // Presses again if LBUTTON was released meanwhile, for instance by activate clearing the
      // keys.
      pressMouseButton(app);
    }
  }
}

void MyEAGLView::touchesEnded(const std::vector<platform::Touch>& touches) { touchesFinished(touches, false); }

void MyEAGLView::touchesCancelled(const std::vector<platform::Touch>& touches) { touchesFinished(touches, true); }

void MyEAGLView::touchesFinished(const std::vector<platform::Touch>& touches, bool cancelled) {
  framework::App* app = framework::App::get();
  if (!app) return;
  framework::callGame([&] { finishTouches(app, touches, cancelled); });
}

void MyEAGLView::finishTouches(framework::App* app, const std::vector<platform::Touch>& touches, bool cancelled) {
  for (const platform::Touch& touch : touches) {
    if (framework::Overlay* overlay = app->overlay()) {
      if (cancelled ? overlay->touchCancelled(touch.id, touch.x, touch.y) : overlay->touchEnded(touch.id, touch.x, touch.y))
        continue;
    }
    framework::TouchEvent event = touchEvent(touch, m_grContext);
    app->touchEnded(event);
    // Clearing m_singleTouch lets the next touch that begins take over the mouse. The mouse moves
    // to the end point before the release.
    if (touch.id == m_singleTouch) {
      m_singleTouch = 0;
      app->mouseMove(event.x, event.y);
      if (app->isKeyDown(framework::App::LBUTTON)) {
        app->keyUp(framework::App::LBUTTON);
        app->setKeyDown(framework::App::LBUTTON, false);
      }
    }
  }
}

void MyEAGLView::hardwareKey(platform::HardwareKey key, bool down) {
  framework::App* app = framework::App::get();
  if (!app) return;
  // Escape reaches only the overlay, and only on press. Without an overlay it is ignored, and it
  // never enters the App's key state.
  if (key == platform::HardwareKey::Escape) {
    framework::Overlay* overlay = app->overlay();
    if (down && overlay) framework::callGame([&] { overlay->escapePressed(); });
    return;
  }
  // Every key other than Escape and VolumeUp counts as VOLUME_DOWN.
  framework::App::KeyType code =
      key == platform::HardwareKey::VolumeUp ? framework::App::VOLUME_UP : framework::App::VOLUME_DOWN;
  // A key already in the reported state is dropped, so the hooks see only changes.
  if (down == app->isKeyDown(code)) return;
  framework::callGame([&] {
    if (down)
      app->keyDown(code);
    else
      app->keyUp(code);
    app->setKeyDown(code, down);
  });
}
