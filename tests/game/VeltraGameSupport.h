// The game with its social client, end to end on the headless back end: the real shell
// (application delegate, GL view, frame loop, overlay) with the game's hooks, a small
// test game (GameTestSupport's minimal data set, with a sound output playing through
// OpenAL Soft's null back end), the local fake service, and a theme archive
// "zarnok_002.veltratheme" in the bundle folder whose pictures are solid colours, so that
// the pixels read back tell the parts apart.
//
// The game is landscape (orientation 1): the client's interface is turned to it. Touches
// and pixels are in the view's own portrait points (320 x 480), where the interface's
// window lies.
//
//   VeltraGameTest: launch() starts the game (zutest::GameDriver drives it); frames(10)
//   runs ten frames (or the interface's frames alone while it holds the game's);
//   run("activateVeltraUI()") runs Lua text in the game's table; find(CLOSE) is where
//   the close button shows.
#ifndef TESTS_GAME_VELTRAGAMESUPPORT_H
#define TESTS_GAME_VELTRAGAMESUPPORT_H

#include "../veltra/VeltraTestFixture.h"
#include "GameTestSupport.h"

#include <GameApp.h>
#include <GameLua.h>

#include <support/game/GameDriver.h>

#include <framework/AppController.h>
#include <platform/headless.h>
#include <ui/Geometry.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gamecore {

// The colours of the test theme's pictures (the screen is RGB565: they are far apart).
const std::uint32_t BAR = 0xFF606060, BACK = 0xFF00FF00, CLOSE = 0xFFFF0000, TAB = 0xFF0000FF, TAB_ON = 0xFFFFFF00,
                    ROW = 0xFF804000, DIALOG = 0xFF000080, YES = 0xFF00C000, NO = 0xFFC000C0, SPLASH = 0xFF008080,
                    OK = 0xFFFFFFFF, POPUP = 0xFFFF8000, PAGE = 0xFF102030, GAME = 0xFF204060;

/// The skins and pictures of the test theme, as files of a theme folder.
std::vector<std::pair<std::string, std::string>> testThemeFiles();
/// Writes the files into folder and packs them into bundle/zarnok_002.veltratheme.
void writeTestTheme(const std::string& folder, const std::string& bundle,
                    const std::vector<std::pair<std::string, std::string>>& files);

/// What the game with its social client needs besides the client fixture's settings:
/// software GL, OpenAL's null driver, the test keys and the game's identity as settings,
/// the bundle folder and the documents folder. forgetVeltraGame undoes it.
void prepareVeltraGame(const std::string& bundle, const std::string& documents, const char* appId, const char* appSecret);
void forgetVeltraGame();

class VeltraGameTest : public zutest::VeltraTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes the data set (minimalGame(extra), with a sound output that plays) and the
  /// theme (unless writeTheme is false), and launches: the game starts and becomes
  /// active.
  void launch(const std::string& extra = "", bool writeTheme = true);
  GameApp& app() { return m_game.app(); }

  /// One frame (the game's, or the interface's alone), both clocks moving on by
  /// seconds first; false when no loop asked for one.
  bool frame(double seconds = zutest::GameDriver::FRAME_SECONDS) { return m_game.frame(seconds); }
  bool frames(int count, double seconds = zutest::GameDriver::FRAME_SECONDS) { return m_game.frames(count, seconds); }
  /// Frames until done() holds, bounded by a deadline on the clock, not by a count of
  /// frames.
  bool framesUntil(const std::function<bool()>& done) { return m_game.framesUntil(done); }
  /// Game frames that ran (the script's update calls).
  int updates();

  /// Runs Lua text in the game's table; tostring of an expression.
  void run(const std::string& code) { m_game.run(code); }
  std::string eval(const std::string& expression) { return m_game.eval(expression); }
  /// Whether the game's sound output plays (a stopped one refuses every clip).
  bool playing();

  /// A finger down and up at a view point, a frame after each.
  void tap(float x, float y) { m_game.tapView(x, y); }
  void tap(const ui::Rect& where) { tap(where.midX(), where.midY()); }
  /// The smallest rectangle of the last frame's pixels of that colour (within the
  /// screen's tolerance); empty when there are none.
  ui::Rect find(std::uint32_t argb);
  /// How many pixels of the last frame have that colour.
  int count(std::uint32_t argb);

  std::string bundleDir() const { return m_folder / "bundle"; }

  zutest::GameDriver m_game;
  AppController& m_controller = m_game.controller();
  platform::HeadlessApplication& m_application = m_game.application();

 private:
  std::vector<std::uint8_t> pixels();
};

}  // namespace gamecore

#endif
