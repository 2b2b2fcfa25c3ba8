#ifndef LUA_LUAOBJECT_H
#define LUA_LUAOBJECT_H

#include <lua/LuaFunctor.h>
#include <lua/LuaMethod.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaStateMethodDispatcher.h>
#include <lua/LuaTable.h>

namespace lua {

/// A native object published to scripts as a Lua table of native closures.
///
/// A native class derives from lua::LuaObject first, so the object's address is also
/// this handle's. From construction on the table holds the object's address as a
/// light userdata at the integer key 0, the interpreter's globals under "_G" and
/// itself under "this"; the class then registers its functions in its constructor.
/// The closures and key 0 borrow the object: it must be destroyed before the
/// lua::LuaState. The table itself lives on while Lua refers to it; when the object
/// goes, its closures (those still in the table and any a script kept elsewhere) let
/// go of it and key 0 is cleared, so a later call fails with lua::LuaException
/// instead of reaching the destroyed object.
///
/// Scripts call the functions as plain functions (no self argument).
class LuaObject : public LuaTable {
 public:
  explicit LuaObject(LuaState* state);
  /// Detaches the closures from the object (see the class comment).
  ~LuaObject() override;

  /// Stores under name a native closure of dispatcher over the functor's three words
  /// (its upvalues 1 to 3). Registering a name again replaces the earlier closure.
  void registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction dispatcher);

  /// Registers a state method: a member function that reads its own arguments from
  /// the state, pushes its results and returns their count.
  template <class C>
  void registerLuaMethod(const char* name, C* object, int (C::*method)(LuaState*)) {
    LuaFunctor functor(object, method);
    registerClosure(name, &functor, &LuaStateMethodDispatcher<C>::dispatch);
  }

  /// Registers every row of a table of lua::LuaMethod<C> (an array or any range of
  /// them) for object, in the table's order: the order scripts see the names created.
  template <class C, class Methods>
  void registerMethods(C* object, const Methods& methods) {
    for (const LuaMethod<C>& method : methods) {
      const LuaFunctor functor = method.functor.boundTo(object);
      registerClosure(method.name, &functor, method.dispatcher);
    }
  }

  /// Calls the script function stored (raw) under name in the table with no
  /// arguments and drops its results. A missing function, an error inside it, or an
  /// exception of a native function it calls, reaches the caller as described for
  /// lua::LuaState. The Lua stack is left as it was.
  void call(const char* name);

  /// The same with arguments: each lang::String is passed as a string, each float as
  /// a number, each bool as a boolean, in order.
  template <class... A>
  void call(const char* name, const A&... args) {
    LuaStackRestore guard(lua());
    pushFunction(name, static_cast<int>(sizeof...(A)));
    (pushArgument(args), ...);
    callPushed(static_cast<int>(sizeof...(A)));
  }

 private:
  /// Makes room for the function and nargs arguments and pushes the function.
  void pushFunction(const char* name, int nargs);
  void pushArgument(const lang::String& value);
  void pushArgument(float value);
  void pushArgument(bool value);
  /// Calls the function below the nargs pushed arguments.
  void callPushed(int nargs);

  LuaTable m_closures;  // every closure registered, as an array, to detach them at the end
  int m_closureCount;   // entries of m_closures

  LuaObject(const LuaObject&) = delete;
  LuaObject& operator=(const LuaObject&) = delete;
};

}  // namespace lua

#endif
