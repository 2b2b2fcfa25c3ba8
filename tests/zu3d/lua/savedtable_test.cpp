// The saved-table text: the exact text of ordinary tables, and a write-read round trip
// that must give back the same data for hostile values as well.
#include "LuaTestSupport.h"

#include <io/IOException.h>

#include <lauxlib.h>

#include <algorithm>
#include <string>

using luatest::bytes;
using luatest::run;
using luatest::thrown;

namespace {

struct SavedTableTest : ::testing::Test {
  lua::LuaState state;

  SavedTableTest() {
    run(state,
        "function same(a, b)\n"
        "  if type(a) ~= type(b) then return false end\n"
        "  if type(a) == 'number' then\n"
        "    if a ~= a then return b ~= b end\n"
        "    return a == b and (a ~= 0 or 1/a == 1/b)\n"  // tells -0 from 0
        "  end\n"
        "  if type(a) ~= 'table' then return a == b end\n"
        "  for k, v in pairs(a) do if not same(v, b[k]) then return false end end\n"
        "  for k in pairs(b) do if a[k] == nil then return false end end\n"
        "  return true\n"
        "end\n"
        "function nest(n) local t = {} for i = 1, n do t = { t } end return t end\n");
  }

  // The text of the global table made by the given constructor.
  std::string textOf(const std::string& constructor) {
    run(state, "src = " + constructor);
    io::ByteArrayOutputStream out(0);
    state.globals().getTable("src").write(&out, 0, false);
    return bytes(out);
  }

