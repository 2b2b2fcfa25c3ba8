#ifndef PLATFORM_DISPLAY_BACKEND_H
#define PLATFORM_DISPLAY_BACKEND_H

// What a display back end provides. Each back-end folder (display/headless/, ...) exports
// one DisplayBackend record; display.cpp lists them in the order they are tried.

#include <platform/display.h>

#include <memory>

namespace platform {

struct DisplayBackend {
  const char* name;         // what createDisplay and ZU_DISPLAY take
  const char* description;  // one line for messages
  /// Makes the display: context current on the calling thread, platform::gl loaded,
  /// back buffer bound and named in EAGLBackbufferFrameBuffer, viewport and scissor box
  /// covering it, every other GL state at its default. Throws DisplayError, having
  /// released whatever it had made.
  std::unique_ptr<Display> (*create)(const DisplayConfig& config);
};

namespace headless {
extern const DisplayBackend displayBackend;
}

}  // namespace platform

#endif
