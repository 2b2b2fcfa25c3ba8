/*
 * Records the Lua stack top on construction and restores it when the guard leaves scope.
 */
#include <lua/LuaStackRestore.h>

#include <lua/LuaState.h>

namespace lua {

LuaStackRestore::LuaStackRestore(LuaState* state) : m_lua(state->m_lua), m_top(lua_gettop(m_lua)) {}

LuaStackRestore::LuaStackRestore(lua_State* lua) : m_lua(lua), m_top(lua_gettop(lua)) {}

// If the scope popped below the saved top, lua_settop fills the gap with nils.
LuaStackRestore::~LuaStackRestore() { lua_settop(m_lua, m_top); }

}  // namespace lua
