// Crossing costs of the Lua bridge: script-to-native calls through the dispatchers
// against bare lua_CFunctions doing the same work, table field access, and a
// native-to-script call. Script calls run 1000 to a loop; the figures are per call.
#include <io/ByteArrayInputStream.h>
#include <lang/String.h>
#include <lua/LuaObject.h>
#include <lua/LuaState.h>

#include <lauxlib.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Each script loop() makes this many calls, and scriptLoop multiplies the iteration count by it,
// so items per second are per single call rather than per loop.
const int CALLS_PER_LOOP = 1000;

// Exposes the same three noinline methods to scripts in two ways: through registerMethods'
// dispatchers and as bare lua_CFunctions, so the time between the two pairs of benchmarks is the
// bridge's own cost.
class Target : public lua::LuaObject {
 public:
  explicit Target(lua::LuaState* state) : lua::LuaObject(state) {
    static const lua::LuaMethod<Target> functions[] = {
        {"move", &Target::move},
        {"place", &Target::place},
        {"lookup", &Target::lookup},
    };
    registerMethods(this, functions);
    addBare("bareMove", &bareMove);
    addBare("barePlace", &barePlace);
    addBare("bareLookup", &bareLookup);
  }

  // noinline makes both paths call the same out-of-line body, so neither side gains from having
  // the work folded into its caller.
  __attribute__((noinline)) void move(float x, float y) { m_sum += x + y; }
  __attribute__((noinline)) void place(lang::String name, float x, float y) { m_sum += name.length() + x + y; }
  __attribute__((noinline)) float lookup(lang::String name) { return static_cast<float>(name.length()); }

  // The same work written straight against Lua's API: the object in an upvalue, the
  // same exact type checks, the same conversions.
  static int bareMove(lua_State* L) {
    Target* t = static_cast<Target*>(lua_touserdata(L, lua_upvalueindex(1)));
    // luaL_error raises a Lua error and does not come back; the return only satisfies the int
    // result.
    if (lua_type(L, 1) != LUA_TNUMBER || lua_type(L, 2) != LUA_TNUMBER) return luaL_error(L, "bad argument");
    t->move(lua_tonumber(L, 1), lua_tonumber(L, 2));
    return 0;
  }
  static int barePlace(lua_State* L) {
    Target* t = static_cast<Target*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TNUMBER || lua_type(L, 3) != LUA_TNUMBER)
      return luaL_error(L, "bad argument");
    // A lang::String is built from the Lua string on every call, matching the conversion the
    // dispatched place pays.
    t->place(lang::String(lua_tostring(L, 1)), lua_tonumber(L, 2), lua_tonumber(L, 3));
    return 0;
  }
  static int bareLookup(lua_State* L) {
    Target* t = static_cast<Target*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TSTRING) return luaL_error(L, "bad argument");
    lua_pushnumber(L, t->lookup(lang::String(lua_tostring(L, 1))));
    return 1;
  }

  // Public so scriptLoop can pass it to DoNotOptimize; the accumulated sum gives move and place a
  // visible effect.
  float m_sum = 0;

 private:
  // The bare functions cast upvalue 1 back to Target*, so the first word given to registerClosure
  // must be this object.
  void addBare(const char* name, lua_CFunction f) {
    lua::LuaFunctor words;
    words.m_words[0] = this;
    registerClosure(name, &words, f);
  }
};

// env is the table the chunk runs against; scriptLoop passes the target, so loop() and the method
// names live in its table.
void run(lua::LuaState& state, const std::string& code, lua::LuaTable* env) {
  io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
  state.compile(&in, in.available(), "bench", env);
}

// Defines loop() in the target's table as 1000 calls of the given call and runs it.
void scriptLoop(benchmark::State& bench, const char* call) {
  lua::LuaState state;
  Target target(&state);
  run(state, std::string("function loop() for i = 1, ") + std::to_string(CALLS_PER_LOOP) + " do " + call + " end end",
      &target);
  // One iteration is one native-to-script call of loop() plus its 1000 script-side calls.
  for (auto _ : bench) target.call("loop");
  bench.SetItemsProcessed(bench.iterations() * CALLS_PER_LOOP);
  benchmark::DoNotOptimize(target.m_sum);
}

void BM_Dispatch_VoidFloatFloat(benchmark::State& s) { scriptLoop(s, "move(1, 2)"); }
void BM_Bare_VoidFloatFloat(benchmark::State& s) { scriptLoop(s, "bareMove(1, 2)"); }
void BM_Dispatch_VoidStringFloatFloat(benchmark::State& s) { scriptLoop(s, "place('block', 1, 2)"); }
void BM_Bare_VoidStringFloatFloat(benchmark::State& s) { scriptLoop(s, "barePlace('block', 1, 2)"); }
void BM_Dispatch_FloatString(benchmark::State& s) { scriptLoop(s, "local v = lookup('block')"); }
void BM_Bare_FloatString(benchmark::State& s) { scriptLoop(s, "local v = bareLookup('block')"); }
// The loop with no call in it, a baseline to subtract from the other script loops.
void BM_ScriptLoopOnly(benchmark::State& s) { scriptLoop(s, "local v = i"); }

BENCHMARK(BM_Dispatch_VoidFloatFloat);
BENCHMARK(BM_Bare_VoidFloatFloat);
BENCHMARK(BM_Dispatch_VoidStringFloatFloat);
BENCHMARK(BM_Bare_VoidStringFloatFloat);
BENCHMARK(BM_Dispatch_FloatString);
BENCHMARK(BM_Bare_FloatString);
BENCHMARK(BM_ScriptLoopOnly);

void BM_Table_GetNumber(benchmark::State& bench) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  t.setNumber("x", 1);
  t.setNumber("damageFactor", 2);
  float sum = 0;
  // Each read looks the field up by its string key again.
  for (auto _ : bench) sum += t.getNumber("damageFactor");
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Table_GetNumber);

void BM_Table_SetNumber(benchmark::State& bench) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  float v = 0;
  // The value changes on every set, so each iteration writes a new number.
  for (auto _ : bench) t.setNumber("damageFactor", v += 1);
}
BENCHMARK(BM_Table_SetNumber);

void BM_CallEmptyScriptFunction(benchmark::State& bench) {
  lua::LuaState state;
  Target target(&state);
  // With an empty body, each iteration times only the native-to-script call itself.
  run(state, "function emptyScript() end", &target);
  for (auto _ : bench) target.call("emptyScript");
}
BENCHMARK(BM_CallEmptyScriptFunction);

}  // namespace
