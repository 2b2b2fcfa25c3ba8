// The sample game under test: the game driver (the real shell on the headless back end
// with the game's real hooks) launched from a built bundle folder and a documents
// folder, with injected touches in the game's own landscape screen coordinates.
//
//   SampleGame game(bundle, documents);
//   game.frames(10);                  // ten frames of 1/30 s
//   game.tap(130, 100);               // the first level's button
//   game.number("scoreTable.blocks.score");
#ifndef TESTS_SAMPLE_SAMPLETESTSUPPORT_H
#define TESTS_SAMPLE_SAMPLETESTSUPPORT_H

#include "support/PngReader.h"
#include "support/game/GameDriver.h"

#include <framework/Screenshot.h>

#include <string>

namespace sampletest {

/// The sample's bundle folders, as the build made them.
std::string looseBundle();
std::string bundledBundle();

/// One launch of the game, driven by zutest::GameDriver (frames, Lua, the view's
/// touches, screenshots), with touches in the game's landscape screen pixels too.
class SampleGame : public zutest::GameDriver {
 public:
  /// Loads the settings files of the two folders (the documents folder is made when
  /// missing) and launches: the game starts and becomes active. The random source is
  /// seeded, so particles fly the same way every run.
  SampleGame(const std::string& bundle, const std::string& documents);
  /// Ends the application as the platform does (the game saves its settings).
  ~SampleGame();

  /// The finger in the game's landscape screen pixels (480 x 320).
  void touchDown(int x, int y);
  void touchMove(int x, int y);
  void touchUp(int x, int y);
  /// Down, a frame, up, a frame.
  void tap(int x, int y);
  /// Down at the start, moves to the end in steps (a frame after each), up, a frame.
  void drag(int x0, int y0, int x1, int y1, int steps);

 private:
  void touch(int phase, int x, int y);
};

using zutest::readPng;
/// How far two pictures of the same size are apart: the share of pixels whose largest
/// channel difference is above tolerance.
double differingShare(const framework::Screenshot& a, const framework::Screenshot& b, int tolerance);

}  // namespace sampletest

#endif
