// The game's files and its start-up, on the headless screen: a 200 KB data script read
// whole (file, decryption, run) and compiled alone; a 1000-entry highscore table saved
// (encrypted, written and renamed into place) and read back; and the game application
// from its construction to the end of its first frame over a small data set.
#include <GameApp.h>
#include <GameLua.h>
#include <encrypt.h>

#include "../zu3d/BenchScreen.h"
#include "support/TempFolder.h"

#include <framework/OSInterface.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/Settings.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <platform/folders.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

const char* const CONTENT_KEY = "7a1c9e0b44d2f3a65c8e17b2094fd3e6a1b2c3d4e5f60718293a4b5c6d7e8f90";
const char* const SAVE_KEY = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdeffedcba9876543210";
const int SCRIPT_BYTES = 200 * 1024;

lang::Array<unsigned char> hexKey(const std::string& hex) {
  lang::Array<unsigned char> key;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) key.add((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
  return key;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string encrypted(const std::string& plain) {
  lang::Array<unsigned char> in, out;
  for (char c : plain) in.add((unsigned char)c);
  if (!encrypt(hexKey(CONTENT_KEY), in, out)) std::abort();
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

// A data script of about 200 KB: a table of level entries.
std::string bigScript() {
  std::string text = "world = {}\n";
  for (int i = 0; int(text.size()) < SCRIPT_BYTES - 200; ++i)
    text += "world[\"block" + std::to_string(i) + "\"] = { x = " + std::to_string(i * 3) +
            ", y = 12.5, angle = 0, name = \"wood\", definition = \"WOOD_BLOCK_1\" }\n";
  return text;
}

class BenchOS : public framework::OSInterface {
 public:
  std::string dataPath;
  gr::Context* context = nullptr;
  void loadShaders(const lang::String&, bool) override {}
  lang::String getDefaultDataPath() override { return lang::String(dataPath.c_str()); }
  void setResolution(int, int) override {}
  void setOrientation(gr::Context::OrientationType o) override { context->setOrientation(o); }
};

// The game's folders and keys, a headless screen, and the game started over them.
class Game {
 public:
  Game() : m_screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    io::Settings::instance().setOverride("content_key", CONTENT_KEY);
    io::Settings::instance().setOverride("save_key", SAVE_KEY);
    const std::string data = m_dir.path() + "/data_iphone/";
    const std::map<std::string, std::string> files = {
        {"scripts/starLimits.lua", "level1 = {10, 20, 30}\n"},
        {"scripts/iphone/leaderboards.lua", "main = \"board.main\"\n"},
        {"scripts/iphone/achievements.lua", "achievementIds = {\"first\", \"second\"}\n"},
        {"scripts/blocks.lua", "wood = {strength = 5}\n"},
        {"scripts/particles.lua", "particles = {}\n"},
        {"scripts/big.lua", bigScript()},
        {"scripts/gamelogic.lua",
         "zoomLevel = 1\nfunction updateValues() end\n"
         "function createStartUpAssets() _G.res.createAudioOutput(2, 16, 44100) end\n"
         "function update() end\nfunction gamePaused() end\nfunction gameResumed() end\n"
         "function runBench(code) local f = _G.loadstring(code) _G.setfenv(f, this) f() end\n"},
    };
    for (const auto& f : files) writeFile(data + f.first, encrypted(f.second));
    m_os.dataPath = m_dir.path();
    m_os.context = m_screen.context;
  }
  ~Game() {
    stop();
    io::Settings::instance().clear();
  }

  GameApp* start() {
    const std::string docs = m_dir.path() + "/docs";
    std::filesystem::create_directories(docs);
    io::AppDataInputStream::setRootPath(docs.c_str());
    io::AppDataOutputStream::setRootPath(docs.c_str());
    platform::setDocumentsPath(docs);
    framework::App::Configuration config;
    framework::configure(config, m_os);
    m_app = static_cast<GameApp*>(framework::init(&m_os, m_screen.context));
    return m_app;
  }
  void stop() {
    if (m_app) framework::App::deleteApp();
    m_app = nullptr;
  }
  gr::Context* context() { return m_screen.context; }

 private:
  zutest::TempFolder m_dir;
  benchscreen::Screen m_screen;
  BenchOS m_os;
  GameApp* m_app = nullptr;
};

void LoadDataScript200KB(benchmark::State& state) {
  Game game;
  GameLua* lua = game.start()->getGameLua();
  for (auto _ : state) lua->loadLuaFile("scripts/big.lua", "bigTable");
  state.SetBytesProcessed(state.iterations() * SCRIPT_BYTES);
}
BENCHMARK(LoadDataScript200KB)->Unit(benchmark::kMillisecond);

// The compile and run alone, from plain text in memory, into a fresh table.
void CompileDataScript200KB(benchmark::State& state) {
  const std::string text = bigScript();
  lua::LuaState lua;
  for (auto _ : state) {
    lua::LuaTable table(&lua);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    table.read(&in);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(CompileDataScript200KB)->Unit(benchmark::kMillisecond);

const char* const FILL_HIGHSCORES =
    "for i = 1, 1000 do highscores['level' .. i] = {score = i * 100, stars = i % 4, name = 'Player' .. i} end";

void SaveHighscores1000(benchmark::State& state) {
  Game game;
  GameLua* lua = game.start()->getGameLua();
  lua->call("runBench", lang::String(FILL_HIGHSCORES));
  for (auto _ : state) lua->saveLuaFile("highscores.lua", "highscores", true);
}
BENCHMARK(SaveHighscores1000)->Unit(benchmark::kMicrosecond);

void LoadHighscores1000(benchmark::State& state) {
  Game game;
  GameLua* lua = game.start()->getGameLua();
  lua->call("runBench", lang::String(FILL_HIGHSCORES));
  lua->saveLuaFile("highscores.lua", "highscores", true);
  for (auto _ : state) benchmark::DoNotOptimize(lua->loadPersistentFile("highscores.lua"));
}
BENCHMARK(LoadHighscores1000)->Unit(benchmark::kMicrosecond);

void StartUpToFirstFrame(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    GameApp* app = game.start();
    app->activate(true);
    app->update(0.f, game.context(), 3);
    state.PauseTiming();
    game.stop();
    state.ResumeTiming();
  }
}
BENCHMARK(StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
