// A whole game driven frame by frame, as the player's device would run it: the real
// shell (application delegate, GL view, frame loop, the social client's overlay) with
// the game's hooks on the headless application, whose clock the driver moves. Touches
// go in the view's own portrait points (320 x 480); Lua text runs in the game's table.
// Only one runs at a time (one application per process).
//
//   zutest::GameDriver driver;      // after the settings, bundle and documents folders
//   driver.launch();                // the game starts and becomes active
//   driver.frames(10);              // ten frames of 1/30 s
//   driver.tapView(160, 240);
//   driver.eval("score");
#ifndef TESTS_SUPPORT_GAME_GAMEDRIVER_H
#define TESTS_SUPPORT_GAME_GAMEDRIVER_H

#include <GameApp.h>
#include <GameLua.h>

#include <framework/AppController.h>
#include <framework/Screenshot.h>
#include <platform/headless.h>

#include <functional>
#include <string>

namespace lua {
class LuaState;
}

namespace zutest {

class GameDriver {
 public:
  /// The time a frame moves the clock on by default.
  static constexpr double FRAME_SECONDS = 1.0 / 30.0;

  GameDriver() = default;
  /// Finishes the application, when it was launched and is not finished yet.
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  /// Launches over the settings and the bundle and documents folders already set: the
  /// game starts and becomes active.
  void launch();
  /// Ends the application as the platform does (the game saves its settings).
  void finish();
  /// Called with each frame's seconds before the clock moves (a test's own clock
  /// follows the application's that way).
  void setBeforeFrame(std::function<void(double)> beforeFrame) { m_beforeFrame = std::move(beforeFrame); }

  /// Whether a loop runs (the game's, or the social client's interface's while it holds
  /// the game's) and the game has not asked to quit.
  bool running() const;
  bool loopRunning() const { return m_controller.isUpdating(); }
  bool interfaceRunning() const { return m_controller.isRunningOverlay(); }
  bool quitRequested() const { return m_application.terminationRequested(); }
  /// One frame, the clock moving seconds first; false when none runs (see running) or
  /// none came.
  bool frame(double seconds = FRAME_SECONDS);
  /// count frames; false when one of them does not run, or the loop stopped after them.
  bool frames(int count, double seconds = FRAME_SECONDS);
  /// Frames until a condition of the test's holds (a page the client fetches, a record
  /// it posts), bounded by a deadline on the clock (zutest::framesUntil).
  bool framesUntil(const std::function<bool()>& done);
  /// Frames until the Lua expression is true, at most limit of them (the game's own
  /// time: no network in it); returns whether it became true.
  bool framesUntil(const std::string& condition, int limit, double seconds = FRAME_SECONDS);
  /// The headless clock, in seconds.
  double clock() const { return double(m_application.currentTimeMicros()) / 1e6; }

  /// A finger down and up at a point of the view, a frame after each.
  void tapView(float x, float y);

  /// Runs Lua text in the game's table; errors come out as exceptions.
  void run(const std::string& code);
  /// tostring of a Lua expression evaluated in the game's table.
  std::string eval(const std::string& expression);
  /// The same read as a number; throws std::runtime_error when it is not one.
  double number(const std::string& expression);

  /// The last frame as the player sees it.
  framework::Screenshot screenshot();

  AppController& controller() { return m_controller; }
  platform::HeadlessApplication& application() { return m_application; }
  GameApp& app() { return *static_cast<GameApp*>(m_controller.app()); }
  GameLua& game() { return *app().getGameLua(); }

 private:
  int grabState(lua::LuaState* state);

  AppController m_controller;                   // outlives the application
  platform::HeadlessApplication m_application;  // its end tears the controller down
  lua::LuaState* m_state = nullptr;             // the game's interpreter; borrowed
  std::function<void(double)> m_beforeFrame;
  bool m_launched = false;
};

}  // namespace zutest

#endif
