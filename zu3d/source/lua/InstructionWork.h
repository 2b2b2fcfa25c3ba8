// The work one Lua instruction is about to do, for the budget of saved-table reading.
// Private to zu3d/source/lua.
#ifndef LUA_INSTRUCTIONWORK_H
#define LUA_INSTRUCTIONWORK_H

#include <cstddef>

struct lua_State;

namespace lua {

/// What the instruction about to run touches beyond its own few slots. Each field is
/// an upper bound for that instruction, whatever the values it meets.
struct InstructionWork {
  size_t values;       // stack or table slots it copies, clears or makes
  size_t stringBytes;  // bytes of strings it compares, converts to numbers or joins
  bool makesString;    // it makes a new string, which is first looked for among the
                       // strings of the same length that exist
};

/// The work of the instruction that the interpreter runs next. Valid only inside a
/// count hook (lua_sethook with LUA_MASKCOUNT) of a Lua function; reads the
/// interpreter's own records, and changes nothing.
InstructionWork nextInstructionWork(lua_State* L);

}  // namespace lua

#endif
