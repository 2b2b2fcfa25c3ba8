#ifndef PLATFORM_WINDOW_H
#define PLATFORM_WINDOW_H

// The window, the GL view in it and the view's OpenGL ES 1 context: what the phone's
// window, its OpenGL ES layer and rendering context give the shell. The application
// (application.h) makes them with its back end.
//
// The view's drawable is a renderbuffer that the shell makes and the context gives
// storage of the view's size and colour format (renderbufferStorage); presenting shows
// it: on the desktop in the window, turned to the status bar's orientation and scaled;
// headless, it stays to be read back. Main thread only.

#include <platform/application.h>

#include <cstdint>
#include <string>

namespace platform {

/// Receives what happens to a view, on the main thread.
class ViewResponder {
 public:
  virtual ~ViewResponder() {}
  /// The view was laid out: when it is added to a window (at once, inside addSubview).
  virtual void layoutSubviews() = 0;
  /// Touches, in the order of the vector; only those that changed.
  virtual void touchesBegan(const std::vector<Touch>& touches) = 0;
  virtual void touchesMoved(const std::vector<Touch>& touches) = 0;
  virtual void touchesEnded(const std::vector<Touch>& touches) = 0;
  virtual void touchesCancelled(const std::vector<Touch>& touches) = 0;
  /// A hardware key went down or up.
  virtual void hardwareKey(HardwareKey key, bool down) = 0;
};

/// The colour format of a GL view's drawable.
enum class ColorFormat { RGB565, RGBA8 };

/// A view whose layer is an OpenGL ES drawable.
class GLView {
 public:
  virtual ~GLView();
  GLView(const GLView&) = delete;
  GLView& operator=(const GLView&) = delete;

  Rect frame() const { return m_frame; }
  /// Who hears the view's layout, touches and keys; borrowed, null for nobody.
  void setResponder(ViewResponder* responder) { m_responder = responder; }
  ViewResponder* responder() const { return m_responder; }
  void setMultipleTouchEnabled(bool enabled) { m_multipleTouch = enabled; }
  bool isMultipleTouchEnabled() const { return m_multipleTouch; }

  // The layer.
  void setOpaque(bool opaque) { m_opaque = opaque; }
  bool isOpaque() const { return m_opaque; }
  void setRetainedBacking(bool retained) { m_retainedBacking = retained; }
  bool retainedBacking() const { return m_retainedBacking; }
  void setDrawableColorFormat(ColorFormat format) { m_colorFormat = format; }
  ColorFormat drawableColorFormat() const { return m_colorFormat; }
  /// At most this many presents a second (the desktop waits before a present that
  /// would come too early); 0 or less: no limit.
  void setMaximumFramesPerSecond(int fps) { m_maximumFps = fps; }
  int maximumFramesPerSecond() const { return m_maximumFps; }
  /// The drawable's size in pixels: the frame's size.
  int drawableWidth() const { return static_cast<int>(m_frame.width); }
  int drawableHeight() const { return static_cast<int>(m_frame.height); }

  /// How often a context presented this view's drawable.
  unsigned long presentCount() const { return m_presentCount; }
  /// Copies a rectangle of the drawable as last drawn: 4 bytes per pixel (red, green,
  /// blue, alpha), rows from the top, (x, y) from the top-left corner in the view's own
  /// axes; RGB565 reads with alpha 255. Needs the view's context current; leaves the GL
  /// bindings as they were. Throws std::out_of_range for a rectangle not within the
  /// drawable, std::logic_error when the drawable has no storage.
  void readPixels(int x, int y, int width, int height, std::uint8_t* rgba) const;

  /// The renderbuffer that has the drawable's storage, 0 while none has.
  unsigned int storageRenderbuffer() const { return m_storage; }

 protected:
  explicit GLView(const Rect& frame) : m_frame(frame) {}

 private:
  friend class GLContext;
  friend class Window;

  Rect m_frame;
  ViewResponder* m_responder = nullptr;
  Window* m_window = nullptr;  // the window it was added to; borrowed
  bool m_multipleTouch = false;
  bool m_opaque = false;
  bool m_retainedBacking = false;
  ColorFormat m_colorFormat = ColorFormat::RGB565;
  int m_maximumFps = 0;
  unsigned int m_storage = 0;  // GL renderbuffer name
  unsigned long m_presentCount = 0;
};

/// The application's window.
class Window {
 public:
  /// Drops the key-window mark and lets go of its views (they are not destroyed).
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Rect frame() const { return m_frame; }
  /// Adds the view on top of the window's others and lays it out at once (the view's
  /// responder hears layoutSubviews). The view is borrowed: remove it before it goes.
  void addSubview(GLView& view);
  void removeSubview(GLView& view);
  /// The topmost view, which hears touches and keys; null when there is none.
  GLView* topView() const { return m_views.empty() ? nullptr : m_views.back(); }
  /// Makes this the key window, which hears input, and shows it.
  void makeKeyAndVisible();
  bool isVisible() const { return m_visible; }

  /// The window's title, which the desktop shows in the window's title bar (the phone's
  /// windows have none; headless, it is only kept). "zu" until set.
  const std::string& title() const { return m_title; }
  void setTitle(const std::string& title);

 protected:
  explicit Window(Application& application, const Rect& frame) : m_application(application), m_frame(frame) {}
  /// The back end's part of showing.
  virtual void show() = 0;
  /// The back end's part of changing the title; nothing by default.
  virtual void titleChanged() {}

  Application& m_application;

 private:
  Rect m_frame;
  std::vector<GLView*> m_views;  // borrowed, bottom first
  bool m_visible = false;
  std::string m_title = "zu";
};

/// An OpenGL ES 1 rendering context. While one exists, platform::gl calls go to it.
class GLContext {
 public:
  /// Makes no context current when this one is, then destroys it (GL objects are not
  /// deleted first) and empties platform::gl.
  virtual ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  /// Makes the context current on the calling thread (null: none); returns whether it
  /// could.
  static bool setCurrentContext(GLContext* context);
  static GLContext* currentContext();

  /// Gives the renderbuffer bound to GL_RENDERBUFFER_OES storage for the view's
  /// drawable (its size and colour format), and makes it the view's. Needs this context
  /// current. Returns false, with a GL error left, when GL could not.
  bool renderbufferStorage(GLView& view);
  /// Shows the view's drawable: the renderbuffer bound to GL_RENDERBUFFER_OES must be
  /// the one renderbufferStorage gave the view's storage. Returns false when it is not,
  /// when this context is not current or the view has no storage.
  bool presentRenderbuffer(GLView& view);
  /// Puts back into the view's drawable the picture it held when this context last
  /// presented it, over whatever was drawn since (a frame cut short by an error), so that
  /// more can be drawn over what the window shows. Needs this context current, which it
  /// stays; the context's GL state is not touched. Returns false, the drawable left as it
  /// is, when the back end keeps no copy of what it showed (headless: the drawable is all
  /// there is), when nothing of the drawable's size was presented yet, or when the view
  /// has no storage.
  bool restorePresented(GLView& view);

 protected:
  GLContext() = default;
  /// The back end's part of making current (null: none).
  virtual bool makeCurrent(bool current) = 0;
  /// The back end's part of presenting: the view's storage renderbuffer is bound.
  virtual void present(GLView& view) = 0;
  /// The back end's part of restorePresented (the view has storage); none by default.
  virtual bool restore(GLView&) { return false; }

 private:
  static GLContext* s_current;
};

}  // namespace platform

#endif
