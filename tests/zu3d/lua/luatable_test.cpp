// Table handles: strict getters, lenient testers, raw setters, counting, and the
// life of the registry references behind the handles.
#include "LuaTestSupport.h"

#include <lua/LuaStackRestore.h>

#include <functional>
#include <string>

using luatest::run;
using luatest::text;

namespace {

struct LuaTableTest : ::testing::Test {
  lua::LuaState state;

  // Fetches a global by name with the strict getter, so a global that is missing or not a table
  // throws LuaException instead of returning an empty handle.
  lua::LuaTable global(const char* name) { return state.globals().getTable(name); }
  // Runs the collector twice and then checks whether the table stored in the weak-valued global
  // "weak" is still there. The test must create "weak" first. The answer is true only while some
  // handle still references that table.
  bool alive(const char* weakSlot) {
    run(state, std::string("collectgarbage() collectgarbage() present = weak.") + weakSlot + " ~= nil");
    return state.globals().getBoolean("present");
  }
};

// Every answer as text, so one table holds the getters' values and their errors.
template <class F>
std::string answer(F&& f) {
  // Turns a LuaException into "error: " plus its message, so one expected string covers both a
  // value and a failure. Other exception types pass through.
  try {
    return f();
  } catch (const lua::LuaException& e) {
    return "error: " + luatest::message(e);
  }
}

std::string number(float v) { return std::to_string(v).substr(0, std::to_string(v).find('.')); }
std::string yesNo(bool b) { return b ? "true" : "false"; }

// The getters demand the exact Lua type and throw otherwise. The testers are looser: a numeric
// string counts as a number, and a number counts as a string. Neither kind consults __index.
// "missing" and key 4 read as NIL even though the metatable would return 99.
TEST_F(LuaTableTest, StrictGettersAndLenientTesters) {
  // "cut" holds a zero byte. The case below expects getString to end the text there, giving "ab".
  run(state,
      "t = { num = 3, numstr = '3', str = 'abc', yes = true, sub = { 1 }, fn = print, cut = 'ab\\0cd',"
      "      [1] = 10, [2] = 20, [3] = 30 }"
      "setmetatable(t, { __index = function() return 99 end })");
  const lua::LuaTable t = global("t");
  const lang::String numKey("num");
  const lang::String subKey("sub");
  // Each case pairs a label with a deferred call and the text it must produce. The calls run only
  // inside answer(), so throwing cases are caught.
  const struct {
    const char* what;
    std::function<std::string()> get;
    const char* expected;
  } cases[] = {
      {"getNumber number", [&] { return number(t.getNumber("num")); }, "3"},
      {"getNumber String key", [&] { return number(t.getNumber(numKey)); }, "3"},
      {"getNumber integer key", [&] { return number(t.getNumber(2)); }, "20"},
      {"getNumber numeric string", [&] { return number(t.getNumber("numstr")); },
       "error: Tried to get value numstr from table, but type was STRING instead of NUMBER"},
      {"getNumber missing (no __index)", [&] { return number(t.getNumber("missing")); },
       "error: Tried to get value missing from table, but type was NIL instead of NUMBER"},
      {"getNumber beyond the list", [&] { return number(t.getNumber(4)); },
       "error: Tried to get value 4 from table, but type was NIL instead of NUMBER"},
      {"getString string", [&] { return text(t.getString("str")); }, "abc"},
      {"getString integer key", [&] { return text(t.getString(1)); },
       "error: Tried to get value 1 from table, but type was NUMBER instead of STRING"},
      {"getString number", [&] { return text(t.getString("num")); },
       "error: Tried to get value num from table, but type was NUMBER instead of STRING"},
      {"getString ends at a zero byte", [&] { return text(t.getString("cut")); }, "ab"},
      {"getBoolean boolean", [&] { return yesNo(t.getBoolean("yes")); }, "true"},
      {"getBoolean number", [&] { return yesNo(t.getBoolean("num")); },
       "error: Tried to get value num from table, but type was NUMBER instead of BOOLEAN"},
      {"getTable table", [&] { return number(t.getTable("sub").getNumber(1)); }, "1"},
      {"getTable String key", [&] { return number(t.getTable(subKey).getNumber(1)); }, "1"},
      {"getTable function", [&] { return yesNo(t.getTable("fn").size() > 0); },
       "error: Tried to get value fn from table, but type was FUNCTION instead of TABLE"},
      {"getTable integer key", [&] { return yesNo(t.getTable(1).size() > 0); },
       "error: Tried to get value 1 from table, but type was NUMBER instead of TABLE"},
      {"isNumber number", [&] { return yesNo(t.isNumber("num")); }, "true"},
      {"isNumber numeric string", [&] { return yesNo(t.isNumber("numstr")); }, "true"},
      {"isNumber text", [&] { return yesNo(t.isNumber("str")); }, "false"},
      {"isNumber missing", [&] { return yesNo(t.isNumber("missing")); }, "false"},
      {"isNumber String key", [&] { return yesNo(t.isNumber(numKey)); }, "true"},
      {"isNumber integer key", [&] { return yesNo(t.isNumber(3)); }, "true"},
      {"isString number", [&] { return yesNo(t.isString("num")); }, "true"},
      {"isString numeric string", [&] { return yesNo(t.isString("numstr")); }, "true"},
      {"isString boolean", [&] { return yesNo(t.isString("yes")); }, "false"},
      {"isBoolean boolean", [&] { return yesNo(t.isBoolean("yes")); }, "true"},
      {"isBoolean number", [&] { return yesNo(t.isBoolean("num")); }, "false"},
      {"isTable table", [&] { return yesNo(t.isTable("sub")); }, "true"},
      {"isTable String key", [&] { return yesNo(t.isTable(subKey)); }, "true"},
      {"isTable integer key", [&] { return yesNo(t.isTable(1)); }, "false"},
      {"isTable missing", [&] { return yesNo(t.isTable("missing")); }, "false"},
  };
  // Every case, including those that throw, must leave the Lua stack at the height it had before.
  const int top = state.top();
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, answer(c.get)) << c.what;
    EXPECT_EQ(top, state.top()) << c.what;
  }
}

