#ifndef FRAMEWORK_OSINTERFACE_H
#define FRAMEWORK_OSINTERFACE_H

#include <gr/Context.h>
#include <lang/String.h>

namespace framework {

/// The services the shell offers the application. The shell owns it; the App borrows
/// it. Main thread only.
class OSInterface {
 public:
  virtual ~OSInterface() {}

  /// Loads shader programs from a path.
  virtual void loadShaders(const lang::String& path, bool flag) = 0;
  /// The base directory of the application's data files.
  virtual lang::String getDefaultDataPath() = 0;
  /// Changes the screen resolution, in pixels.
  virtual void setResolution(int width, int height) = 0;
  /// Turns the screen to the orientation.
  virtual void setOrientation(gr::Context::OrientationType orientation) = 0;
};

}  // namespace framework

#endif
