// The game's bridge to the social client: the facade VeltraSession's class methods
// behind the few calls the game makes, three flags for the scripts, and the delegate
// through which the client calls the game back.
//
// Opening the client's interface pauses the game: the frame loop is held (the shell
// draws the interface alone meanwhile) and the sound is off until the interface closes.
// Opening is all or nothing: when the interface cannot open (the client disabled, no
// window, a theme the player could not leave it by, an exception), the frames and the
// sound run again at once and the flag stays clear.
//
// Main thread only.
#ifndef GAMEVELTRA_H
#define GAMEVELTRA_H

#include <system/Session/VeltraSessionDelegate.h>

#include <gr/Context.h>
#include <lang/String.h>

class GameApp;

namespace GameVeltra {

/// Starts the client with the edition's application identifier (decimal digits) and
/// secret (30 lower-case letters and digits): theme "zarnok_002", version 1.0, the
/// interface locked to landscape, settings 3 and 1 "YES". The texts are not kept here.
void init(const char* appId, const char* appSecret);

/// Opens the client's interface over the paused game (see above).
void activate(GameApp* app);
/// The same (the interface opens on its profile tab either way).
void activateAtProfile(GameApp* app);
/// Closes the interface; the script's "veltraUiDeactivated" runs and the frames and
/// sound run again, also when no interface was open or the client is disabled.
void deactivate(GameApp* app);

/// The player leaves the interface (the desktop's Escape): it closes as by its close
/// button. Nothing while none is open.
void playerClosed();

/// The client's splash over the running game.
void showSplash();
bool isSplashShowing();
bool isUIShowing();
/// Whether the player confirmed the splash in this run.
bool userEnabledVeltra();

/// Setting 2: "YES" pauses the client's clock and posts, "NO" lets them go on.
void avoidBackgroundActivity(bool avoid);
/// The client's interface follows the game's screen: 3 for the game's orientation 1
/// (landscape, home button at the right), 4 for any other.
void lockToOrientation(gr::Context::OrientationType orientation);
/// A higher-is-better value for the board.
void postHighscore(const lang::String& board, double value);
/// The achievement as obtained, with its popup's description; posting goes on first.
void unlockAchievement(const lang::String& id, const lang::String& description);

/// The game application goes: the bridge lets go of it and its flags start again.
void forgetApp(GameApp* app);

}  // namespace GameVeltra

/// How the client calls the game back; the process has one (GameVeltra's), never
/// released.
class GameVeltraSessionDelegate : public VeltraSessionDelegate {
 public:
  /// The interface closed: the flag clears, the script's "veltraUiDeactivated" runs
  /// (not again from inside itself), then the frames and the sound run again, also
  /// when the script's call failed (its exception then goes on to the caller).
  void veltraUiDeactivated() override;
  /// The splash closed: whether the player chose to enable the service.
  void splashScreenFinishedWithActivateVeltra(bool activate) override;
};

#endif
