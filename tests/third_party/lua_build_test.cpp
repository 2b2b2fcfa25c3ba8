// The Lua build the engine depends on: float numbers printed with "%.6g", and errors
// that are C++ exceptions caught by the protected call.
#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <stdexcept>
#include <string>

namespace {

struct State {
  lua_State* L = luaL_newstate();
  State() { luaL_openlibs(L); }
  ~State() { lua_close(L); }
  std::string run(const char* chunk) {
    EXPECT_EQ(0, luaL_loadstring(L, chunk)) << lua_tostring(L, -1);
    if (lua_pcall(L, 0, 1, 0) != 0) return std::string("error: ") + lua_tostring(L, -1);
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_pop(L, 1);
    return out;
  }
};

int throwNative(lua_State*) { throw std::runtime_error("native failure"); }

}  // namespace

TEST(LuaBuild, NumbersAreSinglePrecision) {
  static_assert(sizeof(lua_Number) == sizeof(float), "lua_Number must be float");
  State s;
  EXPECT_EQ("true", s.run("return tostring(16777217 == 16777216)"));
  EXPECT_EQ("0.333333", s.run("return tostring(1/3)"));
  EXPECT_EQ("1e+06", s.run("return tostring(1000000)"));
  EXPECT_EQ("0.1", s.run("return tostring(tonumber('0.1'))"));
}

TEST(LuaBuild, MathRandomStaysWithinItsRange) {
  State s;
  EXPECT_EQ("ok", s.run(
    "for i = 1, 20000 do local r = math.random(3) "
    "if r < 1 or r > 3 or r ~= math.floor(r) then return 'bad' end end return 'ok'"));
}

TEST(LuaBuild, ScriptErrorIsAnExceptionCaughtByProtectedCall) {
  State s;
  EXPECT_EQ("error: [string \"error('boom')\"]:1: boom", s.run("error('boom')"));
  // A Lua error raised inside a native function unwinds the C++ stack: destructors of
  // the frames it leaves run, which a long jump would skip.
  static int unwound = 0;
  struct Guard {
    ~Guard() { ++unwound; }
  };
  lua_pushcfunction(s.L, [](lua_State* L) -> int {
    Guard guard;
    return luaL_error(L, "raised");
  });
  EXPECT_NE(0, lua_pcall(s.L, 0, 0, 0));
  EXPECT_STREQ("raised", lua_tostring(s.L, -1));
  EXPECT_EQ(1, unwound);
  lua_settop(s.L, 0);
}

TEST(LuaBuild, ProtectedCallAlsoCatchesNativeExceptions) {
  State s;
  lua_pushcfunction(s.L, throwNative);
  EXPECT_NE(0, lua_pcall(s.L, 0, 0, 0));
  lua_settop(s.L, 0);
  EXPECT_EQ("3", s.run("return 1 + 2"));
}
