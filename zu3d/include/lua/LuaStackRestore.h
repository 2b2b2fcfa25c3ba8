#ifndef LUA_LUASTACKRESTORE_H
#define LUA_LUASTACKRESTORE_H

struct lua_State;

namespace lua {

class LuaState;

/// Scope guard that puts the Lua stack top back where it was at construction,
/// dropping whatever was pushed since and not consumed. It also runs while an
/// exception or a Lua error unwinds the native frames it lives in.
///
/// Built on a lua::LuaState it guards the thread that the state works on at that
/// moment (the coroutine while a native function called from one runs).
class LuaStackRestore {
 public:
  explicit LuaStackRestore(LuaState* state);
  explicit LuaStackRestore(lua_State* lua);
  ~LuaStackRestore();

 private:
  lua_State* m_lua;  // the guarded thread
  int m_top;         // stack top at construction

  LuaStackRestore(const LuaStackRestore&) = delete;
  LuaStackRestore& operator=(const LuaStackRestore&) = delete;
};

}  // namespace lua

#endif
