#ifndef FRAMEWORK_IPHONEOSINTERFACE_H
#define FRAMEWORK_IPHONEOSINTERFACE_H

#include <framework/OSInterface.h>
#include <lang/String.h>

class AppController;

namespace framework {

/// The OS interface the shell hands the game: the bundle folder as the default data
/// path, turning the screen, and stopping and restarting the frame loop. Owned by the
/// application delegate. Main thread only.
class IphoneOSInterface : public OSInterface {
 public:
  /// controller is borrowed: the delegate that owns this interface.
  explicit IphoneOSInterface(AppController* controller);

  /// Does nothing.
  void loadShaders(const lang::String& path, bool flag) override;
  /// A copy of m_defaultDataPath.
  lang::String getDefaultDataPath() override;
  /// Does nothing.
  void setResolution(int width, int height) override;
  /// Turns the screen: nothing when the rendering context has the orientation already;
  /// otherwise the status bar (and on the desktop the window) turns, then the
  /// context, then the App hears orientationChanged.
  void setOrientation(gr::Context::OrientationType orientation) override;

  /// Stops the frame loop (the game's full-screen interfaces do this): the App's frames
  /// are held, and its overlay, when it has one, runs its frames alone
  /// (AppController::holdUpdate).
  void stopUpdate();
  /// Restarts the frame loop when it is stopped, ending a hold.
  void startUpdate();

  AppController* m_controller;    // borrowed back pointer
  lang::String m_defaultDataPath;  // the bundle folder; "" until launch sets it
};

}  // namespace framework

#endif