  // Reads text into a new table published as the global "dst".
  void readBack(const std::string& text) {
    lua::LuaTable dst(&state);
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    dst.read(&in);
    state.globals().setTable("dst", dst);
  }
};

TEST_F(SavedTableTest, OrdinaryTablesKeepTheirExactText) {
  const struct {
    const char* table;
    const char* text;
    const char* otherOrder;  // the same entries in the other traversal order, if any
  } cases[] = {
      {"{ volume = 0.5, sound = true }", "volume = 0.5\nsound = true\n", "sound = true\nvolume = 0.5\n"},
      {"{ pos = { x = 1, y = 2 } }", "pos = {\n    x = 1,\n    y = 2,\n\n}\n", "pos = {\n    y = 2,\n    x = 1,\n\n}\n"},
      {"{ list = { 3, 4 } }", "list = {\n    3,4\n}\n", nullptr},
      {"{ empty = {} }", "empty = {\n\n}\n", nullptr},
      {"{ scores = { 10, 20, 30 } }", "scores = {\n    10,20,30\n}\n", nullptr},
      {"{ a = { b = { 1 } } }", "a = {\n    b = {\n        1\n    },\n\n}\n", nullptr},
      {"{ ratio = 0.333333 }", "ratio = 0.333333\n", nullptr},
      {"{ big = 1e+20 }", "big = 1e+20\n", nullptr},
      {"{ name = 'level 1' }", "name = \"level 1\"\n", nullptr},
      {"{ f = print }", "f = nil\n", nullptr},
      {"{ _G = _G, sub = { _G = 1 } }", "sub = {\n\n}\n", nullptr},
  };
  for (const auto& c : cases) {
    const std::string t = textOf(c.table);
    if (c.otherOrder && t != c.text) {
      EXPECT_EQ(c.otherOrder, t) << c.table;
    } else {
      EXPECT_EQ(c.text, t) << c.table;
    }
  }
}

TEST_F(SavedTableTest, HostileValuesGetReadableText) {
  const struct {
    const char* table;
    const char* text;
  } cases[] = {
      {"{ s = 'say \"hi\"\\\\\\n' }", "s = \"say \\\"hi\\\"\\\\\\n\"\n"},
      {"{ s = 'a\\0b\\1\\r' }", "s = \"a\\000b\\001\\r\"\n"},
      {"{ t = { ['two words'] = 1 } }", "t = {\n    [\"two words\"] = 1,\n\n}\n"},
      {"{ t = { ['end'] = 1 } }", "t = {\n    [\"end\"] = 1,\n\n}\n"},
      {"{ t = { [5] = 7 } }", "t = {\n    [5] = 7,\n\n}\n"},
      {"{ t = { [1.5] = 1 } }", "t = {\n    [1.5] = 1,\n\n}\n"},
      {"{ t = { [true] = 1 } }", "t = {\n    [true] = 1,\n\n}\n"},
      {"{ t = { 3, 4, x = 1 } }", "t = {\n    3,4,\n    x = 1,\n\n}\n"},
      {"{ x = 1/0 }", "x = 1e999\n"},
      {"{ x = -1/0 }", "x = -1e999\n"},
      {"{ n = 0/0 }", "n = 0/0\n"},
      {"{ z = -0 }", "z = -\"0\"\n"},
      {"{ t = { [1/0] = 1 } }", "t = {\n    [1e999] = 1,\n\n}\n"},
      {"{ n = 1234567 }", "n = 1234567\n"},
      {"{ n = 0.1 }", "n = 0.1\n"},
      {"{ n = 16777216 }", "n = 16777216\n"},
      {"{ t = (function() local t = {} t.me = t return t end)() }", "t = {\n    me = nil,\n\n}\n"},
      // At the top level only names make statements.
      {"{ ok = 1, [1] = 2, ['a b'] = 3, [true] = 4, [{}] = 5 }", "ok = 1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, textOf(c.table)) << c.table;
}

TEST_F(SavedTableTest, RoundTripGivesBackTheSameData) {
  const struct {
    const char* value;
    const char* expected;  // what reading gives back, when not the value itself
  } cases[] = {
      {"'plain'", nullptr},
      {"'say \"hi\"'", nullptr},
      {"'back\\\\slash'", nullptr},
      {"'line\\nend\\r'", nullptr},
      {"'nul\\0byte'", nullptr},
      {"'ctl\\1\\2\\31\\127\\0001'", nullptr},
      {"'utf8 \\195\\169 and \\255'", nullptr},
      {"''", nullptr},
      {"0", nullptr},
      {"0.1", nullptr},
      {"1/3", nullptr},
      {"-2.5", nullptr},
      {"1234567", nullptr},
      {"16777215", nullptr},
      {"3.4028235e38", nullptr},
      {"1.17549435e-38", nullptr},
      {"1.4e-45", nullptr},
      {"1/0", nullptr},
      {"-1/0", nullptr},
      {"0/0", nullptr},
      {"true", nullptr},
      {"false", nullptr},
      {"{}", nullptr},
      {"{ 1, 2, 3 }", nullptr},
      {"{ 10, 20, x = 1 }", nullptr},
      {"{ [5] = 7 }", nullptr},
      {"{ [0] = 1, [-1] = 2 }", nullptr},
      {"{ 1, 2, [4] = 4 }", nullptr},
      {"{ [1.5] = 'f', [true] = 't', [false] = 'f' }", nullptr},
      {"{ ['two words'] = 1, ['1abc'] = 2, ['end'] = 3, [''] = 4, ['with\"quote'] = 5, ['nl\\n'] = 6 }", nullptr},
      {"{ a = { b = { c = { 1, { 2 } } } } }", nullptr},
      {"(function() local t = {} for i = 1, 20 do t['k' .. i] = i end "
       "for i = 20, 1, -1 do t[i] = i * 2 end t[30] = 1 return t end)()", nullptr},
      {"(function() local t = { x = 1 } t[1] = 'a' t[2] = 'b' t[3] = 'c' return t end)()", nullptr},
      {"{ f = print, n = 1, co = coroutine.create(function() end) }", "{ n = 1 }"},
      {"{ _G = 1, a = { _G = 2, b = 1 } }", "{ a = { b = 1 } }"},
      {"{ [{}] = 1, [print] = 2, a = 3 }", "{ a = 3 }"},
      {"(function() local t = { a = 1 } t.me = t t.sub = { up = t } return t end)()", "{ a = 1, sub = {} }"},
      {"nest(149)", nullptr},
  };
  for (const auto& c : cases) {
    std::string t;
    try {
      t = textOf(std::string("{ v = ") + c.value + " }");
      readBack(t);
      run(state, std::string("expected = ") + (c.expected ? c.expected : c.value) + "\nok = same(expected, dst.v)");
      EXPECT_TRUE(state.globals().getBoolean("ok")) << c.value << "\n" << t;
    } catch (const lua::LuaException& e) {
      ADD_FAILURE() << c.value << ": " << luatest::message(e) << "\n" << t;
    }
  }
}

TEST_F(SavedTableTest, EveryNumberReadsBackIdenticallyInAnyOrder) {
  // Made at run time: a chunk of these as literals would itself merge 0 and -0.
  run(state, "Z = 0 NZ = -Z INF = 1/Z NINF = -INF NAN = Z/Z");
  const char* const specials[] = {"Z", "NZ", "INF", "NINF", "NAN"};
  int order[] = {0, 1, 2, 3, 4};
  int tables = 0;
  do {
    std::string list;
    for (int i : order) list += std::string(specials[i]) + ", ";
    // The same values as positional entries in this order, as named fields at the top
    // level and inside, and the infinities and -0 as keys.
    const std::string table = "{ a = " + std::string(specials[order[0]]) + ", b = " + specials[order[1]] +
                              ", c = " + specials[order[2]] + ", d = " + specials[order[3]] +
                              ", e = " + specials[order[4]] + ", list = { " + list + "}, " +
                              "keys = { [INF] = " + specials[order[0]] + ", [NINF] = " + specials[order[1]] +
                              ", [NZ] = " + specials[order[2]] + ", [1] = " + specials[order[3]] + " } }";
    const std::string text = textOf(table);
    readBack(text);
    run(state, "ok = same(src, dst)");
    EXPECT_TRUE(state.globals().getBoolean("ok")) << table << "\n" << text;
    ++tables;
  } while (std::next_permutation(order, order + 5));
  EXPECT_EQ(120, tables);
}

// Every hostile text below fails by what it does, counted, never by how long the
// machine takes: each would run for minutes, or for ever, unbounded.
TEST_F(SavedTableTest, HostileTextFailsWithinItsBudgetAndTheInterpreterStaysUsable) {
  std::string doubling = "s = 'xxxxxxxxxxxxxxxx'\n";  // 16 bytes, doubled 26 times: 1 GiB
  for (int i = 0; i < 26; ++i) doubling += "s = s .. s\n";
  // Two strings of 256 KiB that differ in their last byte, compared over and over.
  const std::string same(256 * 1024, 'x');
  const std::string compares = "s = '" + same + "'\nt = '" + same + "y'\nwhile true do v = s < t end\n";
  // A string that converts to a number only after 64 KiB of spaces, converted again and
  // again without any loop.
  std::string converts = "x = '1" + std::string(64 * 1024, ' ') + "'\n";
  for (int i = 0; i < 4000; ++i) converts += "a = -x\n";
  // One join that needs more memory than a text of 1 MiB may add.
  std::string join = "s = '" + std::string(1 << 20, 'x') + "'\nt = s";
  for (int i = 1; i < 50; ++i) join += " .. s";
  const std::string work = "saved table text runs too long";
  const struct {
    const char* what;
    std::string text;
    std::string failure;  // a part of the message
  } cases[] = {
      {"deep pattern match", "v = ('x'):rep(300000):match(('x?'):rep(300000))", "attempt to index a string value"},
      {"backtracking pattern", "v = ('a'):rep(40):find(('a*'):rep(40) .. 'b')", "attempt to index a string value"},
      {"string method by its table", "v = ('').rep", "attempt to index a string value"},
      {"string library by name", "v = string.rep('x', 1e9)", "attempt to index global 'string' (a nil value)"},
      {"endless loop", "while true do end", work},
      {"loop of string building", "s = 'x' while true do s = s .. s end", work},
      {"gigabyte string", doubling, work},
      {"long strings compared in a loop", compares, work},
      {"a long string converted without a loop", converts, work},
      {"arguments that grow with every call", "function f(...) return f(1, ...) end f()", work},
      {"one join past the memory cap", join, "Saved table text ByteArrayInputStream needs more than 48 MiB of memory"},
  };
  for (const auto& c : cases) {
    lua::LuaTable t(&state);
    io::ByteArrayInputStream in(c.text.data(), static_cast<int>(c.text.size()));
    const std::string m = thrown<lua::LuaException>([&] { t.read(&in); });
    EXPECT_NE(std::string::npos, m.find(c.failure)) << c.what << ": " << m.substr(0, 300);

    // A good saved table reads afterwards, and the game's scripts have their string
    // methods.
    readBack("a = 1\nb = { 'x', 2 }\n");
    run(state, "ok = dst.a == 1 and dst.b[1] == 'x' and ('ab'):upper() == 'AB'");
    EXPECT_TRUE(state.globals().getBoolean("ok")) << c.what;
  }
  // Nor is any memory limit or budget left behind.
  run(state, "big = ('x'):rep(40 * 1024 * 1024) ok = #big == 40 * 1024 * 1024 big = nil "
             "n = 0 for i = 1, 3000000 do n = n + 1 end ok = ok and n == 3000000");
  EXPECT_TRUE(state.globals().getBoolean("ok"));
}

TEST_F(SavedTableTest, AnEndlessTextStopsAtTheSameStatementEveryTime) {
  // A budget of time would stop it wherever the machine happened to be.
  const std::string text = "n = 0 while true do n = n + 1 end";
  float stoppedAt[3] = {};
  for (float& n : stoppedAt) {
    lua::LuaTable t(&state);
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    thrown<lua::LuaException>([&] { t.read(&in); });
    n = t.getNumber("n");
  }
  EXPECT_GT(stoppedAt[0], 100000.f);
  EXPECT_EQ(stoppedAt[0], stoppedAt[1]);
  EXPECT_EQ(stoppedAt[0], stoppedAt[2]);
}

TEST_F(SavedTableTest, LargeSavedTablesStillReadBack) {
  // About 5 MB of text, which takes more than the fixed 32 MiB to read: the limits
  // grow with the text.
  run(state,
      "src = {} for i = 1, 40000 do\n"
      "  src['obj' .. i] = { x = i * 1.5, y = -i, name = 'block' .. i, list = { 1, 2, 3, 'a' }, on = true }\n"
      "end\n");
  const std::string text = textOf("src");
  EXPECT_GT(text.size(), 4900000u);
  run(state, "collectgarbage()");  // no garbage to make room while it reads
  readBack(text);
  run(state, "ok = same(src, dst)");
  EXPECT_TRUE(state.globals().getBoolean("ok"));
}

TEST_F(SavedTableTest, NestingTooDeepToReadBackIsRefused) {
  run(state, "src = { v = nest(150) }");
  io::ByteArrayOutputStream out(0);
  EXPECT_EQ("Cannot save a table nested more than 150 levels deep",
            thrown<lua::LuaException>([&] { state.globals().getTable("src").write(&out, 0, false); }));
}

// Fails once more than the given number of bytes have been written.
class FailingOutput : public io::OutputStream {
 public:
  explicit FailingOutput(int limit) : m_limit(limit) {}
  void write(const void*, int size) override {
    m_written += size;
    if (m_written > m_limit) lang::throwError(io::IOException(lang::Format("Failed to write {0} bytes to disk", size)));
  }
  lang::String toString() const override { return "disk"; }

 private:
  int m_limit;
  int m_written = 0;
};

TEST_F(SavedTableTest, StreamErrorsPassThroughTheWriter) {
  run(state, "src = { a = { 1, 2, 3 }, b = 'text' }");
  const int top = state.top();
  for (int limit : {0, 5, 12, 20}) {
    FailingOutput out(limit);
    const std::string m = thrown<io::IOException>([&] { state.globals().getTable("src").write(&out, 0, false); });
    EXPECT_EQ("Failed to write", m.substr(0, 15)) << limit;
    EXPECT_EQ(top, state.top());
  }
}

TEST_F(SavedTableTest, ReadingFillsTheTableAndReportsFailures) {
  lua::LuaTable t(&state);
  t.setNumber("keep", 1);
  t.setNumber("a", 0);
  const auto read = [&](const std::string& text) {
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    t.read(&in);
  };
  read("a = 5\nlist = { 1, 2 }\n");
  EXPECT_EQ(1, t.getNumber("keep"));
  EXPECT_EQ(5, t.getNumber("a"));
  EXPECT_EQ(2, t.getTable("list").getNumber(2));

  const std::string compileError = thrown<lua::LuaException>([&] { read("a = 6\nb = = 1\n"); });
  const std::string prefix = "Error while compiling Lua: [string \"ByteArrayInputS\"]:2:";
  EXPECT_EQ(prefix, compileError.substr(0, prefix.size()));
  EXPECT_EQ(5, t.getNumber("a"));  // nothing of it ran

  const std::string runError = thrown<lua::LuaException>([&] { read("a = 7\nb = print('x')\nc = 1\n"); });
  EXPECT_NE(std::string::npos, runError.find("attempt to call global 'print' (a nil value) (call stack not available)"));
  EXPECT_EQ(7, t.getNumber("a"));  // assignments before the failure stay
  EXPECT_FALSE(t.isNumber("c"));

  lua_State* raw = luaL_newstate();
  ASSERT_EQ(0, luaL_loadstring(raw, "a = 8"));
  std::string bytecode;
  lua_dump(raw, [](lua_State*, const void* p, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
    return 0;
  }, &bytecode);
  lua_close(raw);
  EXPECT_EQ("Error while compiling Lua: ByteArrayInputS: precompiled chunks are not accepted",
            thrown<lua::LuaException>([&] { read(bytecode); }));
  EXPECT_EQ(7, t.getNumber("a"));

  // Text that loops is not saved-table text: it is stopped instead of hanging.
  const std::string loopError = thrown<lua::LuaException>([&] { read("a = 9\nwhile true do end\n"); });
  EXPECT_NE(std::string::npos, loopError.find("saved table text runs too long")) << loopError;
  EXPECT_EQ(9, t.getNumber("a"));
  read("a = 10\n");  // the budget is renewed for every read
  EXPECT_EQ(10, t.getNumber("a"));
}

}  // namespace
