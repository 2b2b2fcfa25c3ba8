// The game's script object: construction in its fixed order, the registration of the
// script functions, destruction, and the small functions that belong to no area.
#include <GameLua.h>

#include <GameLog.h>
#include <MaskedImage.h>
#include <Particles.h>

#include <audio/AudioOutput.h>
#include <framework/App.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

// The script functions in the order they are created in the table. Each area adds its
// own from its own source file (see the add*Functions calls below); a name an area has
// not added yet is simply absent.
const char* const GameLua::sm_functionOrder[] = {
    "requestExit",
    "print",
    "setBGColor",
    "createBox",
    "createCircle",
    "createPolygon",
    "createJoint",
    "destroyJoint",
    "clearVertices",
    "addVertex",
    "applyImpulse",
    "applyForce",
    "setPosition",
    "setRotation",
    "setVelocity",
    "setAngularVelocity",
    "setPhysicsSimulationScale",
    "setPhysicsEnabled",
    "setTopLeft",
    "removeObject",
    "setEditing",
    "setWorldScale",
    "drawRect",
    "drawTexturedRect",
    "setRenderState",
    "loadLevel",
    "saveLevel",
    "saveLuaFile",
    "createDirectory",
    "checkDirectory",
    "drawGameNative",
    "drawBackgroundNative",
    "drawParticlesNative",
    "setSprite",
    "setMaterial",
    "setTexture",
    "setTheme",
    "setSleeping",
    "drawLine2D",
    "drawForegroundNative",
    "setObjectParameter",
    "clipText",
    "startNewTrajectory",
    "addToTrajectory",
    "addPuffToTrajectory",
    "setLevelLimits",
    "goToTaskSwitcherLua",
    "setGameOn",
    "checkForLuaFile",
    "activateVeltraUI",
    "activateVeltraUIAtProfile",
    "deactivateVeltraUI",
    "postHighscore",
    "unlockAchievement",
    "showVeltraSplash",
    "isVeltraSplashShowing",
    "isVeltraUIShowing",
    "userEnabledVeltra",
    "avoidVeltraBackgroundActivity",
    "getAngle",
    "getWorldPoint",
    "printGlobals",
    nullptr,
};

GameLua::GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state, gr::Context* context)
    : lua::LuaObject(state),
      m_luaState(state),
      m_renderContext(context),
      m_application(app),
      m_resources(resources),
      m_particles(nullptr),
      m_keyPressed(state),
      m_keyReleased(state),
      m_keyHold(state),
      m_cursor(state),
      m_bgColor(0xFFFFFFFFu),
      m_snapshotIndex(0),
      m_woodRollingClip(-1),
      m_rockRollingClip(-1),
      m_lightRollingClip(-1),
      m_world(nullptr),
      m_objectsTable(state),
      m_clippedTextTable(state),
      m_simulationScale(1.f),
      m_physicsEnabled(true),
      m_loading(false),
      m_editing(false),
      m_compiled(false),
      m_topLeftX(0.f),
      m_topLeftY(0.f),
      m_accumulator(0.f),
      m_worldScale(1.f),
      m_trailGroup(0),
      m_levelMinX(0),
      m_levelMaxX(0) {
  m_maskedImage = new MaskedImage(m_renderContext);

  buildKeys();
  registerFunctions();

  setNumber("screenWidth", float(m_renderContext->width()));
  setNumber("screenHeight", float(m_renderContext->height()));

  setTable("keyPressed", m_keyPressed);
  setTable("keyReleased", m_keyReleased);
  setTable("keyHold", m_keyHold);
  setTable("cursor", m_cursor);
  setTable("clippedText", m_clippedTextTable);
  setTable("objects", m_objectsTable);

  std::unique_ptr<b2World> world(new b2World(b2Vec2(0.f, 20.f)));
  world->SetAllowSleeping(true);
  world->SetContactListener(this);
  world->SetContactFilter(this);
  m_world = world.get();  // world still frees it should a later step throw

  setTable("highscores", loadPersistentFile("highscores.lua"));
  setTable("settings", loadPersistentFile("settings.lua"));

  m_userData.add(userData());  // entry 0, {empty name, false}: the one collision-filter entry

  m_particles = new Particles(state, this, resources);
  world.release();
}

