// The interpreter wrapper: libraries, errors and their traces, typed stack access,
// compiling chunks, and exceptions crossing between scripts and native code.
#include "LuaTestSupport.h"

#include <io/IOException.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaObject.h>
#include <lua/LuaStackRestore.h>

#include <lauxlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

using luatest::message;
using luatest::run;
using luatest::scriptFailure;
using luatest::thrown;

namespace {

// A native object whose table is the scripts' environment, with functions that fail
// in each way a native function can.
class Probe : public lua::LuaObject {
 public:
  explicit Probe(lua::LuaState* state) : lua::LuaObject(state), m_state(state) {
    static const lua::LuaMethod<Probe> functions[] = {
        {"fail", &Probe::fail},
        {"failStd", &Probe::failStd},
        {"twice", &Probe::twice},
        {"pair", &Probe::pair},
        {"echo", &Probe::echo},
        {"countArgs", &Probe::countArgs},
        {"callInner", &Probe::callInner},
    };
    registerMethods(this, functions);
  }

  void fail(lang::String what) { lang::throwError(io::IOException(lang::Format("{0}", what))); }
  void failStd() { throw std::length_error("standard failure"); }
  float twice(float x) { return 2 * x; }
  void pair(float a, float b) { m_pairs.push_back(a + b); }
  lang::String echo(lang::String s) { return s; }
  int countArgs(lua::LuaState* state) {
    state->pushNumber(static_cast<float>(state->top()));
    return 1;
  }
  // Calls back into the scripts from inside a native function.
  int callInner(lua::LuaState*) {
    call("inner");
    return 0;
  }

  std::vector<float> m_pairs;
  lua::LuaState* m_state;
};

struct LuaStateTest : ::testing::Test {
  lua::LuaState state;
  Probe probe{&state};

  // Scripts run with the probe's table as their environment, which falls back on the
  // globals for the libraries.
  LuaStateTest() {
    state.globals().setTable("probe", probe);
    run(state, "setmetatable(probe, {__index = _G})");
  }

