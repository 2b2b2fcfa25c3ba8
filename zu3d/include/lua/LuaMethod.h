#ifndef LUA_LUAMETHOD_H
#define LUA_LUAMETHOD_H

#include <lua/LuaFunctor.h>
#include <lua/LuaRawMethodDispatcher.h>
#include <lua/LuaStateMethodDispatcher.h>

namespace lua {

/// One row of a class's table of script functions: the name scripts call it by, the
/// member function of C (kept without an object) and the dispatcher that matches its
/// type. A class lists what it shows to scripts in one array of these, in the order
/// scripts see them, and registers the array with lua::LuaObject::registerMethods:
///
///   static const lua::LuaMethod<Thing> functions[] = {
///       {"setSize", &Thing::setSize},    // fixed parameters: the typed dispatcher
///       {"getPoint", &Thing::getPoint},  // int (Thing::*)(lua::LuaState*): reads its own
///   };
template <class C>
struct LuaMethod {
  /// A state method: it reads its own arguments, pushes its results and returns
  /// their count.
  LuaMethod(const char* scriptName, int (C::*method)(LuaState*))
      : name(scriptName),
        functor(static_cast<C*>(nullptr), method),
        dispatcher(&LuaStateMethodDispatcher<C>::dispatch) {}

  /// A member function of C (or of a base of C) with a fixed list of float,
  /// lang::String and bool parameters, read strictly by the typed dispatcher.
  template <class M>
  LuaMethod(const char* scriptName, M method)
      : name(scriptName),
        functor(static_cast<C*>(nullptr), method),
        dispatcher(&LuaRawMethodDispatcher<C, M>::dispatch) {}

  const char* name;          // the field of the object's table
  LuaFunctor functor;        // the member function; the object word is null here
  lua_CFunction dispatcher;  // reads the arguments and calls through the functor
};

}  // namespace lua

#endif
