#ifndef PLATFORM_URLOPENER_BACKEND_H
#define PLATFORM_URLOPENER_BACKEND_H

// What a back end of the URL opener provides. Each back-end folder (urlopener/headless/,
// urlopener/sdl/) exports one URLOpenerBackend record; urlopener.cpp lists them.

#include <string>

namespace platform {

struct URLOpenerBackend {
  const char* name;  // what selectURLOpenerBackend takes
  /// Hands on a URL that isOpenableURL accepted; true when it was handed on.
  bool (*open)(const std::string& url);
};

namespace headless {
extern const URLOpenerBackend urlOpenerBackend;
}
namespace sdl {
extern const URLOpenerBackend urlOpenerBackend;
}

}  // namespace platform

#endif