  void inProbe(const std::string& code, const char* name = "test") { run(state, code, name, &probe); }
  std::string probeFailure(const std::string& code, const char* name = "test") {
    return thrown<lua::LuaException>([&] { inProbe(code, name); });
  }
  std::string typeOf(const char* expr) {
    run(state, std::string("probeResult = type(") + expr + ")");
    return luatest::text(state.globals().getString("probeResult"));
  }
};

TEST_F(LuaStateTest, OpensTheListedLibrariesAndNoOthers) {
  const struct {
    const char* expr;
    const char* type;
  } cases[] = {
      {"assert", "function"},       {"pcall", "function"},        {"setfenv", "function"},
      {"_G", "table"},              {"coroutine.create", "function"}, {"coroutine.wrap", "function"},
      {"table.concat", "function"}, {"io.open", "function"},      {"os.clock", "function"},
      {"string.rep", "function"},   {"math.floor", "function"},  {"package", "nil"},
      {"require", "nil"},           {"module", "nil"},           {"debug", "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.type, typeOf(c.expr)) << c.expr;
}

TEST_F(LuaStateTest, ErrorIsTheBridgesHandler) {
  // The base library's error would prefix the position and raise a Lua error.
  EXPECT_EQ("boom\nCall stack:\ntest(1)\n(end)\n", scriptFailure(state, "error('boom')"));
}

TEST_F(LuaStateTest, MathRandomStaysInItsRange) {
  run(state,
      "bad = false for i = 1, 20000 do local r = math.random(3) "
      "if r < 1 or r > 3 then bad = true end end");
  EXPECT_FALSE(state.globals().getBoolean("bad"));
}

TEST_F(LuaStateTest, ErrorFromADeepCallListsEveryLevel) {
  const char* code =
      "local function c() error('deep failure') end\n"
      "local function b() c() end\n"
      "local function a() b() end\n"
      "a()\n";
  EXPECT_EQ("deep failure\nCall stack:\ndeep.lua(1)\ndeep.lua(2)\ndeep.lua(3)\ndeep.lua(4)\n(end)\n",
            scriptFailure(state, code, "deep.lua"));
}

TEST_F(LuaStateTest, TraceStopsAfterTenLevels) {
  const std::string m = scriptFailure(state,
                                      "local function r(n)\n"
                                      "  if n == 0 then error('bottom') end\n"
                                      "  r(n - 1)\n"
                                      "end\n"
                                      "r(20)\n");
  std::string expected = "bottom\nCall stack:\ntest(2)\n";
  for (int i = 0; i < 9; ++i) expected += "test(3)\n";
  EXPECT_EQ(expected + "(end)\n", m);
}

TEST_F(LuaStateTest, ErrorMessageComesFromTheFirstArgument) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"error('with level', 2)", "with level"},
      {"error('{0} and \\\\ stay')", "{0} and \\ stay"},
      {"error(42)", "42"},
      {"error()", "(error object is a nil value)"},
      {"error(nil)", "(error object is a nil value)"},
      {"error({})", "(error object is a table value)"},
      {"error(true, 1)", "(error object is a boolean value)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.message) + "\nCall stack:\ntest(1)\n(end)\n", scriptFailure(state, c.call)) << c.call;
  }
  // A text that fills the buffer leaves no room for the trace.
  EXPECT_EQ(std::string(1999, 'x'), scriptFailure(state, "error(string.rep('x', 2500))"));
}

TEST_F(LuaStateTest, LuaErrorsCarryLuasMessageWithoutTrace) {
  EXPECT_EQ("[string \"abcdefghijklmno\"]:2: attempt to call global 'nothere' (a nil value)"
            " (call stack not available)",
            scriptFailure(state, "x = 1\nnothere()\n", "abcdefghijklmnopqrst"));
  // Also when the failing call is nested below a native function.
  run(state, "function inner() local t = nil; return t.field end", "test", &probe);
  EXPECT_EQ("[string \"test\"]:1: attempt to index local 't' (a nil value) (call stack not available)",
            probeFailure("callInner()"));
}

TEST_F(LuaStateTest, TypeChecksNameExpectedPositionAndFound) {
  // Inside a native function that a script called, the script's levels follow.
  EXPECT_EQ("Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\ntest(1)\n(end)\n",
            probeFailure("pair('5', 1)"));
  EXPECT_EQ("Excepted type NUMBER at stack position 2 but found INVALID\nCall stack:\ntest(1)\n(end)\n",
            probeFailure("pair(1)"));
  EXPECT_EQ("Excepted type STRING at stack position 1 but found NUMBER\nCall stack:\ntest(1)\n(end)\n",
            probeFailure("echo(5)"));
  EXPECT_TRUE(probe.m_pairs.empty());

  // From native code with no script running there is no trace.
  lua::LuaStackRestore guard(&state);
  state.pushString("5");
  EXPECT_TRUE(state.isNumber(-1));
  EXPECT_EQ("Excepted type NUMBER at stack position -1 but found STRING (call stack not available)",
            thrown<lua::LuaException>([&] { state.toNumber(-1); }));
  EXPECT_EQ(lua::LuaState::TYPE_INVALID, state.type(state.top() + 1));
  EXPECT_EQ("Excepted type NIL at stack position 5 but found INVALID (call stack not available)",
            thrown<lua::LuaException>([&] { state.checkType(state.top() + 4, lua::LuaState::TYPE_NIL); }));
  state.pushNumber(1);
  EXPECT_EQ("Excepted type BOOLEAN at stack position -1 but found NUMBER (call stack not available)",
            thrown<lua::LuaException>([&] { state.toBoolean(-1); }));
  EXPECT_EQ("Excepted type STRING at stack position -1 but found NUMBER (call stack not available)",
            thrown<lua::LuaException>([&] { state.toString(-1); }));
}

TEST_F(LuaStateTest, TypeTexts) {
  const char* texts[] = {"NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING",
                         "TABLE", "FUNCTION", "USERDATA", "THREAD"};
  for (int t = 0; t <= 8; ++t) EXPECT_STREQ(texts[t], lua::LuaState::toString(static_cast<lua::LuaState::Type>(t)));
  EXPECT_STREQ("INVALID", lua::LuaState::toString(lua::LuaState::TYPE_INVALID));
  EXPECT_STREQ("INVALID", lua::LuaState::toString(static_cast<lua::LuaState::Type>(9)));
}

// An input stream that serves a text and can be made to fail at a given read.
class TestStream : public io::InputStream {
 public:
  TestStream(const std::string& text, int failAtRead = -1) : m_text(text), m_failAt(failAtRead) {}
  int read(void* data, int size) override {
    if (m_reads++ == m_failAt) lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from test stream", size)));
    const int n = std::min<int>(size, static_cast<int>(m_text.size()) - m_pos);
    std::memcpy(data, m_text.data() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    m_largest = std::max(m_largest, size);
    return n;
  }
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return static_cast<int>(m_text.size()) - m_pos; }
  lang::String toString() const override { return "test stream"; }

