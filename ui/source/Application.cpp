/*
 * Gives the process-wide Application and releaseLater, which holds an object until a later turn of
 * the main run loop drops the reference.
 */
#include <ui/Application.h>

#include <platform/runloop.h>

namespace ui {

Application& Application::shared() {
  static Application* application = new Application;
  return *application;
}

void releaseLater(const lang::Ptr<lang::Object>& object) {
  if (!object) return;
  lang::Ptr<lang::Object> held = object;
  platform::RunLoop::main().performLater([held]() mutable { held = nullptr; });
}

}  // namespace ui
