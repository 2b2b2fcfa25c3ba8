#ifndef PLATFORM_WINDOW_SDL_SDL_WINDOW_H
#define PLATFORM_WINDOW_SDL_SDL_WINDOW_H

// The desktop back end's window, GL views and GL context, for its application
// (application/sdl/).
//
// The window shows the 320x480 screen turned to the status bar's orientation (480x320
// in landscape) and scaled by a whole factor. The GL context the shell draws with is an
// OpenGL ES 1.1 context of the window, through EGL; the view's drawable is the shell's
// own renderbuffer. Presenting shows it with a second context that shares the first
// one's objects: it copies the renderbuffer into a texture and draws that, turned and
// scaled, into the window, then swaps (waiting for the display's vertical sync where
// the driver offers it). The shell's context never has its GL state touched, so the
// renderer's state cache stays true. The texture is the copy of the last frame shown:
// the window is drawn again from it when exposed, and the drawable gets it back when a
// frame cut short must not be shown (restorePresented).

#include <platform/desktop.h>
#include <platform/window.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
namespace sdl {

class SdlWindow final : public Window {
 public:
  SdlWindow(Application& application, const Rect& frame);
  ~SdlWindow() override;

  /// The one window, while it exists.
  static SdlWindow* current() { return s_current; }

  SDL_Window* handle() const { return m_window; }
  /// The window's size in pixels, and the whole factor the screen is scaled by.
  int pixelWidth() const { return m_pixelWidth; }
  int pixelHeight() const { return m_pixelHeight; }
  int scale() const { return m_scale; }

  /// The usable area of the display the window is on (its whole area when the window
  /// system gives no usable one; empty when it gives neither).
  desktop::PixelRect usableArea() const;
  /// Resizes the window for the status bar's orientation; a window whose size changes
  /// is placed anew on its display (desktop::placeWindow).
  void orientationChanged();
  /// The view location (points) under the window pixel (x, y), for the status bar's
  /// orientation.
  Touch touchAt(std::uintptr_t id, int x, int y) const;

  /// The context that shows frames in this window, once one exists.
  class SdlGLContext* context() const { return m_context; }
  void setContext(class SdlGLContext* context) { m_context = context; }

 protected:
  void show() override;
  void titleChanged() override;

 private:
  void resize();

  static SdlWindow* s_current;

  SDL_Window* m_window = nullptr;
  int m_scale = 1;
  int m_pixelWidth = 0;
  int m_pixelHeight = 0;
  class SdlGLContext* m_context = nullptr;  // borrowed; clears itself as it goes
};

/// The shell's context, with the presenter that shows its frames in the window.
class SdlGLContext final : public GLContext {
 public:
  /// Throws std::runtime_error with the reason when it cannot be made.
  explicit SdlGLContext(SdlWindow& window);
  ~SdlGLContext() override;

  /// Draws the last presented frame into the window's back buffer again and reads a
  /// rectangle of it, rows from the top (see platform/desktop.h). Leaves this context
  /// current when it was.
  void readWindowPixels(int x, int y, int width, int height, std::uint8_t* rgba);
  /// Shows the last presented frame in the window again, for a window system that lost
  /// what the window showed (an exposed window). Leaves this context current when it was.
  void redraw();
  /// The window went away.
  void windowGone() { m_window = nullptr; }

 protected:
  bool makeCurrent(bool current) override;
  void present(GLView& view) override;
  bool restore(GLView& view) override;

 private:
  void createPresenter();
  void drawFrame();
  void waitForFrameSlot(int maximumFps);

  SdlWindow* m_window;                    // borrowed; null once it went
  SDL_GLContext m_context = nullptr;      // the shell's
  SDL_GLContext m_presenter = nullptr;    // shares the shell's objects
  bool m_glLoaded = false;
  unsigned int m_texture = 0;             // the presenter's copy of the frame
  unsigned int m_readFramebuffer = 0;     // the presenter's framebuffer over the drawable
  int m_textureSize = 0;                  // square, a power of two
  int m_frameWidth = 0;                   // the last presented drawable's size
  int m_frameHeight = 0;
  std::uint64_t m_lastPresent = 0;        // SDL performance counter at the last swap
};

}  // namespace sdl
}  // namespace platform

#endif