  std::string m_text;
  int m_failAt;
  int m_reads = 0;
  int m_pos = 0;
  int m_largest = 0;
};

std::string bytecodeOf(const char* code) {
  lua_State* L = luaL_newstate();
  EXPECT_EQ(0, luaL_loadstring(L, code));
  std::string out;
  lua_dump(L, [](lua_State*, const void* p, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
    return 0;
  }, &out);
  lua_close(L);
  return out;
}

TEST_F(LuaStateTest, CompileCases) {
  std::string bigChunk;
  for (int i = 0; i < 400; ++i) bigChunk += "a" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  const std::string bytecode = bytecodeOf("ran = true");

  struct Case {
    const char* what;
    std::string text;
    int count;             // bytes handed to compile; -1: all
    int failAtRead;        // read on which the stream throws; -1: never
    const char* name;
    bool emptyEnv;
    const char* error;     // expected message; null: runs
    bool exceptionIsIO;    // the stream's own exception comes out
    bool runs;             // "ran" is set afterwards
  } cases[] = {
      {"runs", "ran = true", -1, -1, "chunk", false, nullptr, false, true},
      {"count 0 runs an empty chunk", "ran = true", 0, -1, "chunk", false, nullptr, false, false},
      {"count below the text reads only that much", "ran = true  ran = nil", 10, -1, "chunk", false, nullptr, false, true},
      {"count beyond the stream reads what is there", "ran = true", 5000, -1, "chunk", false, nullptr, false, true},
      {"syntax error", "ran = true\nx = = 1", -1, -1, "bad",  false,
       "Error while compiling Lua: [string \"bad\"]:2: unexpected symbol near '='", false, false},
      {"truncated chunk that would compile", bigChunk + "ran = true", -1, 1, "chunk", false,
       "Failed to read 2048 bytes from test stream", true, false},
      {"stream fails at once", "ran = true", -1, 0, "chunk", false,
       "Failed to read 10 bytes from test stream", true, false},
      {"precompiled chunk", bytecode, -1, -1, "binary", false,
       "Error while compiling Lua: binary: precompiled chunks are not accepted", false, false},
      {"empty environment handle", "ran = true", -1, -1, "chunk", true,
       "Excepted type TABLE at stack position -1 but found NIL (call stack not available)", false, false},
      {"run-time error after an assignment", "ran = true\nlocal x = nil\nx()", -1, -1, "chunk", false,
       "[string \"chunk\"]:3: attempt to call local 'x' (a nil value) (call stack not available)", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(state, "ran = nil");
    const int top = state.top();
    TestStream in(c.text, c.failAtRead);
    lua::LuaTable empty;
    auto compile = [&] {
      state.compile(&in, c.count < 0 ? in.available() : c.count, c.name, c.emptyEnv ? &empty : nullptr);
    };
    if (!c.error) {
      compile();
    } else if (c.exceptionIsIO) {
      EXPECT_EQ(c.error, thrown<io::IOException>(compile));
    } else {
      const std::string m = thrown<lua::LuaException>(compile);
      EXPECT_EQ(c.error, m.substr(0, std::strlen(c.error)));
    }
    EXPECT_EQ(c.runs, state.globals().isBoolean("ran"));
    EXPECT_EQ(top, state.top());
    EXPECT_LE(in.m_largest, 2048);
  }
}

TEST_F(LuaStateTest, ChunkNameKeepsFifteenBytes) {
  EXPECT_EQ("x\nCall stack:\nabcdefghijklmno(1)\n(end)\n", scriptFailure(state, "error('x')", "abcdefghijklmnopqrst"));
}

TEST_F(LuaStateTest, EnvironmentReceivesTheChunksGlobals) {
  lua::LuaTable env(&state);
  run(state, "inEnv = 1", "test", &env);
  run(state, "inGlobals = 2");
  EXPECT_EQ(1, env.getNumber("inEnv"));
  EXPECT_FALSE(state.globals().isNumber("inEnv"));
  EXPECT_EQ(2, state.globals().getNumber("inGlobals"));
  EXPECT_FALSE(env.isNumber("inGlobals"));
  // The environment alone is visible: the libraries are not.
  EXPECT_NE(std::string::npos, thrown<lua::LuaException>([&] { run(state, "print(1)", "test", &env); })
                                   .find("attempt to call global 'print' (a nil value)"));
}

TEST_F(LuaStateTest, NativeExceptionsComeOutAsThemselves) {
  EXPECT_EQ("disk full", thrown<io::IOException>([&] { inProbe("fail('disk full')"); }));
  EXPECT_THROW(inProbe("failStd()"), std::length_error);
  // Through two crossings: script -> native -> script -> native.
  inProbe("function inner() fail('nested') end");
  EXPECT_EQ("nested", thrown<io::IOException>([&] { inProbe("callInner()"); }));
  // The scripts' error below a native function keeps the levels of both scripts.
  inProbe("function inner() error('from error') end");
  EXPECT_EQ("from error\nCall stack:\ntest(1)\n=[C](-1)\ntest(1)\n(end)\n", probeFailure("callInner()"));
}

TEST_F(LuaStateTest, ScriptPcallAbsorbsEveryKindOfError) {
  inProbe(
      "ok1, e1 = pcall(fail, 'absorbed')\n"
      "ok2, e2 = pcall(error, 'scripted')\n"
      "ok3, e3 = pcall(function() local x; x() end)\n"
      "ok4, e4 = pcall(pair, 'not a number', 1)\n"
      "t1, t2, t4 = type(e1), type(e2), type(e4)\n"
      "after = true\n");
  for (const char* ok : {"ok1", "ok2", "ok3", "ok4"}) EXPECT_FALSE(probe.getBoolean(ok)) << ok;
  EXPECT_EQ("userdata", luatest::text(probe.getString("t1")));
  EXPECT_EQ("userdata", luatest::text(probe.getString("t2")));
  EXPECT_EQ("userdata", luatest::text(probe.getString("t4")));
  EXPECT_EQ("[string \"test\"]:3: attempt to call local 'x' (a nil value)", luatest::text(probe.getString("e3")));
  EXPECT_TRUE(probe.getBoolean("after"));
  EXPECT_TRUE(probe.m_pairs.empty());
  // A caught native error passed on by error() is still the native exception.
  EXPECT_EQ("again", thrown<io::IOException>([&] { inProbe("local ok, e = pcall(fail, 'again') error(e)"); }));
}

TEST_F(LuaStateTest, AThousandErrorsInARowLeaveTheStateWorking) {
  inProbe(
      "function nativeFailure() fail('native') end\n"
      "function scriptError() error('scripted') end\n"
      "function luaFailure() local t; t.x = 1 end\n"
      "function typeFailure() twice('2') end\n"
      "function absorbed() for i = 1, 1000 do assert(not pcall(fail, 'x')) end return true end\n"
      "function normal() result = twice(21) end\n");
  const int top = state.top();
  for (int i = 0; i < 1000; ++i) {
    switch (i % 4) {
      case 0: EXPECT_THROW(probe.call("nativeFailure"), io::IOException); break;
      case 1: EXPECT_THROW(probe.call("scriptError"), lua::LuaException); break;
      case 2: EXPECT_THROW(probe.call("luaFailure"), lua::LuaException); break;
      case 3: EXPECT_THROW(probe.call("typeFailure"), lua::LuaException); break;
    }
  }
  probe.call("absorbed");
  probe.call("normal");
  EXPECT_EQ(42, probe.getNumber("result"));
  EXPECT_EQ(top, state.top());
  // Deep nesting still works after all that (no call depth was left behind).
  inProbe("function inner() depth = (depth or 0) + 1 if depth < 50 then callInner() end end");
  inProbe("callInner()");
  EXPECT_EQ(50, probe.getNumber("depth"));
}

TEST_F(LuaStateTest, NativeFunctionsWorkInsideCoroutines) {
  inProbe(
      "local co = coroutine.create(function(a)\n"
      "  local r = twice(a)\n"
      "  coroutine.yield(r, countArgs(1, 2, 3))\n"
      "  pair(r, 1)\n"
      "  return twice(r)\n"
      "end)\n"
      "ok1, r1, n1 = coroutine.resume(co, 2)\n"
      "ok2, r2 = coroutine.resume(co)\n"
      "ok3, e3 = coroutine.resume(coroutine.create(function() fail('in coroutine') end))\n"
      "ok4, e4 = coroutine.resume(coroutine.create(function() twice('x') end))\n");
  EXPECT_TRUE(probe.getBoolean("ok1"));
  EXPECT_EQ(4, probe.getNumber("r1"));
  EXPECT_EQ(3, probe.getNumber("n1"));  // the coroutine's own stack
  EXPECT_TRUE(probe.getBoolean("ok2"));
  EXPECT_EQ(8, probe.getNumber("r2"));
  EXPECT_EQ(std::vector<float>{5}, probe.m_pairs);
  EXPECT_FALSE(probe.getBoolean("ok3"));
  EXPECT_FALSE(probe.getBoolean("ok4"));
  // An error that a wrapped coroutine passes on reaches native code as itself.
  EXPECT_EQ("wrapped", thrown<io::IOException>([&] { inProbe("coroutine.wrap(function() fail('wrapped') end)()"); }));
  EXPECT_EQ("Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\ntest(1)\n(end)\n",
            probeFailure("coroutine.wrap(function() twice('x') end)()"));
}

TEST_F(LuaStateTest, CallIsProtectedAndKeepsResults) {
  run(state, "function add(a, b) return a + b end function boom() error('b') end");
  lua::LuaStackRestore guard(&state);
  const int top = state.top();
  state.globals().pushMember("add");
  state.pushNumber(2);
  state.pushNumber(3);
  state.call(2, 1);
  EXPECT_EQ(5, state.toNumber(-1));
  state.pop(1);
  state.globals().pushMember("boom");
  EXPECT_THROW(state.call(0, 0), lua::LuaException);
  EXPECT_EQ(top, state.top());
}

TEST_F(LuaStateTest, PanicPathForErrorsOutsideAnyCall) {
  // A metamethod that fails while native code stores through setTable.
  run(state, "guarded = setmetatable({}, {__newindex = function() local x; x() end})");
  {
    lua::LuaStackRestore guard(&state);
    state.globals().pushMember("guarded");
    state.pushString("key");
    state.pushNumber(1);
    EXPECT_EQ("[string \"test\"]:1: attempt to call local 'x' (a nil value) (call stack not available)",
              thrown<lua::LuaException>([&] { state.setTable(-3); }));
  }
  run(state, "after = 1");
  EXPECT_EQ(1, state.globals().getNumber("after"));
}

TEST_F(LuaStateTest, PushesLongAndShortStringsWhole) {
  for (int n : {0, 1, 255, 256, 300, 5000}) {
    const lang::String s(std::string(static_cast<size_t>(n), 'q').c_str());
    state.globals().setString("text", s);
    run(state, "n = #text");
    EXPECT_EQ(n, state.globals().getNumber("n")) << n;
  }
  inProbe("n = #echo(string.rep('a', 300))");
  EXPECT_EQ(300, probe.getNumber("n"));
  inProbe("cut = echo('ab\\0cd')");
  EXPECT_EQ("ab", luatest::text(probe.getString("cut")));
}

}  // namespace
