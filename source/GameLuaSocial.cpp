// GameLua: The scripts' bridge to the social client.
#include <GameLua.h>

#include <GameApp.h>
#include <GameVeltra.h>

#include <lang/Debug.h>

#include <string>

namespace {

// Copies exactly length() characters from data(), so the printf below gets a terminated string
// whatever the source buffer holds past its end.
std::string text(const lang::String& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

}  // namespace

// dynamic_cast yields null when the application is not a GameApp; only the three UI calls take the
// application.
void GameLua::activateVeltraUI() { GameVeltra::activate(dynamic_cast<GameApp*>(m_application)); }

void GameLua::activateVeltraUIAtProfile() { GameVeltra::activateAtProfile(dynamic_cast<GameApp*>(m_application)); }

void GameLua::deactivateVeltraUI() { GameVeltra::deactivate(dynamic_cast<GameApp*>(m_application)); }

void GameLua::showVeltraSplash() { GameVeltra::showSplash(); }

bool GameLua::isVeltraSplashShowing() { return GameVeltra::isSplashShowing(); }

bool GameLua::isVeltraUIShowing() { return GameVeltra::isUIShowing(); }

bool GameLua::userEnabledVeltra() { return GameVeltra::userEnabledVeltra(); }

void GameLua::avoidVeltraBackgroundActivity(bool avoid) { GameVeltra::avoidBackgroundActivity(avoid); }

void GameLua::postHighscore(const lang::String& board, float value) {
  lang::Debug::printf("Posting highscore...\n");
  // The score arrives as a float, so widening it to double restores no precision: 16777217 already
  // reaches here as 16777216.
  GameVeltra::postHighscore(board, double(value));
}

void GameLua::unlockAchievement(const lang::String& id, const lang::String& description) {
  // Both texts go through text() because %s needs terminated C strings.
  lang::Debug::printf("Unlocking achievement %s %s\n", text(id).c_str(), text(description).c_str());
  GameVeltra::unlockAchievement(id, description);
}
