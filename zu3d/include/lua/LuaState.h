#ifndef LUA_LUASTATE_H
#define LUA_LUASTATE_H

#include <lang/Object.h>
#include <lang/String.h>
#include <lua/LuaTable.h>

#include <lua.h>

namespace io {
class InputStream;
}

namespace lua {

class LuaFunctor;

/// One standard library the interpreter opens: its name and its opening function.
struct LuaLibrary {
  const char* name;     // passed to the opener; "" for the base library
  lua_CFunction open;   // null ends the table
};

/// The libraries every interpreter opens, in this order: the base library (with the
/// coroutine functions), table, io, os, string and math. Neither package nor debug.
extern const LuaLibrary libsToOpen[];

/// The process's Lua 5.1 interpreter and the bridge's typed access to it.
///
/// Numbers are single-precision floats. The typed accessors demand the exact Lua type
/// of a slot and never convert: a mismatch throws lua::LuaException "Excepted type {0}
/// at stack position {1} but found {2}{3}" with the script call trace. Indices are
/// Lua's: positive from the bottom, negative from the top, pseudo-indices allowed.
///
/// Errors: every call from native code into Lua (compile's run, call, a native
/// object's call) runs protected. Whatever ends it reaches the caller as an exception:
/// a Lua error as lua::LuaException with Lua's text and " (call stack not available)";
/// a native exception thrown inside the script call (the scripts' error, a failed type
/// check, any engine exception of a native function) as the very exception that was
/// thrown. A script's own pcall absorbs both and returns false.
///
/// While a native function called from a coroutine runs, the state works on that
/// coroutine's stack: the typed accessors, lua::LuaStackRestore and the table handles
/// see the coroutine's values.
///
/// Main thread only. Every table handle, native object and closure that refers to the
/// state must be destroyed before it.
class LuaState : public lang::Object {
 public:
  /// Lua's value types with Lua's own codes. TYPE_INVALID is what a slot above the
  /// top reports.
  enum Type {
    TYPE_INVALID = LUA_TNONE,
    TYPE_NIL = LUA_TNIL,
    TYPE_BOOLEAN = LUA_TBOOLEAN,
    TYPE_LIGHTUSERDATA = LUA_TLIGHTUSERDATA,
    TYPE_NUMBER = LUA_TNUMBER,
    TYPE_STRING = LUA_TSTRING,
    TYPE_TABLE = LUA_TTABLE,
    TYPE_FUNCTION = LUA_TFUNCTION,
    TYPE_USERDATA = LUA_TUSERDATA,
    TYPE_THREAD = LUA_TTHREAD,
  };

  /// A body run by callNative: reads its arguments from the state, does the work,
  /// pushes its results and returns their count.
  typedef int (*NativeCall)(LuaState* state, const LuaFunctor& functor);

  /// Creates the interpreter with its libraries, the bridge's error handler as the
  /// panic function and as the global "error", and the bridge's allocator, whose user
  /// word is the link through which native functions find this wrapper. Throws
  /// lua::LuaException "Failed to initialized Lua interpreter" when no interpreter can
  /// be created.
  LuaState();
  /// Drops the globals handle, then closes the interpreter.
  ~LuaState() override;

  /// Handle to the interpreter's table of globals.
  LuaTable& globals() { return m_globals; }

  /// Reads a text chunk of at most size bytes from in, compiles it under the first
  /// 15 bytes of name, gives it the environment env when env is not null, and runs it
  /// with no arguments, dropping its results.
  ///
  /// Throws lua::LuaException "Error while compiling Lua: {0}" for a chunk that does
  /// not compile or that is precompiled (nothing of it has run); the stream's own
  /// exception when reading fails (a truncated chunk never runs); the type error
  /// (TABLE at -1) for an empty env handle, before anything runs; and whatever ends
  /// the run (see the class comment). The stack top is left as it was.
  void compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env);

  /// Calls the function below the nargs arguments on top of the stack, protected,
  /// keeping nresults results. On failure the function and arguments are gone and the
  /// exception that ended the call is thrown (see the class comment).
  void call(int nargs, int nresults);

  /// The slot's type, unchecked.
  Type type(int index) const;
  /// The number of values on the stack.
  int top() const;
  /// Returns when the slot is exactly of the type, else throws the type error.
  void checkType(int index, Type type);

