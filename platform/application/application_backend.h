#ifndef PLATFORM_APPLICATION_BACKEND_H
#define PLATFORM_APPLICATION_BACKEND_H

// What an application back end provides. Each back-end folder (application/headless/,
// application/sdl/) exports one ApplicationBackend record; application.cpp lists them
// in the order they are tried.
//
// A back end derives from Application and implements the clock, the event wait and the
// makers of windows, GL views and GL contexts (window/<backend>/). Its destructor calls
// finish() first, so the delegate's applicationWillTerminate still finds the back end
// whole.

#include <platform/application.h>

#include <memory>

namespace platform {

struct ApplicationBackend {
  const char* name;         // what createApplication takes
  const char* description;  // one line for messages
  /// Makes the application; throws ApplicationError, having released what it made.
  std::unique_ptr<Application> (*create)();
};

namespace headless {
extern const ApplicationBackend applicationBackend;
}
namespace sdl {
extern const ApplicationBackend applicationBackend;
}

}  // namespace platform

#endif
