// Windows, GL views and GL contexts as every back end shares them.

#include <platform/window.h>

#include "gl/gl_loader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

// ---- GLView ----------------------------------------------------------------------

GLView::~GLView() {
  // Detaches the view so its window's list keeps no pointer to a destroyed view.
  if (m_window) m_window->removeSubview(*this);
}

// The rectangle is checked before the empty case returns, so an out-of-range rectangle throws even
// when it has no area; storage and a current context are required only after that check.
void GLView::readPixels(int x, int y, int w, int h, std::uint8_t* rgba) const {
  const int height = drawableHeight();
  checkReadRectangle(x, y, w, h, drawableWidth(), height, "drawable");
  if (m_storage == 0 || !GLContext::currentContext())
    throw std::logic_error("readPixels: the view's drawable has no storage, or no GL context is current");
  if (w == 0 || h == 0) return;

  // The drawable is read through a framebuffer of its own, so whatever the shell has
  // bound stays bound.
  const GL& g = glDirect();
  // The framebuffer bound now is saved and bound again afterwards, and the temporary framebuffer
  // is deleted, so the shell's GL state looks untouched.
  GLint bound = 0;
  g.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  GLuint reader = 0;
  g.glGenFramebuffersOES(1, &reader);
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, reader);
  g.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_storage);
  readBoundFramebuffer(height, x, y, w, h, rgba);
  g.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(bound));
  g.glDeleteFramebuffersOES(1, &reader);
}

// ---- Window ----------------------------------------------------------------------

Window::~Window() {
  // Views can outlive their window, so each view's back pointer is cleared here; otherwise a later
  // GLView destructor would call removeSubview on a destroyed window.
  if (m_application.m_keyWindow == this) m_application.m_keyWindow = nullptr;
  for (GLView* view : m_views) view->m_window = nullptr;
}

void Window::addSubview(GLView& view) {
  // A view belongs to at most one window: it leaves its old one first. Adding it to the window it
  // is already in moves it to the end of the list rather than listing it twice.
  if (view.m_window) view.m_window->removeSubview(view);
  view.m_window = this;
  m_views.push_back(&view);
  if (view.m_responder) view.m_responder->layoutSubviews();
}

// Removing a view that is not in this window does nothing.
void Window::removeSubview(GLView& view) {
  auto at = std::find(m_views.begin(), m_views.end(), &view);
  if (at == m_views.end()) return;
  m_views.erase(at);
  view.m_window = nullptr;
}

void Window::makeKeyAndVisible() {
  m_application.m_keyWindow = this;
  // The key window is reassigned on every call, but show runs only the first time.
  if (!m_visible) {
    show();
    m_visible = true;
  }
}

void Window::setTitle(const std::string& title) {
  // Setting the same title again does not call titleChanged.
  if (title == m_title) return;
  m_title = title;
  titleChanged();
}

// ---- GLContext -------------------------------------------------------------------

GLContext* GLContext::s_current = nullptr;

GLContext::~GLContext() {
  // The back end's destructor has destroyed the context already; only the mark is left.
  if (s_current == this) s_current = nullptr;
}

bool GLContext::setCurrentContext(GLContext* context) {
  // Asking for the context that is already current, including null when none is, returns true
  // without calling the back end. The mark changes only when makeCurrent succeeds.
  if (context == s_current) return true;
  if (!context) {
    bool done = s_current->makeCurrent(false);
    if (done) s_current = nullptr;
    return done;
  }
  if (!context->makeCurrent(true)) return false;
  s_current = context;
  return true;
}

GLContext* GLContext::currentContext() { return s_current; }

// Storage is allocated only when this context is current and a renderbuffer is bound. RGBA8 views
// get RGBA8 and every other format gets RGB565. Success is judged by reading back the width, and
// the bound name becomes the view's storage.
bool GLContext::renderbufferStorage(GLView& view) {
  if (s_current != this) return false;
  const GL& g = glDirect();
  GLint bound = 0;
  g.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  if (bound == 0) return false;
  GLenum format = view.drawableColorFormat() == ColorFormat::RGBA8 ? GL_RGBA8_OES : GL_RGB565_OES;
  g.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, format, view.drawableWidth(), view.drawableHeight());
  // A failed allocation leaves its GL error for the caller, and no storage.
  GLint width = 0;
  g.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
  if (width != view.drawableWidth()) return false;
  view.m_storage = static_cast<unsigned int>(bound);
  return true;
}

bool GLContext::presentRenderbuffer(GLView& view) {
  // The view's own storage must be the bound renderbuffer, and the present count grows only after
  // present returns.
  if (s_current != this || view.m_storage == 0) return false;
  GLint bound = 0;
  glDirect().glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  if (static_cast<unsigned int>(bound) != view.m_storage) return false;
  present(view);
  ++view.m_presentCount;
  return true;
}

bool GLContext::restorePresented(GLView& view) {
  if (s_current != this || view.m_storage == 0) return false;
  return restore(view);
}

}  // namespace platform
