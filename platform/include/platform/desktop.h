#ifndef PLATFORM_DESKTOP_H
#define PLATFORM_DESKTOP_H

// What a test of the desktop back end ("sdl", application.h) needs beyond the common
// calls: the window's real size and place, mouse input queued as the window system would
// deliver it, and the window's pixels as shown; the scale a program asks for its window,
// and where a window goes on a display; whether there is a display at all. Every call but
// displayAvailable, setWindowScale and placeWindow needs the desktop application to
// exist and throws std::logic_error otherwise.

#include <platform/application.h>

#include <cstdint>
#include <string>

namespace platform {
namespace desktop {

/// A rectangle of display pixels: its top-left corner and its size.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// Where a window showing the screen goes, and the whole factor it scales the screen by.
struct WindowPlacement {
  PixelRect frame;  ///< the window's inside (without the window system's frame)
  int scale = 1;
};

/// Whether a display server is named to open windows on: DISPLAY (X11) or
/// WAYLAND_DISPLAY is set and not empty. Without one the desktop back end is not
/// created (its creation fails, saying so), and an application made without a named
/// back end is headless.
bool displayAvailable();

/// The window of the 320x480 screen turned to orientation (480x320 in landscape) on a
/// display whose usable area (the display without its panels and docks) is usable.
/// The scale is requestedScale when above 0 (16 at most), else the largest whole factor at which the
/// window fits the area, at least 1. Along each axis the window is centred in the area
/// where it fits; where it does not, it starts at the area's edge, so that its title bar
/// stays on the display. The desktop back end places its window with this.
WindowPlacement placeWindow(InterfaceOrientation orientation, const PixelRect& usable, int requestedScale);

/// The window's size in pixels.
void windowSize(int& width, int& height);
/// The window's top-left corner on the display, in pixels.
void windowPosition(int& x, int& y);
/// The usable area of the display the window is on.
PixelRect usableArea();
/// The window's title, as the window system shows it.
std::string windowTitle();
/// The whole factor by which the screen is scaled in the window.
int windowScale();
/// The whole factor for the windows made from now on: 1 to 16 scales the screen by
/// exactly that much (more counts as 16); 0 (the start) by the largest factor that fits
/// the display's usable area. Any
/// time, also before the application exists; negative factors count as 0.
void setWindowScale(int scale);
/// Queues a press (down) or release of the left mouse button at the window pixel
/// (x, y), as the window system would; the application's loop handles it.
void queueMouseButton(int x, int y, bool down);
/// The keys a test presses on the desktop's keyboard.
enum class Key { Escape, Backspace, Left, Return, Plus, Up, Right };
/// Queues a key going down or up, as the window system would.
void queueKey(Key key, bool down);
/// Queues typed text, as the window system delivers it while text input is on (in
/// pieces of at most 31 bytes).
void queueText(const std::string& utf8);
/// Queues a press of the window's close button, as the window system would.
void queueClose();
/// Copies a rectangle of the window as the last present showed it: 4 bytes per pixel
/// (RGBA), rows from the top, (x, y) from the window's top-left corner. Throws
/// std::out_of_range for a rectangle not within the window.
void readWindowPixels(int x, int y, int width, int height, std::uint8_t* rgba);

}  // namespace desktop
}  // namespace platform

#endif
