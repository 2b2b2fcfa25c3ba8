#ifndef FRAMEWORK_SCREENSHOT_H
#define FRAMEWORK_SCREENSHOT_H

#include <platform/application.h>

#include <cstdint>
#include <string>
#include <vector>

class MyEAGLView;

namespace framework {

/// A picture as the player sees it: width x height pixels of 4 bytes (red, green, blue,
/// alpha), rows from the top.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// What the view last presented, turned the way the status bar's orientation turns the
/// picture for the player (480 x 320 in landscape). Needs the view's context current,
/// as it is on the main thread while the shell runs.
Screenshot takeScreenshot(const MyEAGLView& view, platform::InterfaceOrientation orientation);

/// Writes the picture to path as an 8-bit RGBA PNG file. Throws io::IOException naming
/// the path when it cannot.
void writeScreenshot(const Screenshot& picture, const std::string& path);

}  // namespace framework

#endif
