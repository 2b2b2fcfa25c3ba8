// Native objects: the table they publish, dispatch of every signature shape the
// engine's objects use, state methods, and calls into script functions.
#include "LuaTestSupport.h"

#include <lua/LuaObject.h>
#include <lua/LuaRawMethodDispatcher.h>

#include <cstdio>
#include <memory>
#include <string>

using luatest::run;
using luatest::text;
using luatest::thrown;

namespace {

std::string show(float v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
  return buf;
}
std::string show(bool b) { return b ? "true" : "false"; }
std::string show(const lang::String& s) { return "'" + text(s) + "'"; }

// Records the arguments of every call as "(a,b,...)".
class Recorder : public lua::LuaObject {
 public:
  explicit Recorder(lua::LuaState* state) : lua::LuaObject(state) {
    typedef lang::String S;
    static const lua::LuaMethod<Recorder> functions[] = {
        {"v0", &Recorder::rec<>},
        {"v1", &Recorder::rec<float>},
        {"v2", &Recorder::rec<float, float>},
        {"v3", &Recorder::rec<float, float, float>},
        {"v4", &Recorder::rec<float, float, float, float>},
        {"v9", &Recorder::rec<float, float, float, float, float, float, float, float, float>},
        {"v8b", &Recorder::rec<float, float, float, float, float, float, float, float, bool>},
        {"vb", &Recorder::rec<bool>},
        {"vs", &Recorder::rec<S>},
        {"vsf", &Recorder::rec<S, float>},
        {"vsff", &Recorder::rec<S, float, float>},
        {"vs4f", &Recorder::rec<S, float, float, float, float>},
        {"vs4fb", &Recorder::rec<S, float, float, float, float, bool>},
        {"vs6f", &Recorder::rec<S, float, float, float, float, float, float>},
        {"vsb", &Recorder::rec<S, bool>},
        {"vss", &Recorder::rec<S, S>},
        {"vssf", &Recorder::rec<S, S, float>},
        {"vssb", &Recorder::rec<S, S, bool>},
        {"vss6fb", &Recorder::rec<S, S, float, float, float, float, float, float, bool>},
        {"vss7fbb", &Recorder::rec<S, S, float, float, float, float, float, float, float, bool, bool>},
        {"b0", &Recorder::answer<bool>},
        {"bs", &Recorder::answer<bool, S>},
        {"f0", &Recorder::answer<float>},
        {"ff", &Recorder::answer<float, float>},
        {"fs", &Recorder::answer<float, S>},
        {"sss", &Recorder::answer<S, S, S>},
        {"constant", &Recorder::constant},
        {"address", &Recorder::address},  // a state method in a table
    };
    registerMethods(this, functions);
    registerLuaMethod("two", this, &Recorder::two);
  }

  template <class... A>
  void rec(A... args) {
    std::string line;
    ((line += (line.empty() ? "" : ",") + show(args)), ...);
    m_log += "(" + line + ")";
  }
  // Records like rec and gives a fixed result of type R.
  template <class R, class... A>
  R answer(A... args) {
    rec(args...);
    return result(static_cast<R*>(nullptr));
  }
  float constant() const { return 7; }
  int two(lua::LuaState* state) {
    state->pushNumber(1);
    state->pushString("second");
    return 2;
  }
  int address(lua::LuaState* state) {
    state->pushLightUserData(this);
    return 1;
  }

  // One more function, after construction.
  template <class M>
  void add(const char* name, M method) {
    const lua::LuaMethod<Recorder> row[] = {{name, method}};
    registerMethods(this, row);
  }

  std::string m_log;

 private:
  static bool result(bool*) { return true; }
  static float result(float*) { return 2.5f; }
  static lang::String result(lang::String*) { return "joined"; }
};

struct LuaObjectTest : ::testing::Test {
  lua::LuaState state;
  Recorder obj{&state};

