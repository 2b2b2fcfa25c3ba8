/*
 * Implements the game fixtures: small test files, the test main script and the smallest data set,
 * and GameTest's life cycle. SetUp makes the documents folder, gives the keys and zeroes the
 * accelerometer; start writes the data and starts the game; TearDown stops it and clears the
 * settings and root paths so the next test sees none of them. The script helpers all go through
 * the main script's runTest; eval stores a tostring result in testResult and reads it back.
 */
#include "GameTestSupport.h"

#include "support/SoundWriters.h"
#include "support/StageKill.h"

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/FileInputStream.h>
#include <io/Settings.h>
#include <lang/Exception.h>
#include <math/float3.h>
#include <pf/AccelerometerImpl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace gamecore {

namespace {

// Every test process plays its sound on OpenAL Soft's null backend.
const bool s_nullAudio = [] {
  // This runs during static initialisation, before any test opens audio, and the third argument 1
  // overwrites a value already in the environment.
  setenv("ALSOFT_DRIVERS", "null", 1);
  return true;
}();

}  // namespace

bool pendingWriteLeft(const std::string& path) {
  const std::filesystem::path target(path);
  // Looks in path's folder for pending files named after path's file name; any match means a
  // cut-short write left one.
  return !zutest::pendingFiles(target.parent_path().string(), target.filename().string()).empty();
}

std::string wavFile(int frames) {
  // 4 bytes per frame, for 2 channels of 16 bits: 100 frames give 400 zero bytes of samples.
  const zutest::Bytes file = zutest::wavFile(2, 44100, 16, zutest::Bytes(std::size_t(frames) * 4, 0));
  return std::string(file.begin(), file.end());
}

std::string testGameLogic(const std::string& extra) {
  // runTest compiles code with loadstring, fails through assert on a syntax error, and runs it
  // with this as its environment. extra is appended after these definitions, so it can redefine
  // them or define the startUpAssets and onUpdate hooks they call.
  return R"(
calls = {}
local function log(name) calls[#calls + 1] = name end
log("main")
seenWidth = screenWidth
dataBeforeMain = _G.type(starTable) == "table" and _G.type(leaderboards) == "table" and achievementsLoaded == true
  and _G.type(highscores) == "table" and _G.type(settings) == "table"
zoomLevel = 1
function updateValues() log("updateValues") end
function createStartUpAssets() log("createStartUpAssets") if startUpAssets then startUpAssets() end end
function update(dt, dt2) log("update") if onUpdate then onUpdate(dt, dt2) end end
function gamePaused() log("gamePaused") end
function gameResumed() log("gameResumed") end
function runTest(code)
  local chunk = _G.assert(_G.loadstring(code, "test"))
  _G.setfenv(chunk, this)
  chunk()
end
)" + extra;
}

DataSet minimalGame(const std::string& extra) {
  DataSet data;
  data.files["scripts/starLimits.lua"] = "level1 = {10, 20, 30}\n";
  data.files["scripts/iphone/leaderboards.lua"] = "main = \"board.main\"\n";
  data.files["scripts/iphone/achievements.lua"] = "achievementsLoaded = true\nachievementIds = {\"first\"}\n";
  data.files["scripts/blocks.lua"] = "wood = {strength = 5}\n";
  data.files["scripts/particles.lua"] = "particles = {}\n";
  data.files["levels/Level1.lua"] = "filename = \"Level1.lua\"\nstars = 3\n";
  data.files["scripts/gamelogic.lua"] = testGameLogic(extra);
  return data;
}

void GameTest::SetUp() {
  grtest::ContextTest::SetUp();
  useDocumentsFolder(docsDir());
  useTestKeys();
  // The accelerometer's values are static, so they are reset for each test.
  pf::AccelerometerImpl::sm_data = math::float3(0, 0, 0);
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0, 0, 0);
}

void GameTest::TearDown() {
  // The game is stopped first, so its saving on deletion still sees the settings and root paths
  // cleared below.
  stop();
  io::Settings::instance().clear();
  io::AppDataInputStream::setRootPath("");
  io::AppDataOutputStream::setRootPath("");
  grtest::ContextTest::TearDown();
}

GameApp& GameTest::start(const DataSet& data) {
  data.write(dataDir());
  // Repeated after SetUp, so a start after the test changed or removed the folder still finds it
  // made and the streams rooted there.
  useDocumentsFolder(docsDir());
  m_app = startGame(m_os, m_dir.path(), &context(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT));
  return *m_app;
}

void GameTest::stop() {
  if (!m_app) return;
  // m_app is cleared before deleteApp, so a second stop returns at once.
  m_app = nullptr;
  framework::App::deleteApp();
}

void GameTest::runScript(const std::string& code) { game().call("runTest", lang::String(code.c_str())); }

std::string GameTest::scriptError(const std::string& code) {
  try {
    runScript(code);
  } catch (const lang::Exception& e) {
    // Only lang::Exception is turned into a message; other exceptions pass through.
    return message(e);
  }
  return "";
}

std::string GameTest::eval(const std::string& expression) {
  // The expression is pasted inside tostring's parentheses, so it must be one Lua expression; the
  // result is always a string, "nil" for nil.
  runScript("testResult = _G.tostring(" + expression + ")");
  return text(game().getString("testResult"));
}

// For example "main updateValues update" after one frame.
std::string GameTest::calls() { return eval("_G.table.concat(calls, ' ')"); }

}  // namespace gamecore
