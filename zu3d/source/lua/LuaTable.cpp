// Table handles: registry references and typed raw access to fields. The saved-table
// text is in LuaTable_text.cpp.

#include <lua/LuaTable.h>

#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <lauxlib.h>

namespace lua {

namespace {

// Never returns: the exception names the key and both types, as LuaState::toString spells them.
[[noreturn]] void typeMismatch(const lang::Formattable& key, int found, int required) {
  lang::throwError(LuaException(lang::Format("Tried to get value {0} from table, but type was {1} instead of {2}",
                                             key, LuaState::toString(static_cast<LuaState::Type>(found)),
                                             LuaState::toString(static_cast<LuaState::Type>(required)))));
}

// Pushes the field of the table on top (raw) and returns its type.
int pushField(lua_State* L, const char* key) {
  // Pushing the key above the table puts the table at -2; lua_rawget swaps the key for the value
  // without consulting metamethods, so table and value both stay on the stack. A missing field is
  // nil.
  lua_pushstring(L, key);
  lua_rawget(L, -2);
  return lua_type(L, -1);
}

int pushField(lua_State* L, const lang::String& key) {
  LuaState::pushString(L, key);
  lua_rawget(L, -2);
  return lua_type(L, -1);
}

// No key is pushed, so the table is still at -1 for lua_rawgeti.
int pushField(lua_State* L, int key) {
  lua_rawgeti(L, -1, key);
  return lua_type(L, -1);
}

lang::Formattable keyName(const char* key) { return lang::Formattable(key); }
lang::Formattable keyName(const lang::String& key) { return lang::Formattable(key); }
lang::Formattable keyName(int key) { return lang::Formattable(static_cast<double>(key)); }

void pushKey(lua_State* L, const char* key) { lua_pushstring(L, key); }
void pushKey(lua_State* L, const lang::String& key) { LuaState::pushString(L, key); }
// An int key is pushed as a number, the same key lua_rawgeti reads, so a value stored by
// setString(2, s) is found by getString(2).
void pushKey(lua_State* L, int key) { lua_pushnumber(L, static_cast<lua_Number>(key)); }

}  // namespace

/*
** {==================================================================
** Handles
** ===================================================================
*/

LuaTable::LuaTable() : m_state(nullptr), m_ref(-1) {}

// A null state leaves the handle empty. Otherwise luaL_ref pops the new table and returns a
// registry reference that keeps it alive until the handle releases it.
LuaTable::LuaTable(LuaState* state) : m_state(nullptr), m_ref(-1) {
  if (!state) return;
  lua_State* L = state->m_lua;
  lua_newtable(L);
  m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  m_state = state;
}

// The copy takes its own registry reference to the same table, so each handle releases only its
// own reference.
LuaTable::LuaTable(const LuaTable& other) : lang::Object(), m_state(other.m_state), m_ref(-1) {
  if (other.holdsTable()) {
    lua_State* L = other.m_state->m_lua;
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_ref);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

LuaTable::~LuaTable() {
  if (holdsTable()) luaL_unref(m_state->m_lua, LUA_REGISTRYINDEX, m_ref);
}

// Taking the new reference before releasing the old one keeps a = a working: the table is
// re-referenced first, then the former reference is dropped. A source whose state has no
// interpreter leaves this handle empty.
LuaTable& LuaTable::operator=(const LuaTable& other) {
  LuaState* state = nullptr;
  int ref = -1;
  if (other.holdsTable() && other.m_state->m_lua) {
    lua_State* L = other.m_state->m_lua;
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_ref);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    state = other.m_state;
  }
  if (holdsTable()) luaL_unref(m_state->m_lua, LUA_REGISTRYINDEX, m_ref);
  m_state = state;
  m_ref = ref;
  return *this;
}

// Every accessor starts here, so using an empty handle throws LuaException instead of touching the
// registry.
lua_State* LuaTable::lua() const {
  if (!holdsTable()) {
    lang::throwError(LuaException(lang::Format("Tried to use a Lua table handle that refers to no table")));
  }
  return m_state->m_lua;
}

// Leaves one extra value on the stack; callers run it under a LuaStackRestore guard or pop it
// themselves.
lua_State* LuaTable::pushSelf() const {
  lua_State* L = lua();
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
  return L;
}

/* }================================================================== */

/*
** {==================================================================
** Typed access
** ===================================================================
*/

template <class Key, class Read>
auto LuaTable::fetch(const Key& key, int required, Read read) const {
  lua_State* L = lua();
  // The guard puts the stack back when fetch returns or a mismatch throws, so read must take what
  // it needs from the field at -1 before then.
  LuaStackRestore guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
  const int found = pushField(L, key);
  // LUA_TNONE turns the check off, which the is-tests use. A missing field is nil, so getNumber on
  // an absent key throws, and so does getNumber on the string "5", while isNumber on it is true.
  if (required != LUA_TNONE && found != required) typeMismatch(keyName(key), found, required);
  return read(L, found);
}

template <class Key, class Push>
void LuaTable::store(const Key& key, Push push) {
  lua_State* L = lua();
  // With table, key and value pushed, lua_rawset finds the table at -3 and pops key and value; the
  // guard then pops the table.
  LuaStackRestore guard(L);
  pushSelf();
  pushKey(L, key);
  push(L);
  lua_rawset(L, -3);
}

namespace {

// What the getters and tests read from the field on top of the stack.
bool toBoolean(lua_State* L, int) { return lua_toboolean(L, -1) != 0; }
// The interpreter's number is narrowed to float, so 16777217 stored by a script reads back as
// 16777216.
float toNumber(lua_State* L, int) { return lua_tonumber(L, -1); }
lang::String toText(lua_State* L, int) { return lang::String(lua_tostring(L, -1)); }
bool isBooleanType(lua_State*, int type) { return type == LUA_TBOOLEAN; }
bool isTableType(lua_State*, int type) { return type == LUA_TTABLE; }
// lua_isnumber also accepts numeric strings and lua_isstring also accepts numbers, so these tests
// are looser than the getters' type checks.
bool convertsToNumber(lua_State* L, int) { return lua_isnumber(L, -1) != 0; }
bool convertsToString(lua_State* L, int) { return lua_isstring(L, -1) != 0; }

}  // namespace

bool LuaTable::getBoolean(const char* key) const { return fetch(key, LUA_TBOOLEAN, toBoolean); }
float LuaTable::getNumber(const char* key) const { return fetch(key, LUA_TNUMBER, toNumber); }
float LuaTable::getNumber(const lang::String& key) const { return fetch(key, LUA_TNUMBER, toNumber); }
float LuaTable::getNumber(int key) const { return fetch(key, LUA_TNUMBER, toNumber); }
lang::String LuaTable::getString(const char* key) const { return fetch(key, LUA_TSTRING, toText); }
lang::String LuaTable::getString(int key) const { return fetch(key, LUA_TSTRING, toText); }

// A table field becomes a handle of its own: luaL_ref takes the field off the stack
// into a new registry reference.
LuaTable LuaTable::getTable(const char* key) const {
  // The field's type is checked before luaL_ref runs, so a mismatch takes no reference. The
  // returned handle refers to the same nested table, so changes through it show in this one.
  return fetch(key, LUA_TTABLE,
               [this](lua_State* L, int) { return LuaTable(m_state, luaL_ref(L, LUA_REGISTRYINDEX)); });
}
LuaTable LuaTable::getTable(const lang::String& key) const {
  return fetch(key, LUA_TTABLE,
               [this](lua_State* L, int) { return LuaTable(m_state, luaL_ref(L, LUA_REGISTRYINDEX)); });
}
LuaTable LuaTable::getTable(int key) const {
  return fetch(key, LUA_TTABLE,
               [this](lua_State* L, int) { return LuaTable(m_state, luaL_ref(L, LUA_REGISTRYINDEX)); });
}

bool LuaTable::isBoolean(const char* key) const { return fetch(key, LUA_TNONE, isBooleanType); }
bool LuaTable::isTable(const char* key) const { return fetch(key, LUA_TNONE, isTableType); }
bool LuaTable::isTable(const lang::String& key) const { return fetch(key, LUA_TNONE, isTableType); }
bool LuaTable::isTable(int key) const { return fetch(key, LUA_TNONE, isTableType); }
bool LuaTable::isNumber(const char* key) const { return fetch(key, LUA_TNONE, convertsToNumber); }
bool LuaTable::isNumber(const lang::String& key) const { return fetch(key, LUA_TNONE, convertsToNumber); }
bool LuaTable::isNumber(int key) const { return fetch(key, LUA_TNONE, convertsToNumber); }
bool LuaTable::isString(const char* key) const { return fetch(key, LUA_TNONE, convertsToString); }

void LuaTable::setBoolean(const char* key, bool value) {
  store(key, [value](lua_State* L) { lua_pushboolean(L, value ? 1 : 0); });
}
void LuaTable::setBoolean(const lang::String& key, bool value) {
  store(key, [value](lua_State* L) { lua_pushboolean(L, value ? 1 : 0); });
}
void LuaTable::setNumber(const char* key, float value) {
  store(key, [value](lua_State* L) { lua_pushnumber(L, value); });
}
void LuaTable::setString(const char* key, const char* value) {
  store(key, [value](lua_State* L) { lua_pushstring(L, value); });
}
void LuaTable::setString(const char* key, const lang::String& value) {
  store(key, [&value](lua_State* L) { LuaState::pushString(L, value); });
}
void LuaTable::setString(int key, const lang::String& value) {
  store(key, [&value](lua_State* L) { LuaState::pushString(L, value); });
}
void LuaTable::setTable(const char* key, const LuaTable* value) {
  store(key, [value](lua_State* L) { LuaState::pushTable(L, value); });
}
void LuaTable::setTable(const char* key, const LuaTable& value) { setTable(key, &value); }
void LuaTable::setTable(const lang::String& key, const LuaTable& value) {
  store(key, [&value](lua_State* L) { LuaState::pushTable(L, &value); });
}
// Storing nil is how a Lua table drops a key; removing an absent key changes nothing.
void LuaTable::remove(const lang::String& key) {
  store(key, [](lua_State* L) { lua_pushnil(L); });
}

// Counts every key lua_next visits, in the array and hash parts alike: {1, 2, x = 3} gives 3.
int LuaTable::size() const {
  lua_State* L = lua();
  LuaStackRestore guard(L);
  pushSelf();
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    ++count;
    lua_pop(L, 1);
  }
  return count;
}

// No guard here: the member is left on the stack in place of the table, nil if missing, for the
// caller to use and pop.
void LuaTable::pushMember(const char* key) const {
  lua_State* L = pushSelf();
  lua_pushstring(L, key);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

/* }================================================================== */

}  // namespace lua
