#ifndef PLATFORM_DESKTOP_H
#define PLATFORM_DESKTOP_H

// What a test of the desktop back end ("sdl", application.h) needs beyond the common
// calls: the window's real size, mouse input queued as the window system would deliver
// it, and the window's pixels as shown; and the scale a program asks for its window.
// Every call but setWindowScale needs the desktop application to exist and throws
// std::logic_error otherwise.

#include <cstdint>

namespace platform {
namespace desktop {

/// The window's size in pixels.
void windowSize(int& width, int& height);
/// The whole factor by which the screen is scaled in the window.
int windowScale();
/// The whole factor for the windows made from now on: 1 or more scales the screen by
/// exactly that much; 0 (the start) by the largest factor that fits the display. Any
/// time, also before the application exists; negative factors count as 0.
void setWindowScale(int scale);
/// Queues a press (down) or release of the left mouse button at the window pixel
/// (x, y), as the window system would; the application's loop handles it.
void queueMouseButton(int x, int y, bool down);
/// Copies a rectangle of the window as the last present showed it: 4 bytes per pixel
/// (RGBA), rows from the top, (x, y) from the window's top-left corner. Throws
/// std::out_of_range for a rectangle not within the window.
void readWindowPixels(int x, int y, int width, int height, std::uint8_t* rgba);

}  // namespace desktop
}  // namespace platform

#endif
