// The headless application: no window system. Its events are the ones tests inject
// through the Application calls; between them it waits only for main-thread work, which
// runOnce serves, or which pumpFrame serves one piece at a time.

#include "application/application_backend.h"
#include "window/headless/headless_window.h"

#include <platform/headless.h>

namespace platform {

HeadlessApplication::HeadlessApplication() : Application("headless") {}

HeadlessApplication::~HeadlessApplication() { finish(); }

std::unique_ptr<Window> HeadlessApplication::createWindow(const Rect& frame) {
  return headless::createWindow(*this, frame);
}

std::unique_ptr<GLView> HeadlessApplication::createGLView(const Rect& frame) { return headless::createGLView(frame); }

std::unique_ptr<GLContext> HeadlessApplication::createGLContext() {
  std::string error;
  std::unique_ptr<GLContext> context = headless::createGLContext(error);
  if (!context) setLastError(error);
  return context;
}

bool HeadlessApplication::waitForEvents(int timeoutMs) {
  // No window events exist here; waiting for work is all there is to do.
  mainQueue()->waitForWork(timeoutMs);
  return false;
}

namespace headless {

namespace {

std::unique_ptr<Application> create() { return std::make_unique<HeadlessApplication>(); }

}  // namespace

const ApplicationBackend applicationBackend = {
    "headless",
    "no window: GL on Mesa through EGL, injected input and lifecycle, an injectable clock",
    &create,
};

}  // namespace headless
}  // namespace platform
