#include <lua/LuaObject.h>

#include <lua/LuaException.h>

namespace lua {

LuaObject::LuaObject(LuaState* state) : LuaTable(state), m_closures(state), m_closureCount(0) {
  LuaStackRestore guard(lua());
  pushSelf();
  state->pushLightUserData(static_cast<LuaObject*>(this));
  state->rawSetI(-2, 0);
  state->pushString("_G");
  state->push(LUA_GLOBALSINDEX);
  state->setTable(-3);
  state->pushString("this");
  state->push(-2);
  state->setTable(-3);
}

LuaObject::~LuaObject() {
  // A closure's first upvalue is the object's address (see LuaFunctor). Setting it to
  // null in the closure itself reaches every copy a script holds; the dispatch entry
  // (LuaState::callNative) refuses a null object.
  if (!holdsTable() || !m_closures.holdsTable()) return;
  lua_State* L = lua();
  if (!lua_checkstack(L, 3)) return;
  LuaStackRestore guard(L);
  m_closures.pushSelf();
  for (int i = 1; i <= m_closureCount; ++i) {
    lua_rawgeti(L, -1, i);
    lua_pushlightuserdata(L, nullptr);
    lua_setupvalue(L, -2, 1);
    lua_pop(L, 1);
  }
  pushSelf();
  lua_pushnil(L);
  lua_rawseti(L, -2, 0);
}

void LuaObject::registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction dispatcher) {
  LuaStackRestore guard(lua());
  pushSelf();
  LuaState* state = m_state;
  state->pushString(name);
  for (int i = 0; i < LuaFunctor::WORDS; ++i) state->pushLightUserData(functor->m_words[i]);
  state->pushCClosure(dispatcher, LuaFunctor::WORDS);
  m_closures.pushSelf();
  state->push(-2);
  state->rawSetI(-2, m_closureCount + 1);
  ++m_closureCount;
  state->pop(1);
  state->setTable(-3);
}

void LuaObject::call(const char* name) {
  LuaStackRestore guard(lua());
  pushFunction(name, 0);
  callPushed(0);
}

void LuaObject::pushFunction(const char* name, int nargs) {
  // Lua does not check for room; native code that calls from deep inside other
  // native calls may have used up what Lua set aside for it.
  if (!lua_checkstack(lua(), nargs + 2)) {
    lang::throwError(LuaException(lang::Format("Cannot call {0}: the Lua stack is full", name)));
  }
  pushMember(name);
}

void LuaObject::pushArgument(const lang::String& value) { m_state->pushString(value); }
void LuaObject::pushArgument(float value) { m_state->pushNumber(value); }
void LuaObject::pushArgument(bool value) { m_state->pushBoolean(value); }

void LuaObject::callPushed(int nargs) { m_state->call(nargs, 0); }

}  // namespace lua
