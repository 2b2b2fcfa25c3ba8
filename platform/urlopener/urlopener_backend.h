#ifndef PLATFORM_URL_BACKEND_H
#define PLATFORM_URL_BACKEND_H

// What a URL back end provides. Each back-end folder (url/headless/, url/sdl/) exports
// one UrlBackend record; url.cpp lists them.

#include <string>

namespace platform {

struct UrlBackend {
  const char* name;  // what selectURLBackend takes
  /// Hands on a URL that isOpenableURL accepted; true when it was handed on.
  bool (*open)(const std::string& url);
};

namespace headless {
extern const UrlBackend urlBackend;
}
namespace sdl {
extern const UrlBackend urlBackend;
}

}  // namespace platform

#endif
