// The game core's fixtures: files of the tests, the test script and the smallest data
// set, and a test that starts the game on the headless screen (over GameSetup's keys,
// data folder and OS interface).
//
//   GameTest: start(minimalGame()) builds a GameApp over a data folder in a temporary
//   folder; runScript("x = 1") runs Lua text in the game's table through the test
//   script's own runTest function.
#ifndef TESTS_GAME_GAMETESTSUPPORT_H
#define TESTS_GAME_GAMETESTSUPPORT_H

#include "GameSetup.h"

#include "zu3d/gr/GrTestSupport.h"

#include "support/Messages.h"
#include "support/TempFolder.h"

#include <GameApp.h>
#include <GameLua.h>

#include <string>

namespace gamecore {

using zutest::exists;
using zutest::message;
using zutest::readFile;
using zutest::text;

/// Whether a write of path that was cut short left its new file behind under a
/// pending name in path's folder.
bool pendingWriteLeft(const std::string& path);
/// A stereo 16-bit 44100 Hz wave file of frames quiet frames.
std::string wavFile(int frames);

/// The main script of the tests: it records its callbacks in the table "calls" and
/// defines runTest(code), which runs code in the game's table.
std::string testGameLogic(const std::string& extra = "");
/// The smallest data set the game starts with: star limits, leaderboards, achievements,
/// blocks, particles, one level and the main script (testGameLogic(extra)).
DataSet minimalGame(const std::string& extra = "");

/// A test with the headless screen, the keys as settings, and the documents folder
/// "docs" of a temporary folder; the data folder is "data_iphone" beside it.
class GameTest : public grtest::ContextTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes the data set and starts the game in landscape (orientation 1).
  GameApp& start(const DataSet& data);
  /// Ends the game as the shell does (its settings are saved).
  void stop();

  GameApp& app() { return *m_app; }
  GameLua& game() { return *m_app->getGameLua(); }
  /// Runs Lua text with the game's table as its environment (through the script's
  /// runTest); errors come out as exceptions.
  void runScript(const std::string& code);
  /// The message of the lang::Exception that runScript(code) throws; "" for none.
  std::string scriptError(const std::string& code);
  /// tostring of a Lua expression evaluated in the game's table.
  std::string eval(const std::string& expression);
  /// The calls the test script recorded, joined with spaces.
  std::string calls();

  std::string dataDir() const { return m_dir.path() + "/data_iphone"; }
  std::string docsDir() const { return m_dir.path() + "/docs"; }

  zutest::TempFolder m_dir;
  TestOS m_os;

 private:
  GameApp* m_app = nullptr;
};

}  // namespace gamecore

#endif
