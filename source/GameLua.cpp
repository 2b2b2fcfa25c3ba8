// The game's script object: construction in its fixed order, destruction, the small
// functions that belong to no area, and the one table of the script functions.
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
#include <exception>
#include <memory>
#include <vector>

// Construction follows a fixed order: the script functions are registered and the shared tables
// published before any persistent file is loaded, so loading happens with the object already
// complete as scripts see it. The world is created with a downward pull of 20 on y, and this
// object is both its contact listener and its contact filter.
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
  registerMethods(this, scriptFunctions());

  // The screen size is read once, here; the scripts keep these two numbers even if the context's
  // size changes later.
  setNumber("screenWidth", float(m_renderContext->width()));
  setNumber("screenHeight", float(m_renderContext->height()));

  // Each table is stored under the name the scripts use, so a value the native side writes into
  // one of them is visible to the scripts at their next read.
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

  // Only settings.lua is written back, by the destructor; highscores is loaded here but never
  // saved by this file.
  setTable("highscores", loadPersistentFile("highscores.lua"));
  setTable("settings", loadPersistentFile("settings.lua"));

  m_userData.add(userData());  // entry 0, {empty name, false}: the one collision-filter entry

  // If this throws, the unique_ptr still owns the world and frees it, and the destructor does not
  // run.
  m_particles = new Particles(state, this, resources);
  // Ownership passes to m_world only after the last step that can throw; from here on the
  // destructor deletes it.
  world.release();
}

// Settings are saved first, while the world and the particles still exist, and before anything is
// torn down.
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

  // The world is deleted before the particles. Both pointers are set to null after deletion.
  delete m_world;
  m_world = nullptr;
  delete m_particles;
  m_particles = nullptr;

  // OPENSSL_cleanse overwrites the key buffers in a way the compiler may not optimise away, so the
  // key bytes do not stay in memory after the object is gone.
  OPENSSL_cleanse(m_deviceKey.data(), size_t(m_deviceKey.size()));
  OPENSSL_cleanse(m_saveKey.data(), size_t(m_saveKey.size()));
  OPENSSL_cleanse(m_contentKey.data(), size_t(m_contentKey.size()));
}

// ---- Called by the game application ------------------------------------------------

void GameLua::activate(bool active) {
  // Until m_compiled is set, pause and resume changes are dropped rather than passed to the
  // scripts.
  if (!m_compiled) return;
  call(active ? "gameResumed" : "gamePaused");
}

