// A physics scene's whole frame, as the shell runs it, on the headless screen:
// GameApp::update (the clear; GameLua's frame with its fixed steps of 1/30 s, the state
// it publishes and the script's update, which looks at every object's table as a game's
// rules do and draws the ground and every body's sprite) and the present, through
// glFinish. The scenes are the settling pile and the collapsing towers of Scenes.h with
// 0 to 1000 boxes; frames are 1/60 s apart, so every other frame steps the world.
//
//   BM_SceneFrame: one frame; the counters give its parts per frame in microseconds of
//     wall time (physics_us: the steps and the particles; publication_us: screen,
//     touches, poses and object states; script_us: the script's own work; draw_us:
//     drawGameNative and the ground, batching and GL submission; present_us: closing
//     the scene, presenting and glFinish; other_us: the rest, the clear among it) and
//     the heap traffic per frame:
//     heap_bytes and heap_allocs by the program itself (the engine, Box2D and the C and
//     C++ runtimes they call), lua_heap_bytes and lua_heap_allocs by the Lua interpreter
//     (one fresh "touches" table a frame, as the frame publishes them, and whatever
//     garbage the script makes), lib_heap_bytes and lib_heap_allocs by the shared
//     libraries (Mesa, OpenAL). In a build with AddressSanitizer or ThreadSanitizer the
//     heap counters read -1. The program runs with the game's heap policy
//     (platform::useFrameHeapPolicy).
//
// A play of a scene lasts 10 s (600 frames): long enough for the pile to settle and
// the towers to fall, and for resting bodies to fall asleep. Each scene is played once
// untimed first, then built anew every play outside the timing: the timed frames are
// the scene's second and third plays, in which every store that only grows (Box2D's
// pools, the batcher's arrays, Lua's tables) has its size already, so what the heap
// counters show is what a steady frame takes and gives back. The counters are means
// over the timed frames. bench/love/compare-physics runs the same scenes in the love
// package.
#include "../support/FrameClock.h"
#include "../support/HeapCounter.h"
#include "../zu3d/BenchScreen.h"
#include "Scenes.h"
#include "game/GameSetup.h"
#include "support/TempFolder.h"
#include "support/ToolkitWriters.h"

#include <GameApp.h>
#include <GameLua.h>

#include <framework/App.h>
#include <io/Settings.h>
#include <platform/gl.h>
#include <platform/heap.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The game's program sets this policy at its start (zu3d/main); the whole of this
// benchmark program runs with it, whatever order its benchmarks run in.
[[maybe_unused]] const bool HEAP_POLICY = (platform::useFrameHeapPolicy(), true);

using benchscenes::Box;
using benchscenes::Scene;

const float FRAME = 1.f / 60.f;
const int RUN_FRAMES = 600;  // 10 s of the game

// The main script: the tables the world needs; an update that counts the frozen
// objects (as a game's rules look at every object) and draws the ground and the world.
const char* const GAME_LOGIC = R"(
zoomLevel = 1
objects.world = {}
objects.joints = {}
scoreTable = {blocks = {score = 0}}
groundTop = 320
frozenCount = 0
function updateValues() end
function createStartUpAssets() _G.res.createSpriteSheet('images/scene.sheet') end
function gamePaused() end
function gameResumed() end
function blockCollision() end
function birdCollision() end
function update(dt)
  local frozen = 0
  for name, o in _G.pairs(objects.world) do
    if o.frozen then frozen = frozen + 1 end
  end
  frozenCount = frozen
  benchDrawBegins()
  drawRect(0.35, 0.25, 0.15, 1, 0, groundTop, 480, 320, false)
  drawGameNative()
  benchDrawEnds()
end
)";

