// Drawing the game world on the headless screen: one frame of drawGameNative over 500
// objects (40 of them masked statics), 6 trails of 200 points and 125 particles,
// measured twice: with every GL call counted but not executed (the engine's own CPU
// time), and whole on Mesa's llvmpipe (through to glFinish). Then clipText of a text of
// 2000 characters.
#include <GameApp.h>
#include <GameLua.h>
#include <Particles.h>

#include "../zu3d/BenchScreen.h"
#include "game/GameSetup.h"
#include "support/TempFolder.h"
#include "support/ToolkitWriters.h"

#include <framework/App.h>
#include <io/Settings.h>
#include <platform/gl.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A text of about 2000 characters: words of 2 to 9 letters, a hyphenated word and a
// line feed now and then.
std::string longText() {
  std::string text;
  for (int i = 0; text.size() < 2000; ++i) {
    if (!text.empty()) text += i % 37 == 0 ? "\n" : " ";
    text += std::string(size_t(2 + i % 8), char('a' + i % 26));
    if (i % 11 == 0) text += "-word";
  }
  return text.substr(0, 2000);
}

// The game started over a small data set with the world's art, its screen in portrait,
// and the scene of the benchmark built by its script.
class Scene {
 public:
  Scene() : m_screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    gamecore::useTestKeys();
    const std::string data = m_dir.path() + "/data_iphone/";
    const gamecore::DataSet scripts{{
        {"scripts/starLimits.lua", "level1 = {10, 20, 30}\n"},
        {"scripts/iphone/leaderboards.lua", "main = \"board.main\"\n"},
        {"scripts/iphone/achievements.lua", "achievementIds = {}\n"},
        {"scripts/blocks.lua", "wood = {strength = 5}\n"},
        {"scripts/particles.lua", "particles = {}\n"},
        {"scripts/gamelogic.lua",
         "zoomLevel = 1\nfunction updateValues() end\nfunction createStartUpAssets() end\n"
         "function update() end\nfunction gamePaused() end\nfunction gameResumed() end\n"
         "function runBench(code) local f = _G.assert(_G.loadstring(code)) _G.setfenv(f, this) f() end\n"},
    }};
    scripts.write(m_dir.path() + "/data_iphone");
    std::filesystem::create_directories(data + "images");
    zutest::writeSheet(data + "images/world.sheet",
                       {"world.png",
                        {{"block", 0, 0, 20, 20, 10, 10},
                         {"plank", 20, 0, 40, 10, 20, 5},
                         {"ball", 0, 20, 16, 16, 8, 8},
                         {"bird", 16, 20, 24, 24, 12, 12}}},
                       zutest::solidImage(64, 64, 0xFF996633));
    zutest::writeSheet(data + "images/stone.sheet", {"stone.png", {{"stone", 0, 0, 4, 4, 0, 0}}},
                       zutest::solidImage(128, 128, 0xFF777777));
    zutest::writeSheet(data + "images/INGAME_BIRDS_1.sheet",
                       {"birds.png",
                        {{"TRAIL_WHITE_1", 0, 0, 6, 6, 3, 3},
                         {"TRAIL_WHITE_2", 6, 0, 5, 5, 2, 2},
                         {"TRAIL_WHITE_3", 11, 0, 4, 4, 2, 2},
                         {"BIRD_SPECIAL", 0, 8, 12, 12, 6, 6}}},
                       zutest::solidImage(32, 32, 0xFFFFFFFF));
    zutest::writeSheet(data + "images/fx.sheet",
                       {"fx.png", {{"f1", 0, 0, 8, 8, 4, 4}, {"f2", 8, 0, 8, 8, 4, 4}}},
                       zutest::solidImage(16, 8, 0xFFFFCC00));
    std::filesystem::create_directories(data + "fonts");
    zutest::FontFile font;
    font.image = "font.png";
    font.tracking = 1;
    for (unsigned c = 32; c < 127; ++c) font.glyphs.push_back({c, 0, 0, 6 + int(c % 5), 12, 10});
    zutest::writeFont(data + "fonts/body.font", font, zutest::solidImage(16, 16, 0xFFFFFFFF));
    std::filesystem::create_directories(data + "localization");
    zutest::LocalisationFile texts;
    texts.languages = {"en_EN"};
    texts.ids = {"long"};
    texts.texts = {{longText()}};
    zutest::writeLocalisation(data + "localization/texts.loc", texts);

    gamecore::useDocumentsFolder(m_dir.path() + "/docs");
    m_app = gamecore::startGame(m_os, m_dir.path(), m_screen.context);
    m_screen.context->setOrientation(gr::Context::ORIENTATION_PORTRAIT);

