// The game's physics frame with 50, 200 and 500 boxes, in two scenes: a settling pile
// (rows of boxes dropped onto the ground) and collapsing towers (leaning stacks of 25).
//
//   BM_GameFrame: one frame of 1/30 s through GameLua's phases in the frame's order,
//     with the counters physics_us (the world's fixed steps with their bookkeeping),
//     publish_us (interpolation and state publication) and script_us (the script's
//     "update", which visits every object's table) per frame.
//   BM_GameLuaUpdate: the same frame through GameLua::update as a whole.
//   BM_BareWorld: the same bodies in a bare Box2D world stepped the same way (one step
//     of 1/30 s, 10 and 10 iterations a frame): the baseline of physics_us.
//   BM_BeginContact: the damage model and the script's callback for every contact of a
//     burst (the boxes of a scene all landing at once), called one after another.
//   BM_ContactBurstStep: the world step in which such a burst begins, with and without
//     the damage model (editing on ignores contacts).
//
// A scene runs for 90 frames (3 s of the game), then is built anew outside the timing.
#include "../zu3d/BenchScreen.h"
#include "Scenes.h"
#include "game/GameSetup.h"
#include "support/TempFolder.h"

#include <GameApp.h>
#include <GameLua.h>

#include <framework/App.h>
#include <io/Settings.h>
#include <lang/Ptr.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The phases of GameLua's frame, one by one.
class GameLuaProbe {
 public:
  static void advance(GameLua& game, float dt) { game.advanceWorld(dt); }
  static void publish(GameLua& game) {
    float volumes[3] = {0.f, 0.f, 0.f};
    game.interpolatePoses();
    game.publishStates(volumes);
  }
};

namespace {

using benchscenes::Box;
using benchscenes::PILE;
using benchscenes::Scene;
using benchscenes::TOWER;
using benchscenes::sceneBoxes;

const float FRAME = 1.f / 30.f;
const int FRAMES_PER_SCENE = 90;

// ---- The game ------------------------------------------------------------------------------

// The main script: the tables the world needs, collision callbacks that count, and an
// update that looks at every object, as a game's drawing and rules do.
const char* const GAME_LOGIC = R"(
zoomLevel = 1
objects.world = {}
objects.joints = {}
scoreTable = {blocks = {score = 0}}
hitCount = 0
function updateValues() end
function createStartUpAssets() end
function gamePaused() end
function gameResumed() end
function blockCollision(a, b, blow, damaged) hitCount = hitCount + 1 end
function birdCollision(a, b, blow, damage) hitCount = hitCount + 1 end
function update(dt)
  local sx, sy, frozen = 0, 0, 0
  for name, o in _G.pairs(objects.world) do
    sx = sx + o.x
    sy = sy + o.y
    if o.frozen then frozen = frozen + 1 end
  end
  seen = sx + sy + frozen
end
function tuneBoxes()
  for name, o in _G.pairs(objects.world) do
    o.material = 'wood'
    if name ~= 'ground' then o.strength = 1000 o.defence = 1 end
  end
end
)";

// A game started on a headless screen over a data folder of its own.
class Game {
 public:
  Game() : m_screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const gamecore::DataSet scripts{{
        {"scripts/starLimits.lua", "level1 = {10, 20, 30}\n"},
        {"scripts/iphone/leaderboards.lua", "main = \"board.main\"\n"},
        {"scripts/iphone/achievements.lua", "achievementIds = {\"first\"}\n"},
        {"scripts/blocks.lua",
         "damageFactors = {normal = {damageMultiplier = {wood = 2}, velocityMultiplier = {wood = 0.5}}}\n"},
        {"scripts/particles.lua", "particles = {}\n"},
        {"levels/Bench.lua", "filename = \"Bench.lua\"\n"},
        {"scripts/gamelogic.lua", GAME_LOGIC},
    }};
    scripts.write(m_dir.path() + "/data_iphone");
    gamecore::useTestKeys();
    gamecore::useDocumentsFolder(m_dir.path() + "/docs");
    m_app = gamecore::startGame(m_os, m_dir.path(), m_screen.context);
  }
  ~Game() {
    framework::App::deleteApp();
    io::Settings::instance().clear();
  }

  GameLua& lua() { return *m_app->getGameLua(); }

  /// Empties the world (a level load) and builds the scene's boxes through the script
  /// functions, each with a strength, a defence and a material.
  void build(const std::vector<Box>& boxes, bool editing = false) {
    GameLua& game = lua();
    game.setEditing(false);
    game.loadLevel("levels/Bench");
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      const std::string name = i == 0 ? "ground" : "box" + std::to_string(i);
      game.createBox(lang::String(name.c_str()), lang::String(), b.x, b.y, b.width, b.height, b.density, 0.6f, 0.f, true,
                     false);
    }
    game.call("tuneBoxes");
    game.setEditing(editing);
  }

  /// Called before each frame: before the first frame of every scene (each
  /// FRAMES_PER_SCENE frames, the first included) builds the boxes anew, outside the
  /// timing of state.
  void beginFrame(benchmark::State& state, const std::vector<Box>& boxes) {
    if (m_frame++ % FRAMES_PER_SCENE != 0) return;
    state.PauseTiming();
    build(boxes);
    state.ResumeTiming();
  }

 private:
  benchscreen::Screen m_screen;
  zutest::TempFolder m_dir;
  gamecore::TestOS m_os;
  GameApp* m_app = nullptr;
  int m_frame = 0;  // frames begun
};

double microseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// ---- Frames ----------------------------------------------------------------------------------

void BM_GameFrame(benchmark::State& state) {
  const Scene scene = Scene(state.range(0));
  const int count = int(state.range(1));
  Game game;
  GameLua& lua = game.lua();
  const std::vector<Box> boxes = sceneBoxes(scene, count);
  double physics = 0, publish = 0, script = 0;
  for (auto _ : state) {
    game.beginFrame(state, boxes);
    const auto t0 = std::chrono::steady_clock::now();
    GameLuaProbe::advance(lua, FRAME);
    const auto t1 = std::chrono::steady_clock::now();
    GameLuaProbe::publish(lua);
    const auto t2 = std::chrono::steady_clock::now();
    lua.call("update", FRAME, FRAME);
    const auto t3 = std::chrono::steady_clock::now();
    physics += microseconds(t1 - t0);
    publish += microseconds(t2 - t1);
    script += microseconds(t3 - t2);
  }
  state.counters["physics_us"] = benchmark::Counter(physics, benchmark::Counter::kAvgIterations);
  state.counters["publish_us"] = benchmark::Counter(publish, benchmark::Counter::kAvgIterations);
  state.counters["script_us"] = benchmark::Counter(script, benchmark::Counter::kAvgIterations);
}

void BM_GameLuaUpdate(benchmark::State& state) {
  const std::vector<Box> boxes = sceneBoxes(Scene(state.range(0)), int(state.range(1)));
  Game game;
  GameLua& lua = game.lua();
  for (auto _ : state) {
    game.beginFrame(state, boxes);
    lua.update(FRAME);
  }
}

void BM_BareWorld(benchmark::State& state) {
  const std::vector<Box> boxes = sceneBoxes(Scene(state.range(0)), int(state.range(1)));
  std::unique_ptr<b2World> world;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % FRAMES_PER_SCENE == 0) {
      state.PauseTiming();
      world.reset(new b2World(b2Vec2(0.f, 20.f)));
      world->SetAllowSleeping(true);
      for (const Box& b : boxes) {
        b2BodyDef def;
        def.type = b.density == 0.f ? b2_staticBody : b2_dynamicBody;
        def.position.Set(b.x, b.y);
        def.angularDamping = 1.f;
        b2PolygonShape shape;
        shape.SetAsBox(b.width / 2.f, b.height / 2.f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = b.density;
        fixture.friction = 0.6f;
        world->CreateBody(&def)->CreateFixture(&fixture);
      }
      state.ResumeTiming();
    }
    world->Step(FRAME, 10, 10);
    world->ClearForces();
  }
}

void sceneArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"tower", "bodies"});
  for (int scene : {PILE, TOWER}) {
    for (int count : {50, 200, 500}) b->Args({scene, count});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GameFrame)->Apply(sceneArgs);
BENCHMARK(BM_GameLuaUpdate)->Apply(sceneArgs);
BENCHMARK(BM_BareWorld)->Apply(sceneArgs);

// ---- Contacts ----------------------------------------------------------------------------------

// count boxes standing apart, each overlapping the ground: count new contacts at once.
std::vector<Box> burst(int count) {
  std::vector<Box> boxes;
  boxes.push_back(Box{0.f, 10.5f, 4000.f, 1.f, 0.f});
  for (int i = 0; i < count; ++i) boxes.push_back(Box{float(i) * 2.f - float(count), 9.45f, 1.f, 1.f, 1.f});
  return boxes;
}

void BM_BeginContact(benchmark::State& state) {
  const int count = int(state.range(0));
  Game game;
  GameLua& lua = game.lua();
  game.build(burst(count), true);
  lua.update(FRAME);  // the contacts begin, unseen while editing
  lua.setEditing(false);
  std::vector<b2Contact*> contacts;
  for (b2Contact* c = lua.getWorld()->GetContactList(); c; c = c->GetNext()) contacts.push_back(c);
  if (int(contacts.size()) != count) state.SkipWithError("the burst did not make one contact per box");
  // Every box comes down at 20 units/s: a blow of 2 against a defence of 1.
  for (b2Contact* c : contacts) {
    for (b2Body* body : {c->GetFixtureA()->GetBody(), c->GetFixtureB()->GetBody()}) {
      if (body->GetType() == b2_dynamicBody) body->SetLinearVelocity(b2Vec2(0.f, 20.f));
    }
  }
  for (auto _ : state) {
    for (b2Contact* c : contacts) lua.BeginContact(c);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(contacts.size()));
  state.SetLabel("items: contacts");
}

BENCHMARK(BM_BeginContact)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ContactBurstStep(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool editing = state.range(1) != 0;
  Game game;
  GameLua& lua = game.lua();
  const std::vector<Box> boxes = burst(count);
  for (auto _ : state) {
    state.PauseTiming();
    game.build(boxes, editing);
    state.ResumeTiming();
    GameLuaProbe::advance(lua, FRAME);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ContactBurstStep)
    ->ArgNames({"contacts", "editing"})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
