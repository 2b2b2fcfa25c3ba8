// Fuzz target of the saved-table text: any text either reads into a table or fails
// with lua::LuaException (a compile error, a run-time error, or the confinement's
// memory or time limit), and then the table is written, read back, written and read
// back again: the two tables read from written text must hold the same data (the
// first write already drops what the text format cannot carry, such as functions and
// cycles), and both writes must complete.

#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/IOException.h>
#include <lang/Ptr.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Same data: numbers alike bit for bit in sign (-0 is not 0) and NaN alike, tables
// alike by their pairs (keys are compared as Lua compares them).
const char SAME[] =
    "local function same(a, b)\n"
    "  if type(a) ~= type(b) then return false end\n"
    "  if type(a) == 'number' then\n"
    "    if a ~= a then return b ~= b end\n"
    "    return a == b and (a ~= 0 or 1/a == 1/b)\n"
    "  end\n"
    "  if type(a) ~= 'table' then return a == b end\n"
    "  for k, v in pairs(a) do if not same(v, b[k]) then return false end end\n"
    "  for k in pairs(b) do if rawget(a, k) == nil then return false end end\n"
    "  return true\n"
    "end\n"
    "ok = same(first, second)\n";

void check(bool ok) {
  if (!ok) std::abort();
}

void run(lua::LuaState& state, const char* code) {
  io::ByteArrayInputStream in(code, int(std::char_traits<char>::length(code)));
  state.compile(&in, in.available(), "check", nullptr);
}

// Reads text into a new table; false when the text is refused.
bool readInto(lua::LuaState& state, lua::LuaTable& table, const void* text, int size) {
  io::ByteArrayInputStream in(text, size);
  try {
    table.read(&in);
  } catch (const lua::LuaException&) {
    return false;
  }
  return true;
}

std::string written(const lua::LuaTable& table) {
  io::ByteArrayOutputStream out(0);
  table.write(&out, 0, false);
  const lang::Array<unsigned char>& a = out.toByteArray();
  return std::string(reinterpret_cast<const char*>(a.data()), std::size_t(a.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  lang::Ptr<lua::LuaState> state = new lua::LuaState;
  lua::LuaTable original(state);
  if (!readInto(*state, original, data, int(size))) return 0;

  std::string text;
  try {
    text = written(original);
  } catch (const lua::LuaException&) {
    return 0;  // nested deeper than the text can carry
  }
  lua::LuaTable first(state);
  check(readInto(*state, first, text.data(), int(text.size())));
  const std::string again = written(first);
  lua::LuaTable second(state);
  check(readInto(*state, second, again.data(), int(again.size())));

  state->globals().setTable("first", first);
  state->globals().setTable("second", second);
  run(*state, SAME);
  check(state->globals().getBoolean("ok"));
  return 0;
}
