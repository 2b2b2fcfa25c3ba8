// The scripts' game object as the scripts see it: its table is their environment,
// its own small functions, strict arguments, and its activation before and after the
// main script has run.
#include "GameTestSupport.h"

#include <game/Resources.h>
#include <io/ByteArrayInputStream.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace gamecore;

namespace {

class GameLuaTest : public GameTest {};

TEST_F(GameLuaTest, TheGameTableIsTheScriptsEnvironment) {
  start(minimalGame("assignedByScript = 42"));
  EXPECT_EQ(game().getNumber("assignedByScript"), 42.f);  // a script global is a field
  EXPECT_EQ(eval("seenWidth"), "480");                      // a published value is a global
  EXPECT_EQ(eval("_G.type(_G.string)"), "table");          // the real globals
  EXPECT_EQ(eval("this == _G.getfenv(1)"), "true");
  EXPECT_EQ(eval("_G.type(objects) .. _G.type(clippedText) .. _G.type(cursor)"), "tabletabletable");
  EXPECT_EQ(eval("_G.type(keyPressed) .. _G.type(keyReleased) .. _G.type(keyHold)"), "tabletabletable");
}

// The native functions of the game's table, in the order scripts see them created.
const std::vector<std::string> SCRIPT_FUNCTIONS = {
    "requestExit", "print", "setBGColor", "createBox", "createCircle", "createPolygon",
    "createJoint", "destroyJoint", "clearVertices", "addVertex", "applyImpulse", "applyForce",
    "setPosition", "setRotation", "setVelocity", "setAngularVelocity", "setPhysicsSimulationScale",
    "setPhysicsEnabled", "setTopLeft", "removeObject", "setEditing", "setWorldScale", "drawRect",
    "drawTexturedRect", "setRenderState", "loadLevel", "saveLevel", "saveLuaFile",
    "createDirectory", "checkDirectory", "drawGameNative", "drawBackgroundNative",
    "drawParticlesNative", "setSprite", "setMaterial", "setTexture", "setTheme", "setSleeping",
    "drawLine2D", "drawForegroundNative", "setObjectParameter", "clipText", "startNewTrajectory",
    "addToTrajectory", "addPuffToTrajectory", "setLevelLimits", "goToTaskSwitcherLua", "setGameOn",
    "checkForLuaFile", "activateVeltraUI", "activateVeltraUIAtProfile", "deactivateVeltraUI",
    "postHighscore", "unlockAchievement", "showVeltraSplash", "isVeltraSplashShowing",
    "isVeltraUIShowing", "userEnabledVeltra", "avoidVeltraBackgroundActivity", "getAngle",
    "getWorldPoint", "printGlobals",
};

TEST_F(GameLuaTest, TheScriptFunctionsAreRegisteredInTheirOrderAndNoOthers) {
  std::vector<std::string> listed;
  for (const lua::LuaMethod<GameLua>& function : GameLua::scriptFunctions()) listed.push_back(function.name);
  for (size_t i = 0; i < std::max(listed.size(), SCRIPT_FUNCTIONS.size()); ++i) {
    EXPECT_EQ(i < listed.size() ? listed[i] : "(none)", i < SCRIPT_FUNCTIONS.size() ? SCRIPT_FUNCTIONS[i] : "(none)")
        << "place " << i + 1;
  }

  // The running game's table holds each as a native function (a script's own
  // functions can be dumped, the engine's cannot), and no other native function.
  start(minimalGame());
  std::istringstream natives(eval(
      "(function() local names = {} for k, v in _G.pairs(this) do "
      "if _G.type(v) == 'function' and not _G.pcall(_G.string.dump, v) then names[#names + 1] = k end "
      "end return _G.table.concat(names, ' ') end)()"));
  std::set<std::string> registered;
  for (std::string name; natives >> name;) registered.insert(name);
  EXPECT_EQ(registered, std::set<std::string>(SCRIPT_FUNCTIONS.begin(), SCRIPT_FUNCTIONS.end()));
}

TEST_F(GameLuaTest, RequestExitAsksTheAppToQuitWithCode0) {
  GameApp& a = start(minimalGame());
  EXPECT_FALSE(a.quitRequested());
  runScript("requestExit()");
  EXPECT_TRUE(a.quitRequested());
  EXPECT_EQ(a.exitCode(), 0);
}

TEST_F(GameLuaTest, PrintAndPrintGlobalsTakeAnyTextAndNoFormat) {
  start(minimalGame());
  runScript("print('100%s %d %n of %s')");
  runScript("print('')");
  runScript("this[\"%s%n\"] = 1 this[3] = true nested = {} printGlobals()");
  // The stack is left as it was: further calls work.
  EXPECT_EQ(eval("1 + 1"), "2");
}

TEST_F(GameLuaTest, ArgumentsAreReadStrictly) {
  start(minimalGame());
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"print(5)", "Excepted type STRING at stack position 1 but found NUMBER"},
      {"print()", "Excepted type STRING at stack position 1 but found INVALID"},
      {"setGameOn(1)", "Excepted type BOOLEAN at stack position 1 but found NUMBER"},
      {"checkDirectory(true)", "Excepted type STRING at stack position 1 but found BOOLEAN"},
      {"setGameOn(true) goToTaskSwitcherLua()", ""},
      {"print('x', 'extra arguments are ignored')", ""},
  };
  for (const auto& c : cases) {
    const std::string error = scriptError(c.call);
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.call;
    }
  }
}

TEST_F(GameLuaTest, AMissingCallbackReachesTheCallerAsALuaException) {
  GameApp& a = start(minimalGame("gamePaused = nil"));
  EXPECT_THROW(a.activate(false), lua::LuaException);
}

// An App that is not the game, for the object on its own.
class BareApp : public framework::App {
 public:
  explicit BareApp(framework::OSInterface* os) : framework::App(os) {}
  void update(float, gr::Context*, int) override {}
};

TEST_F(GameLuaTest, BeforeTheMainScriptHasRunActivationCallsNothing) {
  BareApp app(&m_os);
  lua::LuaState state;
  game::Resources resources(&context());
  {
    GameLua g(&app, &resources, &state, &context());
    // Neither gameResumed nor gamePaused exists: a call would throw.
    g.activate(true);
    g.activate(false);
    // Without an audio output createAssets only calls the script.
    const std::string code = "function createStartUpAssets() created = true end";
    io::ByteArrayInputStream in(code.data(), int(code.size()));
    state.compile(&in, in.available(), "assets", &g);
    g.createAssets();
    EXPECT_TRUE(g.getBoolean("created"));
  }
}

}  // namespace