// __newindex records every key assigned through Lua. After all the setters run, #log must still be
// 0, which shows that the setters store values raw and bypass metamethods.
TEST_F(LuaTableTest, SettersAreRawAndScriptsSeeTheValues) {
  run(state,
      "log = {}"
      "t = setmetatable({}, { __newindex = function(t, k, v) log[#log + 1] = k end })");
  lua::LuaTable t = global("t");
  // Constructing from a state creates a new empty Lua table owned by this handle.
  lua::LuaTable sub(&state);
  sub.setNumber("x", 1.5f);
  t.setBoolean("flag", true);
  t.setBoolean(lang::String("off"), false);
  t.setNumber("n", 0.25f);
  t.setString("s", "text");
  t.setString("ls", lang::String("pool text"));
  t.setString(2, lang::String("second"));
  // The handle, String-key and pointer setters all store the same table. The script compares them
  // by identity with t.sub, so no copy is made.
  t.setTable("sub", sub);
  t.setTable(lang::String("same"), sub);
  t.setTable("ptr", &sub);
  run(state,
      "ok = t.flag == true and t.off == false and t.n == 0.25 and t.s == 'text' and t.ls == 'pool text'"
      "  and t[2] == 'second' and t.sub.x == 1.5 and t.same == t.sub and t.ptr == t.sub and #log == 0");
  EXPECT_TRUE(state.globals().getBoolean("ok"));

  // Storing a default (empty) handle or a null pointer sets the field to nil, just as remove does.
  // Still nothing reaches __newindex.
  lua::LuaTable empty;
  t.setTable("sub", empty);
  t.setTable("ptr", nullptr);
  t.remove(lang::String("same"));
  run(state, "ok = t.sub == nil and t.ptr == nil and t.same == nil and #log == 0");
  EXPECT_TRUE(state.globals().getBoolean("ok"));
}

// size counts every key-value pair rather than the # length. {1, 2, 3, name} gives 4. Clearing
// t[2] gives 3. Adding the keys true, 0.5 and t itself gives 6. A new table gives 0.
TEST_F(LuaTableTest, SizeCountsEveryPair) {
  run(state, "t = { 1, 2, 3, name = 'x' }");
  lua::LuaTable t = global("t");
  EXPECT_EQ(4, t.size());
  run(state, "t[2] = nil");
  EXPECT_EQ(3, t.size());
  run(state, "t[true] = 1 t[0.5] = 2 t[t] = 3");
  EXPECT_EQ(6, t.size());
  EXPECT_EQ(0, lua::LuaTable(&state).size());
}