  /// The slot's text (STRING checked); owned by the interpreter, valid while the value
  /// stays on the stack; ends at the string's first zero byte for C callers.
  const char* toString(int index);
  /// The slot's number (NUMBER checked).
  float toNumber(int index);
  /// The slot's boolean (BOOLEAN checked).
  bool toBoolean(int index);
  /// A new handle with its own reference to the slot's table (TABLE checked); the
  /// slot stays on the stack.
  LuaTable toTable(int index);
  /// True for a number or a string that converts to one; the one accessor that
  /// accepts a conversion.
  bool isNumber(int index) const;

  /// One traversal step of the table at index (TABLE checked): pops a key and, when a
  /// further pair exists, pushes its key and value and returns true.
  bool next(int index);
  /// Stores the value on top under the key below it into the table at index (TABLE
  /// checked); metamethods apply; both are popped.
  void setTable(int index);
  /// Stores the value on top raw under the integer key (TABLE checked); pops it.
  void rawSetI(int index, int key);

  void pop(int count);
  /// Pushes a copy of the slot.
  void push(int index);
  void pushNil();
  void pushNumber(float value);
  void pushBoolean(bool value);
  void pushLightUserData(void* p);
  /// Pushes a native closure over the count values on top, which become its upvalues.
  void pushCClosure(lua_CFunction f, int count);
  /// Pushes a new empty table.
  void newTable();
  /// Pushes a copy of the text (up to its first zero byte).
  void pushString(const char* s);
  void pushString(const lang::String& s);
  static void pushString(lua_State* lua, const char* s);
  /// A text of up to 255 bytes is copied on the native stack first, a longer one into
  /// a heap buffer (lang::OutOfMemoryException when that fails).
  static void pushString(lua_State* lua, const lang::String& s);
  /// Pushes the handle's table, or nil for a null pointer or an empty handle.
  static void pushTable(lua_State* lua, const LuaTable* table);

  /// The type's text: "NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING", "TABLE",
  /// "FUNCTION", "USERDATA", "THREAD"; "INVALID" for any other value.
  static const char* toString(Type type);

  /// Inside a native closure that Lua is running (on the main thread or a coroutine):
  /// the wrapper of its interpreter and the closure's three upvalues as a functor.
  /// The stack is left as it was.
  static void getDispatchData(lua_State* lua, LuaState** state, LuaFunctor* functor);

  /// The bridge's error handler, serving as the panic function and as the scripts'
  /// "error". Called by a script, it takes the message from its first argument (a
  /// value with no text gives "(error object is a X value)"), appends the script's
  /// call trace and raises the resulting lua::LuaException through the script's
  /// frames. As the panic function it throws that exception for the value Lua left on
  /// top of the stack. Never returns.
  static int handleError(lua_State* lua);

  /// Appends the call trace of levels 1 to 10 to the NUL-terminated text in buf of
  /// size bytes: "\nCall stack:\n", "source(line)\n" per level and "(end)\n", or
  /// " (call stack not available)" when no level is there. Cut to fit.
  static void appendStackTrace(char* buf, int size, lua_State* lua);

  /// The crossing from a script into native code, used by every dispatcher: finds the
  /// wrapper and the functor, works on lua's stack while body runs, and returns
  /// body's result count. An engine exception (lang::Throwable) or a standard one that
  /// leaves body is raised as a Lua error that carries it, so it unwinds the script's
  /// frames the way Lua expects and comes out of the native entry point as itself.
  static int callNative(lua_State* lua, NativeCall body);

 private:
  lua_State* m_lua;     // the thread the bridge works on: the main thread (owned),
                        // or the coroutine whose native call is running
  LuaTable m_globals;   // the interpreter's table of globals
  size_t m_memoryInUse;   // bytes the interpreter holds, as its allocator counts them
  size_t m_memoryLimit;   // bytes it may hold at most; 0 for no limit
  bool m_memoryRefused;   // the allocator refused to grow past the limit since it was set

  /// The interpreter's allocator (Lua's lua_Alloc), user word this wrapper: the C
  /// library's heap, counted in m_memoryInUse. While m_memoryLimit is set, a block that
  /// would take the count past it is refused (Lua then raises its memory error); a
  /// block that shrinks or is freed never is, as Lua requires.
  static void* allocate(void* state, void* block, size_t oldSize, size_t newSize);

  /// Throws what ended a protected call whose status is not 0; the error value is on
  /// top of lua's stack.
  [[noreturn]] static void throwCallError(lua_State* lua, int status);

  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  friend class LuaTable;
  friend class LuaStackRestore;
};

}  // namespace lua

#endif
