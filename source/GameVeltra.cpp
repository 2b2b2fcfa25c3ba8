// The bridge to the social client.
#include <GameVeltra.h>

#include <GameApp.h>
#include <GameLua.h>

#include <system/Session/VeltraSession.h>

#include <framework/IphoneOSInterface.h>
#include <lang/Debug.h>

#include <exception>
#include <string>

namespace {

bool s_userEnabled = false;   // the player confirmed the splash in this run
bool s_splashShowing = false;
bool s_uiShowing = false;
GameApp* s_app = nullptr;     // borrowed: the game application that last opened or closed the interface

bool s_inDeactivated = false;  // the script's "veltraUiDeactivated" runs
long s_deactivations = 0;      // the delegate's veltraUiDeactivated calls

// Made before the program's entry, never released.
GameVeltraSessionDelegate* const sessionDelegate = new GameVeltraSessionDelegate();

std::string text(const lang::String& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

framework::IphoneOSInterface* osOf(GameApp* app) {
  return app ? dynamic_cast<framework::IphoneOSInterface*>(app->osInterface()) : nullptr;
}

void stopUpdate(GameApp* app) {
  if (framework::IphoneOSInterface* os = osOf(app)) os->stopUpdate();
}

void startUpdate(GameApp* app) {
  if (framework::IphoneOSInterface* os = osOf(app)) os->startUpdate();
}

// The game goes on: frames and sound, and the interface counts as closed.
void resume(GameApp* app) {
  s_uiShowing = false;
  startUpdate(app);
  if (app) app->activateAudio(true);
}

void open(GameApp* app, bool (*activateUI)()) {
  s_uiShowing = true;
  s_app = app;
  stopUpdate(app);
  if (app) app->activateAudio(false);
  bool opened = false;
  try {
    opened = activateUI();
  } catch (...) {
    resume(app);
    throw;
  }
  if (!opened) resume(app);
}

}  // namespace

void GameVeltra::init(const char* appId, const char* appSecret) {
  VeltraSession::initWithAppIDDelegateVersionThemeSecretKey(appId ? appId : "", sessionDelegate, 1.0, "zarnok_002",
                                                            appSecret ? appSecret : "");
  VeltraSession::lockToOrientation(3);
  VeltraSession::activateVeltraSettingValue(3, "YES");
  VeltraSession::activateVeltraSettingValue(1, "YES");
  lang::Debug::printf("Veltra session inited\n");
}

void GameVeltra::activate(GameApp* app) { open(app, &VeltraSession::activateVeltraUI); }

void GameVeltra::activateAtProfile(GameApp* app) { open(app, &VeltraSession::activateVeltraUI); }

void GameVeltra::deactivate(GameApp* app) {
  s_app = app;
  startUpdate(app);
  if (app) app->activateAudio(false);
  const long before = s_deactivations;
  VeltraSession::deactivateVeltraUI();
  // A disabled client tells nobody; the game still hears that its interface is gone.
  if (s_deactivations == before) sessionDelegate->veltraUiDeactivated();
}

void GameVeltra::playerClosed() {
  if (s_uiShowing) VeltraSession::deactivateVeltraUI();
}

void GameVeltra::showSplash() {
  s_splashShowing = true;
  // A disabled client shows nothing and tells nobody: the splash is not showing.
  if (!VeltraSession::displaySplashScreen()) s_splashShowing = false;
}

bool GameVeltra::isSplashShowing() { return s_splashShowing; }

bool GameVeltra::isUIShowing() { return s_uiShowing; }

bool GameVeltra::userEnabledVeltra() { return s_userEnabled; }

void GameVeltra::avoidBackgroundActivity(bool avoid) { VeltraSession::activateVeltraSettingValue(2, avoid ? "YES" : "NO"); }

void GameVeltra::lockToOrientation(gr::Context::OrientationType orientation) {
  VeltraSession::lockToOrientation(orientation == gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT ? 3 : 4);
}

void GameVeltra::postHighscore(const lang::String& board, double value) {
  VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(value, text(board), false);
}

void GameVeltra::unlockAchievement(const lang::String& id, const lang::String& description) {
  VeltraSession::activateVeltraSettingValue(2, "NO");
  VeltraSession::postAchievementWasObtainedWithDescriptionAlwaysPopup(text(id), true, text(description), false);
}

void GameVeltra::forgetApp(GameApp* app) {
  if (s_app && s_app != app) return;
  s_app = nullptr;
  s_uiShowing = false;
  s_splashShowing = false;
  s_userEnabled = false;
}

// ---- The client's calls ------------------------------------------------------------------

void GameVeltraSessionDelegate::veltraUiDeactivated() {
  ++s_deactivations;
  s_uiShowing = false;
  lang::Debug::printf("veltraUiDeactivated\n");
  GameApp* app = s_app;
  // The script's own deactivateVeltraUI does not call it again.
  std::exception_ptr failure;
  if (!s_inDeactivated && app && app->getGameLua()) {
    s_inDeactivated = true;
    try {
      app->getGameLua()->call("veltraUiDeactivated");
    } catch (...) {
      failure = std::current_exception();
    }
    s_inDeactivated = false;
  }
  // Whatever the script did, the game never stays frozen.
  resume(app);
  if (failure) std::rethrow_exception(failure);
}

void GameVeltraSessionDelegate::splashScreenFinishedWithActivateVeltra(bool activate) {
  lang::Debug::printf("Veltra splash finished. Enable veltra = %s\n", activate ? "YES" : "NO");
  s_userEnabled = activate;
  s_splashShowing = false;
}
