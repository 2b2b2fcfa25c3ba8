#ifndef PLATFORM_DISPLAY_H
#define PLATFORM_DISPLAY_H

// The screen: an OpenGL ES 1.1 context, current on the thread that creates the display,
// and the framebuffer the renderer draws each frame into.
//
// Back ends, in the order createDisplay tries them:
// - "headless": EGL on Mesa without a window or display server (the surfaceless
//   platform, or a pbuffer on the default display when that is missing), with a
//   framebuffer object as the back buffer. Every test runs on it. The environment
//   variable ZU_HEADLESS_EGL set to "surfaceless" or "pbuffer" restricts it to that one
//   way of making the context.
//
// All calls on a display, and all GL calls while it lives, belong to the thread that
// created it.
//
// Errors are standard exceptions (DisplayError, a std::runtime_error; std::out_of_range
// for a misused call), not lang::Exception: the platform layer sits below the core
// library and includes none of the engine's headers, so that the core, the renderer and
// the tests can all build on it. Engine code that calls in and must report a failure
// the engine's way catches std::exception there.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

/// The GL name of the screen's back-buffer framebuffer. The display writes it when it
/// creates its framebuffer and sets it to 0 when it is destroyed. The renderer binds it
/// again whenever it leaves a render target; nothing else reads it.
extern unsigned int EAGLBackbufferFrameBuffer;

namespace platform {

/// What the shell asks of the screen.
struct DisplayConfig {
  int width = 320;           ///< pixels, in portrait; must be above 0
  int height = 480;          ///< pixels, in portrait; must be above 0
  int bitsPerPixel = 16;     ///< 32 asks for an RGBA8 colour buffer, anything else RGB565
  bool depthBuffer = false;  ///< adds a 16-bit depth buffer
};

/// A display that cannot be created; the message says which back end failed and why.
class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A created screen. Destroying it releases the context, the framebuffer and everything
/// else the back end made, empties platform::gl and sets EAGLBackbufferFrameBuffer to 0.
/// At most one display exists at a time.
class Display {
 public:
  virtual ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// The back end's name, as createDisplay takes it.
  virtual const char* backendName() const = 0;
  /// One line for logs: the back end, how its context was made, the GL renderer and
  /// version.
  virtual std::string description() const = 0;

  /// Size in pixels, in portrait, as configured.
  int width() const { return m_width; }
  int height() const { return m_height; }
  /// 16 for RGB565 or 32 for RGBA8: what the colour buffer really is. A back end whose GL
  /// cannot make RGBA8 gives RGB565 when 32 was asked for.
  int colorBits() const { return m_colorBits; }
  /// Whether the back buffer has a (16-bit) depth buffer.
  bool hasDepthBuffer() const { return m_depthBuffer; }

  /// Ends a frame: shows the back buffer (headless: waits until GL has finished drawing,
  /// so the frame can be read back). This is what the shell's present callback calls;
  /// it draws nothing and changes no GL state.
  void present();
  /// How often present has been called.
  unsigned long presentCount() const { return m_presentCount; }

  /// Copies a rectangle of the back buffer into rgba: 4 bytes per pixel (red, green,
  /// blue, alpha), rows from the top of the rectangle down, no padding. x and y count
  /// from the top-left corner of the portrait display. Reads the back buffer whatever
  /// framebuffer is bound, and leaves the binding and the pack alignment as they were;
  /// an RGB565 buffer reads with alpha 255. Throws std::out_of_range when the rectangle
  /// is not within the display; rgba must hold width * height * 4 bytes.
  virtual void readPixels(int x, int y, int width, int height, std::uint8_t* rgba) const = 0;

 protected:
  /// Checks the size and claims the process's one display slot; throws DisplayError when
  /// the size is not above 0 or another display exists.
  explicit Display(const DisplayConfig& config);

  /// For the back end once its colour buffer exists.
  void setColorBits(int bits) { m_colorBits = bits; }
  /// The back end's part of present.
  virtual void presentFrame() = 0;

 private:
  int m_width;
  int m_height;
  int m_colorBits;                  // as made, not as asked
  bool m_depthBuffer;
  unsigned long m_presentCount = 0;
};

/// Creates the display with its context current on the calling thread and fills
/// platform::gl. backend names one back end; null means the one named by the
/// environment variable ZU_DISPLAY, or, when that is unset or empty, the first back end
/// that can be created. Throws DisplayError for an unknown name (the message lists the
/// known ones), a bad size, a second display, or when no back end can be created (the
/// message gives each one's reason).
std::unique_ptr<Display> createDisplay(const DisplayConfig& config, const char* backend = nullptr);

}  // namespace platform

#endif