// Each pushMember call adds exactly one value. The missing key "b" pushes nil even though __index
// would return 1. The guard restores the stack when the test ends.
TEST_F(LuaTableTest, PushMemberLeavesOnlyTheValue) {
  run(state, "t = setmetatable({ a = 5 }, { __index = function() return 1 end })");
  lua::LuaStackRestore guard(&state);
  const int top = state.top();
  global("t").pushMember("a");
  global("t").pushMember("b");
  EXPECT_EQ(top + 2, state.top());
  EXPECT_EQ(5, state.toNumber(-2));
  EXPECT_EQ(lua::LuaState::TYPE_NIL, state.type(-1));
}

// "weak" holds its values weakly, so an entry disappears once no handle references the table.
// alive() reports which tables are still held.
TEST_F(LuaTableTest, HandlesKeepTheirTableAliveAndLetGo) {
  run(state, "weak = setmetatable({}, { __mode = 'v' })");
  lua::LuaTable weak = global("weak");

  // The first handle is allocated on the heap so it can be destroyed while its copy stays alive.
  auto* first = new lua::LuaTable(&state);
  weak.setTable("a", *first);
  lua::LuaTable copy(*first);
  delete first;
  EXPECT_TRUE(alive("a"));  // the copy holds its own reference
  copy.setNumber("x", 7);
  run(state, "x = weak.a.x");
  EXPECT_EQ(7, state.globals().getNumber("x"));

  const lua::LuaTable& self = copy;
  // Assigning a handle to itself must not release the reference it is about to keep.
  copy = self;  // self-assignment keeps the table
  EXPECT_TRUE(alive("a"));
  EXPECT_EQ(7, copy.getNumber("x"));

  lua::LuaTable other(&state);
  weak.setTable("b", other);
  copy = other;  // the old table is let go, the new one is held twice
  EXPECT_FALSE(alive("a"));
  // Resetting "other" leaves "copy" as the last holder of b. b is released only when copy is reset
  // below.
  other = lua::LuaTable();
  EXPECT_TRUE(alive("b"));
  copy = lua::LuaTable();
  EXPECT_FALSE(alive("b"));
}

// A default handle, a copy of it, an assignment from it, and a handle built from a null state all
// refer to no table. Each one throws the same message on use.
TEST_F(LuaTableTest, DefaultHandleIsEmptyAndCopiesAsEmpty) {
  lua::LuaTable empty;
  lua::LuaTable copy(empty);
  lua::LuaTable assigned(&state);
  assigned = empty;
  lua::LuaTable fromNull(nullptr);
  for (lua::LuaTable* t : {&empty, &copy, &assigned, &fromNull}) {
    EXPECT_EQ("Tried to use a Lua table handle that refers to no table",
              luatest::thrown<lua::LuaException>([&] { t->size(); }));
  }
}

// Every member, including the setters and the stream calls, throws on an empty handle.
TEST_F(LuaTableTest, EveryUseOfAnEmptyHandleThrows) {
  lua::LuaTable e;
  const lang::String k("k");
  io::ByteArrayOutputStream out(0);
  io::ByteArrayInputStream in("x = 1", 5);
  const std::function<void()> uses[] = {
      [&] { e.getBoolean("k"); },   [&] { e.getNumber("k"); },     [&] { e.getNumber(k); },
      [&] { e.getNumber(1); },      [&] { e.getString("k"); },     [&] { e.getString(1); },
      [&] { e.getTable("k"); },     [&] { e.getTable(k); },        [&] { e.getTable(1); },
      [&] { e.isBoolean("k"); },    [&] { e.isTable("k"); },       [&] { e.isTable(k); },
      [&] { e.isTable(1); },        [&] { e.isNumber("k"); },      [&] { e.isNumber(k); },
      [&] { e.isNumber(1); },       [&] { e.isString("k"); },      [&] { e.setBoolean("k", true); },
      [&] { e.setBoolean(k, true); }, [&] { e.setNumber("k", 1); }, [&] { e.setString("k", "v"); },
      [&] { e.setString("k", k); }, [&] { e.setString(1, k); },    [&] { e.setTable("k", nullptr); },
      [&] { e.setTable("k", e); },  [&] { e.setTable(k, e); },     [&] { e.remove(k); },
      [&] { e.size(); },            [&] { e.pushMember("k"); },    [&] { e.write(&out, 0, false); },
      [&] { e.read(&in); },
  };
  for (const auto& use : uses) EXPECT_THROW(use(), lua::LuaException);
  // The throws happen before any I/O: nothing is written to out, and all 5 bytes of in remain
  // unread.
  EXPECT_EQ(0, out.toByteArray().size());
  EXPECT_EQ(5, in.available());
}

}  // namespace