  LuaObjectTest() {
    state.globals().setTable("obj", obj);
    run(state, "setmetatable(obj, { __index = _G })");
  }
  void inObj(const std::string& code) { run(state, code, "test", &obj); }
};

TEST_F(LuaObjectTest, TableHoldsTheObjectGlobalsAndItself) {
  run(state, "ok = type(obj[0]) == 'userdata' and obj[0] == obj.address() and obj._G == _G and obj.this == obj");
  EXPECT_TRUE(state.globals().getBoolean("ok"));
}

TEST_F(LuaObjectTest, EverySignatureShapeDispatches) {
  const struct {
    const char* call;
    const char* log;
    const char* results;  // result count and first result
  } cases[] = {
      {"v0()", "()", "0 nil"},
      {"v1(1.5)", "(1.5)", "0 nil"},
      {"v2(1, 2)", "(1,2)", "0 nil"},
      {"v3(1, 2, 3)", "(1,2,3)", "0 nil"},
      {"v4(1, 2, 3, 4)", "(1,2,3,4)", "0 nil"},
      {"v9(1, 2, 3, 4, 5, 6, 7, 8, 9)", "(1,2,3,4,5,6,7,8,9)", "0 nil"},
      {"v8b(1, 2, 3, 4, 5, 6, 7, 8, true)", "(1,2,3,4,5,6,7,8,true)", "0 nil"},
      {"vb(false)", "(false)", "0 nil"},
      {"vs('a')", "('a')", "0 nil"},
      {"vsf('a', -1)", "('a',-1)", "0 nil"},
      {"vsff('a', 1, 2)", "('a',1,2)", "0 nil"},
      {"vs4f('a', 1, 2, 3, 4)", "('a',1,2,3,4)", "0 nil"},
      {"vs4fb('a', 1, 2, 3, 4, true)", "('a',1,2,3,4,true)", "0 nil"},
      {"vs6f('fire', 1, 2, 3, 4, 5, 6)", "('fire',1,2,3,4,5,6)", "0 nil"},
      {"vsb('a', true)", "('a',true)", "0 nil"},
      {"vss('a', 'b')", "('a','b')", "0 nil"},
      {"vssf('a', 'b', 0.5)", "('a','b',0.5)", "0 nil"},
      {"vssb('a', 'b', false)", "('a','b',false)", "0 nil"},
      {"vss6fb('a', 'b', 1, 2, 3, 4, 5, 6, true)", "('a','b',1,2,3,4,5,6,true)", "0 nil"},
      {"vss7fbb('a', 'b', 1, 2, 3, 4, 5, 6, 7, true, false)", "('a','b',1,2,3,4,5,6,7,true,false)", "0 nil"},
      {"b0()", "()", "1 true"},
      {"bs('x')", "('x')", "1 true"},
      {"f0()", "()", "1 2.5"},
      {"ff(3)", "(3)", "1 2.5"},
      {"fs('x')", "('x')", "1 2.5"},
      {"sss('a', 'b')", "('a','b')", "1 joined"},
      {"constant()", "", "1 7"},
      // Arguments beyond the parameters are ignored.
      {"v1(1, 2, 'x', {})", "(1)", "0 nil"},
      {"v0(1)", "()", "0 nil"},
  };
  for (const auto& c : cases) {
    obj.m_log.clear();
    inObj(std::string("local function count(...) return select('#', ...), (...) end\n"
                      "local n, r = count(") + c.call + ")\nresults = n .. ' ' .. tostring(r)");
    EXPECT_EQ(c.log, obj.m_log) << c.call;
    EXPECT_EQ(c.results, text(obj.getString("results"))) << c.call;
  }
}

TEST_F(LuaObjectTest, WrongAndMissingArgumentsAreRefusedBeforeTheCall) {
  const std::string trace = "\nCall stack:\ntest(1)\n(end)\n";
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"v2(1, '2')", "Excepted type NUMBER at stack position 2 but found STRING"},
      {"v1('1')", "Excepted type NUMBER at stack position 1 but found STRING"},
      {"v1(true)", "Excepted type NUMBER at stack position 1 but found BOOLEAN"},
      {"v1()", "Excepted type NUMBER at stack position 1 but found INVALID"},
      {"v2(1)", "Excepted type NUMBER at stack position 2 but found INVALID"},
      {"vb(nil)", "Excepted type BOOLEAN at stack position 1 but found NIL"},
      {"vb(0)", "Excepted type BOOLEAN at stack position 1 but found NUMBER"},
      {"vs(5)", "Excepted type STRING at stack position 1 but found NUMBER"},
      {"vss('a', {})", "Excepted type STRING at stack position 2 but found TABLE"},
      {"vsb('a', 'true')", "Excepted type BOOLEAN at stack position 2 but found STRING"},
      {"vss7fbb('a', 'b', 1, 2, 3, 4, 5, 6, 7, true)", "Excepted type BOOLEAN at stack position 11 but found INVALID"},
      {"v8b(1, 2, 3, 4, 5, 6, 7, 8, 9)", "Excepted type BOOLEAN at stack position 9 but found NUMBER"},
      {"fs(print)", "Excepted type STRING at stack position 1 but found FUNCTION"},
      // A method call passes the table first.
      {"this:v1(1)", "Excepted type NUMBER at stack position 1 but found TABLE"},
  };
  for (const auto& c : cases) {
    obj.m_log.clear();
    EXPECT_EQ(c.message + trace, thrown<lua::LuaException>([&] { inObj(c.call); })) << c.call;
    EXPECT_EQ("", obj.m_log) << c.call;
  }
}

TEST_F(LuaObjectTest, StateMethodsPushTheirOwnResults) {
  inObj("a, b, c = two()");
  EXPECT_EQ(1, obj.getNumber("a"));
  EXPECT_EQ("second", text(obj.getString("b")));
  EXPECT_FALSE(obj.isString("c"));
}

