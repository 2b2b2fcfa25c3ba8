#ifndef UI_WINDOWHOST_H
#define UI_WINDOWHOST_H

#include <ui/Image.h>
#include <ui/Renderer.h>
#include <ui/Window.h>

#include <framework/Overlay.h>
#include <lang/Ptr.h>

#include <functional>
#include <memory>
#include <string>

namespace gr {
class Context;
}

namespace ui {

/// The application's first window in the shell: it owns the window (0, 0, 320 x 480
/// points, the portrait screen) and the renderer that draws it, and is the App's overlay
/// (framework/Overlay.h).
///
/// - Within the App's frames, drawFrame draws the window over what the App drew.
/// - While the App's frames are held, frameAlone turns out the frames: the App's last
///   picture (read back once, from the last frame the App drew, before the window was
///   drawn over it), the window over it, present.
/// - When the App's frames stop on a failure, framesStopped draws the stopped game's
///   notice (ui/StopNotice.h) over the screen and presents; nothing of the window or of
///   the host's state changes, so the next frame of the App's draws as ever.
/// - Touches go to the window; those it keeps are its own.
/// - Escape calls the escape handler.
///
/// The context must outlive the host. Main thread only.
class WindowHost : public framework::Overlay {
 public:
  /// Throws gr::GraphicsException when context is not the OpenGL ES context.
  explicit WindowHost(gr::Context* context);
  /// The window goes first, then the renderer.
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  Window& window() { return *m_window; }
  Renderer& renderer() { return *m_renderer; }

  /// Draws the window over the frame under way (after the App's drawing, before
  /// present). When the App's frames have just been held, the App's picture is kept
  /// first.
  void drawFrame();
  /// Called on escapePressed; empty: nothing.
  void setEscapeHandler(std::function<void()> handler) { m_escapeHandler = std::move(handler); }

  // ---- framework::Overlay -----------------------------------------------------------

  bool touchBegan(std::uintptr_t touch, float x, float y) override;
  bool touchMoved(std::uintptr_t touch, float x, float y) override;
  bool touchEnded(std::uintptr_t touch, float x, float y) override;
  bool touchCancelled(std::uintptr_t touch, float x, float y) override;
  void framesHeld() override;
  void frameAlone(gr::Context* context) override;
  void framesStopped(gr::Context* context, const std::string& reason) override;
  void escapePressed() override;

  /// The App's picture that frameAlone draws under the window; null while none is kept.
  Image* keptPicture() const { return m_picture; }

 private:
  gr::Context* m_context;                 // borrowed
  std::unique_ptr<Renderer> m_renderer;
  lang::Ptr<Window> m_window;
  lang::Ptr<Image> m_picture;             // the App's last picture while its frames are held
  bool m_keepPicture = false;             // the next drawFrame keeps the App's picture
  std::function<void()> m_escapeHandler;

  void keepPicture();
};

}  // namespace ui

#endif
