// How the social client calls the game back. Every operation is optional: the default
// does nothing. Calls come on the main thread.
#ifndef VELTRA_SYSTEM_SESSION_VELTRASESSIONDELEGATE_H
#define VELTRA_SYSTEM_SESSION_VELTRASESSIONDELEGATE_H

#include <string>

class VeltraSessionDelegate {
 public:
  virtual ~VeltraSessionDelegate() = default;
  /// The client's interface has closed.
  virtual void veltraUiDeactivated() {}
  /// The splash screen closed; activate tells whether the player chose to enable the
  /// service.
  virtual void splashScreenFinishedWithActivateVeltra(bool activate) {}
  /// The player confirmed a challenge with this game configuration.
  virtual void challengeStartedWithGameConfig(const std::string& gameConfig) {}
  /// Never sent.
  virtual void veltraiPadPopoversActivated(bool activated) {}
};

#endif
