#include "GameTestSupport.h"

#include <encrypt.h>

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/FileInputStream.h>
#include <io/Settings.h>
#include <lang/Exception.h>
#include <math/float3.h>
#include <pf/AccelerometerImpl.h>
#include <platform/folders.h>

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

const char* const CONTENT_KEY_HEX = "7a1c9e0b44d2f3a65c8e17b2094fd3e6a1b2c3d4e5f60718293a4b5c6d7e8f90";
const char* const SAVE_KEY_HEX = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdeffedcba9876543210";

Bytes keyBytes(const std::string& hex) {
  Bytes key;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) key.add((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
  return key;
}

Bytes deviceKey(const std::string& id) {
  const Bytes content = keyBytes(CONTENT_KEY_HEX);
  Bytes key;
  key.resize(32, 0);
  for (size_t i = 0; i < id.size() && i < 32; ++i) key[int(i)] = content[int(i)] ^ (unsigned char)id[i];
  return key;
}

std::string toString(const Bytes& bytes) {
  return bytes.size() ? std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size())) : std::string();
}

Bytes toBytes(const std::string& s) {
  Bytes bytes;
  for (char c : s) bytes.add((unsigned char)c);
  return bytes;
}

std::string encrypted(const Bytes& key, const std::string& plain) {
  Bytes out;
  if (!encrypt(key, toBytes(plain), out)) std::abort();
  return toString(out);
}

bool decrypted(const Bytes& key, const std::string& cipher, std::string* plain) {
  Bytes out;
  if (!decrypt(key, toBytes(cipher), out)) return false;
  *plain = toString(out);
  return true;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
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

void DataSet::write(const std::string& folder) const {
  const Bytes key = keyBytes(CONTENT_KEY_HEX);
  for (const auto& file : files) {
    const bool lua = file.first.size() > 4 && file.first.compare(file.first.size() - 4, 4, ".lua") == 0;
    writeFile(folder + "/" + file.first, lua ? encrypted(key, file.second) : file.second);
  }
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

void TestOS::setOrientation(gr::Context::OrientationType orientation) {
  orientations.push_back(int(orientation));
  if (context) context->setOrientation(orientation);
}

void GameTest::SetUp() {
  grtest::ContextTest::SetUp();
  std::filesystem::create_directories(docsDir());
  io::AppDataInputStream::setRootPath(docsDir().c_str());
  io::AppDataOutputStream::setRootPath(docsDir().c_str());
  platform::setDocumentsPath(docsDir());
  io::Settings::instance().setOverride("content_key", CONTENT_KEY_HEX);
  io::Settings::instance().setOverride("save_key", SAVE_KEY_HEX);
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
  io::AppDataInputStream::setRootPath(docsDir().c_str());
  io::AppDataOutputStream::setRootPath(docsDir().c_str());
  platform::setDocumentsPath(docsDir());

  framework::App::Configuration config;
  framework::configure(config, m_os);
  m_os.dataPath = m_dir.path();
  gr::Context* c = &context(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  m_os.context = c;
  m_app = static_cast<GameApp*>(framework::init(&m_os, c));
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
