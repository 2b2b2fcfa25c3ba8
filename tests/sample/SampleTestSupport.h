// The sample game under test: the real shell (application delegate, GL view, frame
// loop) on the headless back end with the game's real hooks, launched from a built
// bundle folder and a documents folder, driven frame by frame with the headless clock
// and with injected touches in the game's own landscape screen coordinates.
//
//   SampleGame game(bundle, documents);
//   game.frames(10);                  // ten frames of 1/30 s
//   game.tap(130, 100);               // the first level's button
//   game.number("scoreTable.blocks.score");
#ifndef TESTS_SAMPLE_SAMPLETESTSUPPORT_H
#define TESTS_SAMPLE_SAMPLETESTSUPPORT_H

#include <GameApp.h>
#include <GameLua.h>

#include <framework/AppController.h>
#include <framework/Screenshot.h>
#include <platform/headless.h>

#include "support/PngReader.h"

#include <functional>
#include <string>

namespace sampletest {

/// The sample's bundle folders, as the build made them.
std::string looseBundle();
std::string bundledBundle();

/// One launch of the game. Only one exists at a time (one application per process).
class SampleGame {
 public:
  /// Loads the settings files of the two folders (the documents folder is made when
  /// missing) and launches: the game starts and becomes active. The random source is
  /// seeded, so particles fly the same way every run.
  SampleGame(const std::string& bundle, const std::string& documents);
  /// Ends the application as the platform does (the game saves its settings).
  ~SampleGame();
  SampleGame(const SampleGame&) = delete;
  SampleGame& operator=(const SampleGame&) = delete;

  /// Runs count frames, the clock moving seconds before each (the game's frames, or
  /// the social client's interface's while it holds the game's); false when no loop
  /// runs (a frame's exception stopped it) or the game asked to quit.
  bool frames(int count, double seconds = 1.0 / 30.0);
  /// Runs frames until the Lua expression is true, at most limit of them; returns
  /// whether it became true.
  bool framesUntil(const std::string& condition, int limit, double seconds = 1.0 / 30.0);
  /// The same for a condition of the test's; between frames it waits a moment while a
  /// network transfer is under way.
  bool framesUntil(const std::function<bool()>& done, int limit, double seconds = 1.0 / 30.0);
  /// The headless clock, in seconds.
  double clock() const { return double(m_application.currentTimeMicros()) / 1e6; }

  /// The finger in the game's landscape screen pixels (480 x 320).
  void touchDown(int x, int y);
  void touchMove(int x, int y);
  void touchUp(int x, int y);
  /// Down, a frame, up, a frame.
  void tap(int x, int y);
  /// The same at a point of the view's own portrait points (320 x 480), where the social
  /// client's window lies.
  void tapView(float x, float y);
  /// Down at the start, moves to the end in steps (a frame after each), up, a frame.
  void drag(int x0, int y0, int x1, int y1, int steps);

  /// Runs Lua text in the game's table.
  void run(const std::string& code);
  /// tostring of a Lua expression evaluated in the game's table.
  std::string eval(const std::string& expression);
  double number(const std::string& expression);

  /// The last frame as the player sees it.
  framework::Screenshot screenshot();
  bool loopRunning() const { return m_controller.isUpdating(); }
  bool interfaceRunning() const { return m_controller.isRunningOverlay(); }
  bool quitRequested() const { return m_application.terminationRequested(); }
  GameApp& app();
  GameLua& game() { return *app().getGameLua(); }

 private:
  int grabState(lua::LuaState* state);
  void touch(int phase, int x, int y);

  AppController m_controller;                   // outlives the application
  platform::HeadlessApplication m_application;  // its end tears the controller down
  lua::LuaState* m_state = nullptr;             // the game's interpreter; borrowed
  bool m_down = false;
};

using zutest::readPng;
/// How far two pictures of the same size are apart: the share of pixels whose largest
/// channel difference is above tolerance.
double differingShare(const framework::Screenshot& a, const framework::Screenshot& b, int tolerance);

}  // namespace sampletest

#endif
