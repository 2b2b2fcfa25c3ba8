#include "GameTestSupport.h"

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
  setenv("ALSOFT_DRIVERS", "null", 1);
  return true;
}();

}  // namespace

Bytes deviceKey(const std::string& id) {
  const Bytes content = hexBytes(CONTENT_KEY_HEX);
  Bytes key;
  key.resize(32, 0);
  for (size_t i = 0; i < id.size() && i < 32; ++i) key[int(i)] = content[int(i)] ^ (unsigned char)id[i];
  return key;
}

std::string readFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

bool pendingWriteLeft(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = "." + target.filename().string() + ".new-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

std::string wavFile(int frames) {
  std::string w;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 255);
  };
  auto put16 = [&](unsigned v) {
    w += char(v & 255);
    w += char((v >> 8) & 255);
  };
  const std::uint32_t bytes = std::uint32_t(frames) * 4;
  w += "RIFF";
  put32(36 + bytes);
  w += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(2);
  put32(44100);
  put32(44100 * 4);
  put16(4);
  put16(16);
  w += "data";
  put32(bytes);
  for (std::uint32_t i = 0; i < bytes; ++i) w += char(i % 4 == 1 ? 1 : 0);
  return w;
}

std::string testGameLogic(const std::string& extra) {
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
  pf::AccelerometerImpl::sm_data = math::float3(0, 0, 0);
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0, 0, 0);
}

void GameTest::TearDown() {
  stop();
  io::Settings::instance().clear();
  io::AppDataInputStream::setRootPath("");
  io::AppDataOutputStream::setRootPath("");
  grtest::ContextTest::TearDown();
}

GameApp& GameTest::start(const DataSet& data) {
  data.write(dataDir());
  useDocumentsFolder(docsDir());
  m_app = startGame(m_os, m_dir.path(), &context(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT));
  return *m_app;
}

void GameTest::stop() {
  if (!m_app) return;
  m_app = nullptr;
  framework::App::deleteApp();
}

void GameTest::runScript(const std::string& code) { game().call("runTest", lang::String(code.c_str())); }

std::string GameTest::scriptError(const std::string& code) {
  try {
    runScript(code);
  } catch (const lang::Exception& e) {
    return message(e);
  }
  return "";
}

std::string GameTest::eval(const std::string& expression) {
  runScript("testResult = _G.tostring(" + expression + ")");
  return text(game().getString("testResult"));
}

std::string GameTest::calls() { return eval("_G.table.concat(calls, ' ')"); }

}  // namespace gamecore