TEST_F(LuaObjectTest, OneTableOfMethodsServesEveryObjectOfItsClass) {
  // The class's table is built once; each object's closures reach that object.
  Recorder other(&state);
  state.globals().setTable("other", other);
  run(state, "own = obj.address() == obj[0] and other.address() == other[0] and obj[0] ~= other[0] other.v1(3)");
  EXPECT_TRUE(state.globals().getBoolean("own"));
  EXPECT_EQ("(3)", other.m_log);
  EXPECT_EQ("", obj.m_log);
}

TEST_F(LuaObjectTest, RegisteringANameAgainReplacesTheClosure) {
  obj.add("dup", &Recorder::rec<>);
  obj.add("dup", &Recorder::rec<float>);
  inObj("dup(4)");
  EXPECT_EQ("(4)", obj.m_log);
}

struct Base : lua::LuaObject {
  explicit Base(lua::LuaState* state) : lua::LuaObject(state) {
    lua::LuaFunctor f(this, &Base::value);
    registerClosure("value", &f, &lua::LuaRawMethodDispatcher<Base, float (Base::*)()>::dispatch);
  }
  virtual float value() { return 1; }
};

struct Derived : Base {
  explicit Derived(lua::LuaState* state) : Base(state) {}
  float value() override { return 2; }
};

TEST_F(LuaObjectTest, VirtualMethodsDispatchThroughTheObject) {
  Derived d(&state);
  run(state, "v = value()", "test", &d);
  EXPECT_EQ(2, d.getNumber("v"));
}

TEST_F(LuaObjectTest, CallsScriptFunctionsWithoutSelf) {
  inObj(
      "function none(...) n0 = select('#', ...) return 1, 2 end\n"
      "function pair(...) n2 = select('#', ...) a, b = ... return 'dropped' end\n"
      "function named(...) n4 = select('#', ...) s1, s2, x, y = ... end\n"
      "function flagged(...) n5 = select('#', ...) t1, t2, z, f = ... end\n"
      "function failing() error('inside') end\n");
  const int top = state.top();
  obj.call("none");
  obj.call<float, float>("pair", 1.5f, -2);
  obj.call<lang::String, lang::String, float, float>("named", "bird", "block", 3, 4);
  obj.call<lang::String, lang::String, float, bool>("flagged", "a", "b", 5, true);
  EXPECT_EQ(top, state.top());
  EXPECT_EQ(0, obj.getNumber("n0"));
  EXPECT_EQ(2, obj.getNumber("n2"));
  EXPECT_EQ(1.5f, obj.getNumber("a"));
  EXPECT_EQ(-2, obj.getNumber("b"));
  EXPECT_EQ(4, obj.getNumber("n4"));
  EXPECT_EQ("bird", text(obj.getString("s1")));
  EXPECT_EQ("block", text(obj.getString("s2")));
  EXPECT_EQ(4, obj.getNumber("y"));
  EXPECT_EQ(4, obj.getNumber("n5"));
  EXPECT_TRUE(obj.getBoolean("f"));

  EXPECT_EQ("attempt to call a nil value (call stack not available)",
            thrown<lua::LuaException>([&] { obj.call("missing"); }));
  EXPECT_EQ("attempt to call a nil value (call stack not available)",
            thrown<lua::LuaException>([&] { obj.call<float, float>("missing", 1, 2); }));
  EXPECT_EQ("inside\nCall stack:\ntest(5)\n(end)\n", thrown<lua::LuaException>([&] { obj.call("failing"); }));
  EXPECT_EQ(top, state.top());
}

TEST_F(LuaObjectTest, CallLooksTheFunctionUpRaw) {
  // A function reachable only through the metatable is not found.
  run(state, "function globalOnly() reached = true end");
  EXPECT_THROW(obj.call("globalOnly"), lua::LuaException);
  EXPECT_FALSE(state.globals().isBoolean("reached"));
}

}  // namespace

TEST_F(LuaObjectTest, ClosuresOfADestroyedObjectFailInsteadOfReachingIt) {
  auto gone = std::make_unique<Recorder>(&state);
  state.globals().setTable("gone", *gone);
  // One closure kept outside the table, one replaced in it (the old one still refers
  // to the object), one removed from it.
  run(state, "kept = gone.vs old = gone.v1 removed = gone.f0 gone.f0 = nil");
  gone->add("v1", &Recorder::rec<float>);
  gone.reset();

  const char* calls[] = {"gone.v0()", "kept('x')", "old(1)", "removed()", "gone.v1(2)", "gone.two()",
                         "gone.address()"};
  for (const char* call : calls)
    EXPECT_EQ("Called a function of a native object that no longer exists",
              thrown<lua::LuaException>([&] { run(state, call); }))
        << call;
  run(state, "caught = pcall(kept, 'x') gone0 = gone[0]");
  EXPECT_FALSE(state.globals().getBoolean("caught"));
  EXPECT_FALSE(state.globals().isBoolean("gone0"));
  run(state, "gone0 = type(gone[0])");
  EXPECT_EQ("nil", text(state.globals().getString("gone0")));
  // The other object is untouched.
  run(state, "obj.v0()");
  EXPECT_EQ("()", obj.m_log);
}