GameLua::~GameLua() {
  // Losing the settings is bad, but a destructor that throws ends the program: report
  // and go on. The messages name files and streams, never a key.
  try {
    saveLuaFile("settings.lua", "settings", true);
  } catch (const lang::Throwable& e) {
    GameLog(std::string("Unable to save settings.lua: ") + e.getMessage().format().c_str());
  } catch (const std::exception& e) {
    GameLog(std::string("Unable to save settings.lua: ") + e.what());
  }

  delete m_world;
  m_world = nullptr;
  delete m_particles;
  m_particles = nullptr;

  OPENSSL_cleanse(m_deviceKey.data(), size_t(m_deviceKey.size()));
  OPENSSL_cleanse(m_saveKey.data(), size_t(m_saveKey.size()));
  OPENSSL_cleanse(m_contentKey.data(), size_t(m_contentKey.size()));
}

// ---- Registration -----------------------------------------------------------------

void GameLua::registerFunctions() {
  FunctionList list(this);
  addOwnFunctions(list);
  addFileFunctions(list);
  addPhysicsFunctions(list);
  addDrawFunctions(list);
  addThemeFunctions(list);
  addTextFunctions(list);
  addSocialFunctions(list);

  const lang::Array<Function>& functions = list.functions();
  for (int i = 0; i < functions.size(); ++i) {
    const char* const* place = sm_functionOrder;
    while (*place && std::strcmp(*place, functions[i].name) != 0) ++place;
    if (!*place) {
      lang::throwError(lang::Exception(lang::Format("Script function {0} has no place in GameLua's order", functions[i].name)));
    }
  }
  for (const char* const* place = sm_functionOrder; *place; ++place) {
    for (int i = 0; i < functions.size(); ++i) {
      if (std::strcmp(*place, functions[i].name) == 0) {
        registerClosure(functions[i].name, &functions[i].functor, functions[i].dispatcher);
        break;
      }
    }
  }
}

void GameLua::addOwnFunctions(FunctionList& list) {
  list.add("requestExit", &GameLua::requestExit);
  list.add("print", &GameLua::print);
  list.add("goToTaskSwitcherLua", &GameLua::goToTaskSwitcherLua);
  list.add("setGameOn", &GameLua::setGameOn);
  list.add("printGlobals", &GameLua::printGlobals);
}

// ---- Called by the game application ------------------------------------------------

void GameLua::activate(bool active) {
  if (!m_compiled) return;
  call(active ? "gameResumed" : "gamePaused");
}

void GameLua::createAssets() {
  call("createStartUpAssets");
  audio::AudioOutput* output = m_resources->getAudioOutput();
  if (output) {
    output->setClipCountLimit(1, 4);
    output->setClipCountLimit(2, 6);
    output->setClipCountLimit(3, 3);
  }
}

// ---- Script functions of the object itself -----------------------------------------

void GameLua::requestExit() { m_application->quit(0); }

void GameLua::print(const lang::String& text) { lang::Debug::printf("%s", text.data()); }

void GameLua::goToTaskSwitcherLua() {}

void GameLua::setGameOn(bool) {}

void GameLua::printGlobals() {
  lua::LuaStackRestore guard(lua());
  lua::LuaState* state = m_luaState;
  lua::LuaState::pushTable(lua(), this);
  state->pushNil();
  while (state->next(-2)) {
    if (state->type(-1) != lua::LuaState::TYPE_FUNCTION) {
      // A number key is read as a number: converting it to text in place would
      // confuse the traversal.
      if (state->type(-2) == lua::LuaState::TYPE_STRING) {
        lang::Debug::printf("Name: %s\n", state->toString(-2));
      } else if (state->type(-2) == lua::LuaState::TYPE_NUMBER) {
        lang::Debug::printf("Number: %f\n", double(state->toNumber(-2)));
      }
    }
    state->pop(1);
  }
}