// The game started over a data folder of its own on a landscape screen, as the shell
// starts it.
class SceneGame {
 public:
  SceneGame() : m_screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const gamecore::DataSet scripts{{
        {"scripts/starLimits.lua", "level1 = {10, 20, 30}\n"},
        {"scripts/iphone/leaderboards.lua", "main = \"board.main\"\n"},
        {"scripts/iphone/achievements.lua", "achievementIds = {}\n"},
        {"scripts/blocks.lua", "damageFactors = {}\n"},
        {"scripts/particles.lua", "particles = {}\n"},
        {"levels/Scene.lua", "filename = \"Scene.lua\"\n"},
        {"scripts/gamelogic.lua", GAME_LOGIC},
    }};
    const std::string data = m_dir.path() + "/data_iphone";
    scripts.write(data);
    // A box's sprite: 20 by 20 pixels (a world unit) turned about its centre, with a
    // border of half-transparent pixels, so that boxes blend as a game's art does.
    std::filesystem::create_directories(data + "/images");
    zutest::ImageFile image = zutest::solidImage(32, 32, 0xFFB07840);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (x == 0 || y == 0 || x == 19 || y == 19) image.argb[size_t(y * 32 + x)] = 0x80402010;
      }
    }
    zutest::writeSheet(data + "/images/scene.sheet", {"scene.png", {{"box", 0, 0, 20, 20, 10, 10}}}, image);
    gamecore::useTestKeys();
    gamecore::useDocumentsFolder(m_dir.path() + "/docs");
    m_app = gamecore::startGame(m_os, m_dir.path(), m_screen.context);
    GameLua& game = *m_app->getGameLua();
    game.registerLuaMethod("benchDrawBegins", &m_clock, &frameclock::FrameClock::drawBegins);
    game.registerLuaMethod("benchDrawEnds", &m_clock, &frameclock::FrameClock::drawEnds);
    game.setFrameObserver(&m_clock);
  }
  ~SceneGame() {
    m_app->getGameLua()->setFrameObserver(nullptr);
    framework::App::deleteApp();
    io::Settings::instance().clear();
  }

  /// Empties the world and builds the boxes, the camera showing them all.
  void build(const std::vector<Box>& boxes) {
    GameLua& game = *m_app->getGameLua();
    game.loadLevel("levels/Scene");
    game.setLevelLimits(-1000.f, 0.f, 1000.f, 0.f);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      const std::string name = i == 0 ? "ground" : "box" + std::to_string(i);
      game.createBox(lang::String(name.c_str()), lang::String(i == 0 ? "" : "box"), b.x, b.y, b.width, b.height,
                     b.density, 0.6f, 0.f, true, false);
    }
    // The camera: the boxes' extent with a unit around it, and the ground's top, scaled
    // to fill the 480 by 320 screen and centred.
    float minX = -1.f, maxX = 1.f, minY = 9.f;
    for (size_t i = 1; i < boxes.size(); ++i) {
      minX = std::min(minX, boxes[i].x - 1.f);
      maxX = std::max(maxX, boxes[i].x + 1.f);
      minY = std::min(minY, boxes[i].y - 1.f);
    }
    const float maxY = 11.f;
    const float scale = std::min(480.f / ((maxX - minX) * 20.f), 320.f / ((maxY - minY) * 20.f));
    const float left = (minX + maxX) * 10.f - 240.f / scale;
    const float top = (minY + maxY) * 10.f - 160.f / scale;
    game.setTopLeft(left, top);
    game.setWorldScale(scale);
    game.setNumber("groundTop", (200.f - top) * scale);
    m_frames = 0;
  }

  /// One frame as the shell runs it, through glFinish.
  void frame() {
    m_clock.begin();
    m_app->update(FRAME, m_screen.context, 3);
    platform::gl.glFinish();
    m_clock.switchTo(frameclock::OTHER);
    ++m_frames;
  }
  int frames() const { return m_frames; }
  /// The last frame's parts.
  const frameclock::FrameClock& clock() const { return m_clock; }

 private:
  benchscreen::Screen m_screen;
  zutest::TempFolder m_dir;
  gamecore::TestOS m_os;
  GameApp* m_app = nullptr;
  // Wall time only: the parts are reported in wall time, and reading the process CPU
  // clock at every switch would add its own cost to every frame timed.
  frameclock::FrameClock m_clock{frameclock::FrameClock::WALL};
  int m_frames = 0;  // since the last build
};

void BM_SceneFrame(benchmark::State& state) {
  const std::vector<Box> boxes = benchscenes::sceneBoxes(Scene(state.range(0)), int(state.range(1)));
  SceneGame game;
  game.build(boxes);
  while (game.frames() < RUN_FRAMES) game.frame();
  game.build(boxes);

  double parts[frameclock::PART_COUNT] = {};
  heapcount::Totals heap;
  for (auto _ : state) {
    if (game.frames() == RUN_FRAMES) {
      state.PauseTiming();
      game.build(boxes);
      state.ResumeTiming();
    }
    const heapcount::Totals before = heapcount::totals();
    game.frame();
    const heapcount::Totals d = heapcount::since(before, heapcount::totals());
    for (int p = 0; p < frameclock::PART_COUNT; ++p) parts[p] += game.clock().wall(p);
    heap.programCalls += d.programCalls;
    heap.programBytes += d.programBytes;
    heap.luaCalls += d.luaCalls;
    heap.luaBytes += d.luaBytes;
    heap.libraryCalls += d.libraryCalls;
    heap.libraryBytes += d.libraryBytes;
  }
  for (int p = 0; p < frameclock::PART_COUNT; ++p) {
    state.counters[std::string(frameclock::PART_NAMES[p]) + "_us"] =
        benchmark::Counter(parts[p] * 1e6, benchmark::Counter::kAvgIterations);
  }
  const bool counted = heapcount::counting();
  auto perFrame = [&](long long total) {
    return counted ? benchmark::Counter(double(total), benchmark::Counter::kAvgIterations) : benchmark::Counter(-1.0);
  };
  state.counters["heap_bytes"] = perFrame(heap.programBytes);
  state.counters["heap_allocs"] = perFrame(heap.programCalls);
  state.counters["lua_heap_bytes"] = perFrame(heap.luaBytes);
  state.counters["lua_heap_allocs"] = perFrame(heap.luaCalls);
  state.counters["lib_heap_bytes"] = perFrame(heap.libraryBytes);
  state.counters["lib_heap_allocs"] = perFrame(heap.libraryCalls);
}

BENCHMARK(BM_SceneFrame)
    ->ArgNames({"tower", "bodies"})
    ->ArgsProduct({{benchscenes::PILE, benchscenes::TOWER}, {0, 50, 200, 500, 1000}})
    ->Iterations(2 * RUN_FRAMES)
    ->Unit(benchmark::kMillisecond);

}  // namespace
