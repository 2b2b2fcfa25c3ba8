#ifndef FRAMEWORK_LINUX_STATUSBAR_H
#define FRAMEWORK_LINUX_STATUSBAR_H

#include <platform/application.h>

namespace framework {

/// Turns the status bar to a gr::Context::OrientationType: 0 portrait, 1 landscape
/// right, 2 upside down, 3 landscape left. Any other value, or no application, leaves
/// it as it is.
inline void setStatusBarOrientation(int orientation) {
  static const platform::InterfaceOrientation BY_ORIENTATION[] = {
      platform::InterfaceOrientation::Portrait,
      platform::InterfaceOrientation::LandscapeRight,
      platform::InterfaceOrientation::PortraitUpsideDown,
      platform::InterfaceOrientation::LandscapeLeft,
  };
  platform::Application* application = platform::Application::shared();
  if (application && orientation >= 0 && orientation <= 3)
    application->setStatusBarOrientation(BY_ORIENTATION[orientation]);
}

}  // namespace framework

#endif
