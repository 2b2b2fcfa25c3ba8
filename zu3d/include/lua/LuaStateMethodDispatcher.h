#ifndef LUA_LUASTATEMETHODDISPATCHER_H
#define LUA_LUASTATEMETHODDISPATCHER_H

#include <lua/LuaFunctor.h>
#include <lua/LuaState.h>

namespace lua {

/// Dispatcher of state methods, int (C::*)(lua::LuaState*): the method reads its own
/// arguments through the state's typed access, pushes its results and returns their
/// count, which the script receives. Its exceptions reach the native code that
/// started the script call unchanged.
template <class C>
class LuaStateMethodDispatcher {
 public:
  static int dispatch(lua_State* lua) { return LuaState::callNative(lua, &run); }

 private:
  static int run(LuaState* state, const LuaFunctor& functor) {
    C* object = functor.object<C>();
    const auto method = functor.method<int (C::*)(LuaState*)>();
    return (object->*method)(state);
  }
};

}  // namespace lua

#endif