    std::srand(1);  // the same particles in every run
    // 500 objects over the 16 x 24 world units of the screen: 200 plain statics, 40
    // masked statics, 250 moving objects and 10 birds; 6 trails of 200 points with a
    // puff every 20; 125 particles.
    run(R"(
      local res, particles = _G.res, _G.particles
      res.createSpriteSheet('images/world.sheet') res.createSpriteSheet('images/stone.sheet')
      res.createSpriteSheet('images/INGAME_BIRDS_1.sheet') res.createSpriteSheet('images/fx.sheet')
      res.createBitmapFont('fonts/body.font') res.useFont('body')
      res.createTextGroupSet('localization/texts.loc') res.loadLocale('texts', 'en_EN')
      objects.world = {} objects.joints = {}
      local function at(i) return 0.5 + (i * 7) % 15, 0.5 + (i * 13) % 23 end
      for i = 1, 200 do local x, y = at(i) createBox('s' .. i, 'block', x, y, 1, 1, 0, 0.5, 0, true, false) end
      for i = 1, 40 do
        local x, y = at(i + 200) createBox('m' .. i, 'plank', x, y, 2, 0.5, 0, 0.5, 0, true, false)
        setTexture('m' .. i, 'stone')
      end
      for i = 1, 250 do
        local x, y = at(i + 240) createCircle('d' .. i, 'ball', x, y, 0.4, 1, 0.5, 0, false)
        setRotation('d' .. i, i * 0.1)
      end
      for i = 1, 10 do local x, y = at(i + 490) createCircle('b' .. i, 'bird', x, y, 0.6, 1, 0.5, 0, true) end
      for group = 1, 2 do
        for k = 1, 3 do
          for p = 1, 200 do
            addToTrajectory(k, p * 1.5, 100 + k * 60 + group * 20 + (p % 7))
            if p % 20 == 0 then addPuffToTrajectory(k, p * 1.5, 90 + k * 60) end
          end
        end
        startNewTrajectory()
      end
      particleTable = {particles = {spark = {gravityX = 0, gravityY = 50, minVel = -30, maxVel = 30,
        minAngleVel = -3, maxAngleVel = 3, minScaleBegin = 0.5, maxScaleBegin = 1.5, minScaleEnd = 0.2,
        maxScaleEnd = 0.8, lifeTime = 2, sheet = 'fx', sprites = {'f1', 'f2'}}}}
      for i = 1, 200 do particles.addParticles('spark', 10, 160, 240, 300, 440, i) end
    )");
    // The second startNewTrajectory emptied the first trail again: refill it.
    run("for k = 1, 3 do for p = 1, 200 do addToTrajectory(k, p * 1.5, 40 + k * 30 + (p % 5)) end end");
  }
  ~Scene() {
    if (m_app) framework::App::deleteApp();
    io::Settings::instance().clear();
  }

  void run(const std::string& code) { m_app->getGameLua()->call("runBench", lang::String(code.c_str())); }
  GameLua* game() { return m_app->getGameLua(); }
  gr::Context* context() { return m_screen.context; }

  // One frame of the world alone: clear, draw, present (which draws what is batched).
  void frame() {
    context()->clear(0xFF202040, true, false, false);
    game()->drawGame();
    context()->present();
  }

 private:
  zutest::TempFolder m_dir;
  benchscreen::Screen m_screen;
  gamecore::TestOS m_os;
  GameApp* m_app = nullptr;
};

// GL calls that only count: every entry of the table replaced by a stub that counts and
// returns a zero of its type, restored when the object goes.
unsigned long s_glCalls = 0;
template <class... A>
void unused(const A&...) {}
template <class T>
T zero() {
  return T();
}
#define STUB_ENTRY(ret, name, params, args) \
  ret GL_APIENTRY stub_##name params {      \
    unused args;                            \
    ++s_glCalls;                            \
    return zero<ret>();                     \
  }
PLATFORM_GL_CORE_ENTRIES(STUB_ENTRY)
PLATFORM_GL_EXTENSION_ENTRIES(STUB_ENTRY)
#undef STUB_ENTRY

class CountingGL {
 public:
  CountingGL() : m_saved(platform::gl) {
#define SET_ENTRY(ret, name, params, args) platform::gl.name = &stub_##name;
    PLATFORM_GL_CORE_ENTRIES(SET_ENTRY)
    PLATFORM_GL_EXTENSION_ENTRIES(SET_ENTRY)
#undef SET_ENTRY
  }
  ~CountingGL() { platform::gl = m_saved; }

 private:
  platform::GL m_saved;
};

void DrawGameWholeFrameOnLlvmpipe(benchmark::State& state) {
  Scene scene;
  if (scene.game()->getParticles()->particles().size() != 125) state.SkipWithError("not 125 particles");
  for (auto _ : state) {
    scene.context()->statistics().reset();
    scene.frame();
    platform::gl.glFinish();
  }
  state.counters["sprites_per_frame"] = scene.context()->statistics().renderedImages;
  state.counters["draws_per_frame"] = scene.context()->statistics().renderedPrimitives;
}
BENCHMARK(DrawGameWholeFrameOnLlvmpipe)->Unit(benchmark::kMillisecond);

void DrawGameEngineOnlyGLCounted(benchmark::State& state) {
  Scene scene;
  scene.frame();  // textures and primitives made, with the real GL
  CountingGL counting;
  s_glCalls = 0;
  for (auto _ : state) scene.frame();
  state.counters["gl_calls_per_frame"] = double(s_glCalls) / double(state.iterations());
}
BENCHMARK(DrawGameEngineOnlyGLCounted)->Unit(benchmark::kMicrosecond);

void ClipText2000Characters(benchmark::State& state) {
  Scene scene;
  scene.run("clipText('texts', 'long', 200) lineCount = #clippedText.lines");
  const float lines = scene.game()->getNumber("lineCount");
  for (auto _ : state) scene.game()->clipText("texts", "long", 200.f);
  state.counters["lines"] = lines;
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(ClipText2000Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