void GameLua::createAssets() {
  // The clip limits are applied after the script call, so an output created by the scripts'
  // start-up assets also receives them; with no audio output they are skipped.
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

// The text goes through "%s" rather than as the format itself, so a '%' in script output is
// printed as is instead of being read as a conversion.
void GameLua::print(const lang::String& text) { lang::Debug::printf("%s", text.data()); }

// Empty, like setGameOn below: both exist only so that scripts calling them find a function.
void GameLua::goToTaskSwitcherLua() {}

void GameLua::setGameOn(bool) {}

// Lists the names of the object's own table entries that are not functions. The guard restores the
// stack on every exit path.
void GameLua::printGlobals() {
  lua::LuaStackRestore guard(lua());
  lua::LuaState* state = m_luaState;
  lua::LuaState::pushTable(lua(), this);
  state->pushNil();
  // next pops the key and pushes the following key and value, so after each entry only the value
  // is popped, leaving the key for the next step of the traversal.
  while (state->next(-2)) {
    if (state->type(-1) != lua::LuaState::TYPE_FUNCTION) {
      // A number key is read as a number: converting it to text in place would
      // confuse the traversal.
      if (state->type(-2) == lua::LuaState::TYPE_STRING) {
        // Keys that are neither strings nor numbers (booleans, tables) are passed over silently.
        lang::Debug::printf("Name: %s\n", state->toString(-2));
      } else if (state->type(-2) == lua::LuaState::TYPE_NUMBER) {
        lang::Debug::printf("Number: %f\n", double(state->toNumber(-2)));
      }
    }
    state->pop(1);
  }
}

// ---- The script functions ------------------------------------------------------------
// Every native function the scripts can call, in the order scripts see them created.
// "interpreter" marks those that read their own arguments.

const std::vector<lua::LuaMethod<GameLua>>& GameLua::scriptFunctions() {
  // Built once, on the first call, and shared by every GameLua object. The constructor registers
  // this list in order, so adding an entry here is enough to expose a method to the scripts.
  static const std::vector<lua::LuaMethod<GameLua>> functions = {
      {"requestExit", &GameLua::requestExit},
      {"print", &GameLua::print},
      {"setBGColor", &GameLua::setBGColor},
      {"createBox", &GameLua::createBox},
      {"createCircle", &GameLua::createCircle},
      {"createPolygon", &GameLua::createPolygon},
      {"createJoint", &GameLua::createJoint},  // interpreter
      {"destroyJoint", &GameLua::destroyJoint},
      {"clearVertices", &GameLua::clearVertices},
      {"addVertex", &GameLua::addVertex},
      {"applyImpulse", &GameLua::applyImpulse},
      {"applyForce", &GameLua::applyForce},
      {"setPosition", &GameLua::setPosition},
      {"setRotation", &GameLua::setRotation},
      {"setVelocity", &GameLua::setVelocity},
      {"setAngularVelocity", &GameLua::setAngularVelocity},
      {"setPhysicsSimulationScale", &GameLua::setPhysicsSimulationScale},
      {"setPhysicsEnabled", &GameLua::setPhysicsEnabled},
      {"setTopLeft", &GameLua::setTopLeft},
      {"removeObject", &GameLua::removeObject},
      {"setEditing", &GameLua::setEditing},
      {"setWorldScale", &GameLua::setWorldScale},
      {"drawRect", &GameLua::drawRect},
      {"drawTexturedRect", &GameLua::drawTexturedRect},
      {"setRenderState", &GameLua::setRenderState},  // interpreter
      {"loadLevel", &GameLua::scriptLoadLevel},      // interpreter
      {"saveLevel", &GameLua::scriptSaveLevel},      // interpreter
      {"saveLuaFile", &GameLua::scriptSaveLuaFile},  // interpreter
      {"createDirectory", &GameLua::scriptCreateDirectory},  // interpreter
      {"checkDirectory", &GameLua::checkDirectory},
      {"drawGameNative", &GameLua::drawGame},
      {"drawBackgroundNative", &GameLua::drawBackground},
      {"drawParticlesNative", &GameLua::drawParticles},
      {"setSprite", &GameLua::setSprite},
      {"setMaterial", &GameLua::setMaterial},
      {"setTexture", &GameLua::setTexture},
      {"setTheme", &GameLua::setTheme},
      {"setSleeping", &GameLua::setSleeping},
      {"drawLine2D", &GameLua::drawLine2D},
      {"drawForegroundNative", &GameLua::drawForegroundNative},
      {"setObjectParameter", &GameLua::setObjectParameter},
      {"clipText", &GameLua::clipText},
      {"startNewTrajectory", &GameLua::startNewTrajectory},
      {"addToTrajectory", &GameLua::addToTrajectory},
      {"addPuffToTrajectory", &GameLua::addPuffToTrajectory},
      {"setLevelLimits", &GameLua::setLevelLimits},
      {"goToTaskSwitcherLua", &GameLua::goToTaskSwitcherLua},
      {"setGameOn", &GameLua::setGameOn},
      {"checkForLuaFile", &GameLua::scriptCheckForLuaFile},  // interpreter
      {"activateVeltraUI", &GameLua::activateVeltraUI},
      {"activateVeltraUIAtProfile", &GameLua::activateVeltraUIAtProfile},
      {"deactivateVeltraUI", &GameLua::deactivateVeltraUI},
      {"postHighscore", &GameLua::postHighscore},
      {"unlockAchievement", &GameLua::unlockAchievement},
      {"showVeltraSplash", &GameLua::showVeltraSplash},
      {"isVeltraSplashShowing", &GameLua::isVeltraSplashShowing},
      {"isVeltraUIShowing", &GameLua::isVeltraUIShowing},
      {"userEnabledVeltra", &GameLua::userEnabledVeltra},
      {"avoidVeltraBackgroundActivity", &GameLua::avoidVeltraBackgroundActivity},
      {"getAngle", &GameLua::getAngle},
      {"getWorldPoint", &GameLua::getWorldPoint},  // interpreter
      {"printGlobals", &GameLua::printGlobals},
  };
  // The reference stays valid for the rest of the program, since it points to a function-local
  // static.
  return functions;
}
