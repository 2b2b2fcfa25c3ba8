// The scripts' game object as the scripts see it: its table is their environment,
// its own small functions, strict arguments, and its activation before and after the
// main script has run.
#include "GameTestSupport.h"

#include <game/Resources.h>
#include <io/ByteArrayInputStream.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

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

// The table of script functions is registered row by row into one Lua table, where a
// name registered again replaces the earlier closure: a repeated name silently loses a
// function, and a row pasted without its member function changed calls the wrong one
// under its name. (That the running table holds every row, and nothing undocumented,
// is the guide's test.)
TEST_F(GameLuaTest, EachScriptFunctionHasANameAndAMemberFunctionOfItsOwn) {
  std::map<std::string, size_t> names;
  std::map<std::pair<void*, void*>, size_t> methods;
  size_t row = 0;
  for (const lua::LuaMethod<GameLua>& function : GameLua::scriptFunctions()) {
    ++row;
    ASSERT_NE(function.name, nullptr) << "row " << row;
    EXPECT_NE(function.dispatcher, nullptr) << function.name;
    const auto name = names.emplace(function.name, row);
    EXPECT_TRUE(name.second) << function.name << " names rows " << name.first->second << " and " << row;
    const auto method = methods.emplace(std::make_pair(function.functor.m_words[1], function.functor.m_words[2]), row);
    EXPECT_TRUE(method.second) << function.name << " calls the member function of row " << method.first->second;
  }
  EXPECT_GT(row, 0u);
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
