// The game's files and its start-up, on the headless screen: a 200 KB data script read
// whole (file, decryption, run) and compiled alone; a 1000-entry highscore table saved
// (encrypted, written and renamed into place) and read back; and the game application
// from its construction to the end of its first frame over a small data set.
#include <GameApp.h>
#include <GameLua.h>

#include "../zu3d/BenchScreen.h"
#include "game/GameSetup.h"
#include "support/TempFolder.h"

#include <framework/App.h>
#include <io/ByteArrayInputStream.h>
#include <io/Settings.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int SCRIPT_BYTES = 200 * 1024;

// A data script of about 200 KB: a table of level entries.
std::string bigScript() {
  std::string text = "world = {}\n";
  for (int i = 0; int(text.size()) < SCRIPT_BYTES - 200; ++i)
    text += "world[\"block" + std::to_string(i) + "\"] = { x = " + std::to_string(i * 3) +
            ", y = 12.5, angle = 0, name = \"wood\", definition = \"WOOD_BLOCK_1\" }\n";
  return text;
}

// The game's folders and keys, a headless screen, and the game started over them.
class Game {
 public:
  Game() : m_screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    gamecore::useTestKeys();
    const gamecore::DataSet scripts{{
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
    }};
    scripts.write(m_dir.path() + "/data_iphone");
  }
  ~Game() {
    stop();
    io::Settings::instance().clear();
  }

  GameApp* start() {
    gamecore::useDocumentsFolder(m_dir.path() + "/docs");
    m_app = gamecore::startGame(m_os, m_dir.path(), m_screen.context);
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
  gamecore::TestOS m_os;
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
