#ifndef LUA_LUARAWMETHODDISPATCHER_H
#define LUA_LUARAWMETHODDISPATCHER_H

#include <lang/String.h>
#include <lua/LuaFunctor.h>
#include <lua/LuaState.h>

#include <tuple>
#include <type_traits>
#include <utility>

namespace lua {

/// Reads parameter i (1-based) of a raw method with the exact Lua type: float from a
/// number, lang::String from a string (up to its first zero byte), bool from a
/// boolean. A missing argument is found as "INVALID".
template <class T>
struct LuaArgument;

template <>
struct LuaArgument<float> {
  static float get(LuaState* state, int index) { return state->toNumber(index); }
};

template <>
struct LuaArgument<bool> {
  static bool get(LuaState* state, int index) { return state->toBoolean(index); }
};

template <>
struct LuaArgument<lang::String> {
  static lang::String get(LuaState* state, int index) { return lang::String(state->toString(index)); }
};

/// Pushes a raw method's result and gives the count of results.
template <class R>
struct ReturnValue;

template <>
struct ReturnValue<void> {
  template <class F>
  static int callMethod(LuaState*, F&& call) {
    call();
    return 0;
  }
};

template <>
struct ReturnValue<bool> {
  template <class F>
  static int callMethod(LuaState* state, F&& call) {
    state->pushBoolean(call());
    return 1;
  }
};

template <>
struct ReturnValue<float> {
  template <class F>
  static int callMethod(LuaState* state, F&& call) {
    state->pushNumber(call());
    return 1;
  }
};

template <>
struct ReturnValue<lang::String> {
  template <class F>
  static int callMethod(LuaState* state, F&& call) {
    state->pushString(call());
    return 1;
  }
};

/// Converts the script's arguments for the parameters A, calls the member function
/// on object and pushes its result. Every argument is read before the call, so a
/// wrong one leaves no effect. Arguments beyond the parameters are ignored.
template <class R, class C, class M, class... A, std::size_t... I>
int callMethod(LuaState* state, C* object, M method, std::index_sequence<I...>) {
  // Braced initialisation reads the arguments in order.
  std::tuple<std::decay_t<A>...> args{LuaArgument<std::decay_t<A>>::get(state, static_cast<int>(I) + 1)...};
  (void)args;
  return ReturnValue<std::decay_t<R>>::callMethod(
      state, [&]() -> R { return (object->*method)(std::move(std::get<I>(args))...); });
}

/// Dispatcher of raw methods: member functions of C (or of a base of C) with a fixed
/// list of float, lang::String and bool parameters and a void, bool, float or
/// lang::String result. One instance per class and member function type.
///
/// A wrong or missing argument throws the type error of lua::LuaState before the
/// member function runs; that and every exception of the member function reach the
/// native code that started the script call unchanged.
template <class C, class M>
class LuaRawMethodDispatcher;

template <class C, class B, class R, class... A>
class LuaRawMethodDispatcher<C, R (B::*)(A...)> {
 public:
  typedef R (B::*Method)(A...);
  static int dispatch(lua_State* lua) { return LuaState::callNative(lua, &run); }

 private:
  static int run(LuaState* state, const LuaFunctor& functor) {
    return callMethod<R, C, Method, A...>(state, functor.object<C>(), functor.method<Method>(),
                                          std::index_sequence_for<A...>());
  }
};

template <class C, class B, class R, class... A>
class LuaRawMethodDispatcher<C, R (B::*)(A...) const> {
 public:
  typedef R (B::*Method)(A...) const;
  static int dispatch(lua_State* lua) { return LuaState::callNative(lua, &run); }

 private:
  static int run(LuaState* state, const LuaFunctor& functor) {
    return callMethod<R, C, Method, A...>(state, functor.object<C>(), functor.method<Method>(),
                                          std::index_sequence_for<A...>());
  }
};

}  // namespace lua

#endif
