// The interpreter wrapper: creation, typed stack access, compiling and running chunks,
// and the crossing of errors between native code and scripts.

#include <lua/LuaState.h>

#include <io/InputStream.h>
#include <lang/TempBuffer.h>
#include <lua/LuaException.h>
#include <lua/LuaFunctor.h>
#include <lua/LuaStackRestore.h>

#include <lauxlib.h>
#include <lualib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace lua {

const LuaLibrary libsToOpen[] = {
    {"", luaopen_base},  // also opens the coroutine functions
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {nullptr, nullptr},
};

namespace {

// Registry key of the metatable of the values that carry native exceptions. Its
// address is what matters: the same on every thread of an interpreter.
char failureKey;

const int ERROR_BUFFER_SIZE = 2000;       // error handler's text
const int TYPE_ERROR_BUFFER_SIZE = 1000;  // type check's trace
const int TRACE_LINE_SIZE = 512;          // one line of a trace
const int TRACE_LEVELS = 10;              // levels a trace lists at most
const int STACK_STRING_SIZE = 256;        // texts shorter than this are pushed from the stack
const int CHUNK_NAME_SIZE = 16;           // chunk names keep 15 bytes
const int CHUNK_PIECE_SIZE = 2048;        // the chunk reader's buffer

}  // namespace

/*
** {==================================================================
** Errors crossing the script boundary
** ===================================================================
**
** Lua is compiled as C++, so a Lua error is a C++ throw of Lua's own jump record,
** caught by the nearest protected call or resume. Lua repairs its call records (call
** infos, C call depth, open upvalues, the running error handler) only on that path.
** A native exception that passes through Lua frames skips the repair, and the one
** protected call that would catch it swallows it as an error without a value.
**
** So the two never pass each other:
** - Native code enters Lua only through a protected call (call, compile's run). Its
**   failure is turned back into an exception by throwCallError: a native failure
**   rethrown as the original object, a Lua error as lua::LuaException.
** - Lua enters native code only through crossIntoNative (every dispatcher, and the
**   scripts' error). An engine or standard exception that leaves the native body is
**   caught there, stored in a full userdata (a "failure"), and raised with lua_error
**   after the handler has ended, so Lua unwinds its own frames as for any error. A
**   script's pcall absorbs it like any error: false and the failure value.
** - Lua's own jump record is never caught on the way (no catch (...)): a Lua error
**   raised inside a native function must reach Lua's handler untouched.
** - The panic function runs only for an error outside every protected call, that is
**   at the base level after Lua has reset the thread; throwing from there is safe.
** Exception types outside lang::Throwable and std::exception are never thrown by the
** engine; should one cross anyway, Lua's catch-all swallows it and the entry point
** reports it as a lua::LuaException.
*/

namespace {

// What a failure value holds. Its destructor runs from the value's __gc.
struct NativeFailure {
  std::exception_ptr exception;
};

int collectFailure(lua_State* L) {
  static_cast<NativeFailure*>(lua_touserdata(L, 1))->~NativeFailure();
  return 0;
}

// The failure held by the value at index, or null when it is no failure value.
NativeFailure* failureAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_checkstack(L, 2)) return nullptr;
  void* p = lua_touserdata(L, index);
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, &failureKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? static_cast<NativeFailure*>(p) : nullptr;
}

// The metatable of failure values. "__metatable" hides it from getmetatable, so no
// script can run the finaliser twice.
void createFailureMetatable(lua_State* L) {
  lua_pushlightuserdata(L, &failureKey);
  lua_newtable(L);
  lua_pushcfunction(L, collectFailure);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Raises the native exception as a Lua error. If Lua has no memory for the value,
// its own memory error is raised instead.
[[noreturn]] void raiseFailure(lua_State* L, std::exception_ptr failure) {
  void* p = lua_newuserdata(L, sizeof(NativeFailure));
  new (p) NativeFailure{std::move(failure)};
  lua_pushlightuserdata(L, &failureKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
  lua_error(L);
  std::terminate();  // lua_error does not return
}

// Runs f and returns the engine or standard exception that left it, or null. The one
// place where native code running under Lua catches: every other type, Lua's own jump
// record above all, passes on untouched. The handler has ended when this returns.
template <class F>
std::exception_ptr captureFailure(F&& f) {
  try {
    f();
  } catch (const lang::Throwable&) {
    return std::current_exception();
  } catch (const std::exception&) {
    return std::current_exception();
  }
  return nullptr;
}

// Runs body, which Lua called; an exception leaving it enters Lua as a failure value.
// The raise happens after the handler has ended, with the exception kept alive by
// the exception_ptr alone.
template <class Body>
int crossIntoNative(lua_State* L, Body&& body) {
  int results = 0;
  std::exception_ptr failure = captureFailure([&] { results = body(); });
  if (!failure) return results;
  raiseFailure(L, std::move(failure));
}

// The text of the error value at index into buf: a string as it is (up to its first
// zero byte), a number as Lua prints it, anything else "(error object is a X value)".
void errorText(lua_State* L, int index, char* buf, int size) {
  const int t = lua_type(L, index);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    lang::String::cpy(buf, size, lua_tostring(L, index));  // may turn a number slot into text
  } else {
    std::snprintf(buf, size, "(error object is a %s value)",
                  lua_typename(L, t == LUA_TNONE ? LUA_TNIL : t));
  }
}

// The lua::LuaException for the error value at index, with the trace of L's levels.
LuaException scriptError(lua_State* L, int index) {
  char buf[ERROR_BUFFER_SIZE];
  buf[0] = 0;
  errorText(L, index, buf, sizeof(buf));
  LuaState::appendStackTrace(buf, sizeof(buf), L);
  return LuaException(lang::Format("{0}", buf));
}

// Switches the state to the thread a native call arrived on and back, also when the
// call ends by an exception or a Lua error.
class ThreadSwitch {
 public:
  ThreadSwitch(lua_State*& current, lua_State* thread) : m_current(current), m_saved(current) {
    current = thread;
  }
  ~ThreadSwitch() { m_current = m_saved; }

 private:
  lua_State*& m_current;
  lua_State* m_saved;
};

}  // namespace

int LuaState::handleError(lua_State* L) {
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar)) {
    // Called by a script: error(message [, level]). A failure value passed on by a
    // script that caught it travels on unchanged.
    if (failureAt(L, 1)) {
      lua_settop(L, 1);
      return lua_error(L);
    }
    return crossIntoNative(L, [L]() -> int { lang::throwError(scriptError(L, 1)); });
  }
  // The panic function: Lua has unwound to the base level and left the error value on
  // top. No Lua frame is left to cross.
  if (NativeFailure* f = failureAt(L, -1)) {
    std::exception_ptr e = f->exception;
    lua_pop(L, 1);
    std::rethrow_exception(e);
  }
  lang::throwError(scriptError(L, -1));
}

void LuaState::throwCallError(lua_State* L, int status) {
  if (status != LUA_ERRRUN && status != LUA_ERRMEM && status != LUA_ERRERR && status != LUA_ERRSYNTAX) {
    lua_pop(L, 1);  // no error value, only the slot Lua set aside for one
    lang::throwError(LuaException(lang::Format(
        "A native exception of an unknown type ended a Lua call (call stack not available)")));
  }
  if (NativeFailure* f = failureAt(L, -1)) {
    std::exception_ptr e = f->exception;
    lua_pop(L, 1);
    std::rethrow_exception(e);
  }
  // A Lua error: Lua has already unwound the levels it ran through, so the trace is
  // never available here.
  char buf[ERROR_BUFFER_SIZE];
  buf[0] = 0;
  errorText(L, -1, buf, sizeof(buf));
  lua_pop(L, 1);
  lang::String::cat(buf, sizeof(buf), " (call stack not available)");
  lang::throwError(LuaException(lang::Format("{0}", buf)));
}

int LuaState::callNative(lua_State* L, NativeCall body) {
  LuaState* state;
  LuaFunctor functor;
  getDispatchData(L, &state, &functor);
  if (!state) return luaL_error(L, "native function called outside the interpreter it was made in");
  ThreadSwitch use(state->m_lua, L);
  return crossIntoNative(L, [&]() -> int {
    // A closure whose object has been destroyed (see ~LuaObject).
    if (!functor.m_words[0])
      lang::throwError(LuaException(lang::Format("Called a function of a native object that no longer exists")));
    return body(state, functor);
  });
}

void LuaState::getDispatchData(lua_State* L, LuaState** state, LuaFunctor* functor) {
  // The wrapper is the allocator's user word (see the constructor): one field that
  // every thread of the interpreter shares, so coroutines find it too, and cheaper
  // than any table lookup on this path that every script-to-native call takes.
  void* wrapper = nullptr;
  lua_getallocf(L, &wrapper);
  *state = static_cast<LuaState*>(wrapper);
  for (int i = 0; i < LuaFunctor::WORDS; ++i) functor->m_words[i] = lua_touserdata(L, lua_upvalueindex(i + 1));
}

void LuaState::appendStackTrace(char* buf, int size, lua_State* L) {
  // Level 0 is the native function that is running; it is never listed.
  int described = 0;
  for (int level = 1; level <= TRACE_LEVELS; ++level) {
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "Snl", &ar)) break;
    if (described == 0) lang::String::cat(buf, size, "\nCall stack:\n");
    char line[TRACE_LINE_SIZE];
    std::snprintf(line, sizeof(line), "%s(%i)\n", ar.source ? ar.source : "?", ar.currentline);
    lang::String::cat(buf, size, line);
    ++described;
  }
  lang::String::cat(buf, size, described > 0 ? "(end)\n" : " (call stack not available)");
}

/* }================================================================== */

void* LuaState::allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
  LuaState* state = static_cast<LuaState*>(ud);
  if (newSize == 0) {
    std::free(block);
    state->m_memoryInUse -= oldSize;
    return nullptr;
  }
  // Lua passes oldSize 0 exactly when block is null, so the count stays exact.
  if (newSize > oldSize && state->m_memoryLimit != 0 &&
      newSize - oldSize > state->m_memoryLimit - std::min(state->m_memoryLimit, state->m_memoryInUse)) {
    state->m_memoryRefused = true;
    return nullptr;
  }
  void* p = std::realloc(block, newSize);
  if (p) state->m_memoryInUse = state->m_memoryInUse - oldSize + newSize;
  return p;
}

LuaState::LuaState() : m_lua(nullptr), m_memoryInUse(0), m_memoryLimit(0), m_memoryRefused(false) {
  // Native functions find this wrapper through the allocator's user word.
  lua_State* L = lua_newstate(allocate, this);
  if (!L) lang::throwError(LuaException(lang::Format("Failed to initialized Lua interpreter")));
  // Closes the interpreter if the constructor does not complete.
  struct Owner {
    lua_State* lua;
    ~Owner() {
      if (lua) lua_close(lua);
    }
  } owner{L};
  m_lua = L;

  lua_atpanic(L, handleError);
  {
    LuaStackRestore guard(L);
    createFailureMetatable(L);
  }
  for (const LuaLibrary* lib = libsToOpen; lib->open; ++lib) {
    LuaStackRestore guard(L);
    lua_pushcfunction(L, lib->open);
    lua_pushstring(L, lib->name);
    call(1, 0);
  }
  {
    LuaStackRestore guard(L);
    lua_pushstring(L, "error");
    lua_pushcfunction(L, handleError);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  m_globals = toTable(LUA_GLOBALSINDEX);
  owner.lua = nullptr;
}

LuaState::~LuaState() {
  m_globals = LuaTable();
  lua_close(m_lua);
}

/*
** {==================================================================
** Running code
** ===================================================================
*/

namespace {

// State of the chunk reader: the stream, the bytes the caller allows still to be
// read, and the piece handed to Lua.
struct ChunkReader {
  io::InputStream* in;
  int remaining;
  bool first;                    // no piece read yet
  bool precompiled;              // the chunk starts with the bytecode signature
  std::exception_ptr failure;    // the stream's exception, rethrown after loading
  char piece[CHUNK_PIECE_SIZE];
};

// Lua's protected parser calls this. An exception may not leave it (the parser's
// catch-all would swallow it), so a stream failure ends the chunk and is kept for
// compile to rethrow; whatever was parsed by then is dropped.
const char* readChunk(lua_State*, void* data, size_t* size) {
  ChunkReader* r = static_cast<ChunkReader*>(data);
  *size = 0;
  if (r->remaining <= 0 || r->failure || r->precompiled) return nullptr;
  const int want = r->remaining < CHUNK_PIECE_SIZE ? r->remaining : CHUNK_PIECE_SIZE;
  int got = 0;
  r->failure = captureFailure([&] { got = r->in->read(r->piece, want); });
  if (r->failure || got <= 0) return nullptr;
  if (got > want) got = want;  // a stream that claims more than it was asked for
  if (r->first && r->piece[0] == LUA_SIGNATURE[0]) {
    r->precompiled = true;
    return nullptr;
  }
  r->first = false;
  r->remaining -= got;
  *size = static_cast<size_t>(got);
  return r->piece;
}

}  // namespace

void LuaState::compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env) {
  LuaStackRestore guard(this);
  lua_State* L = m_lua;

  lang::ByteTempBuffer nameBuffer(CHUNK_NAME_SIZE);
  char* chunkName = nameBuffer.as<char>();
  lang::String::cpy(chunkName, CHUNK_NAME_SIZE, name);

  ChunkReader reader;
  reader.in = in;
  reader.remaining = size;
  reader.first = true;
  reader.precompiled = false;
  const int status = lua_load(L, readChunk, &reader, chunkName);
  if (reader.failure) std::rethrow_exception(reader.failure);
  if (reader.precompiled) {
    lang::throwError(LuaException(lang::Format(
        "Error while compiling Lua: {0}: precompiled chunks are not accepted", chunkName)));
  }
  if (status != 0) {
    checkType(-1, TYPE_STRING);
    lang::throwError(LuaException(lang::Format("Error while compiling Lua: {0}", lua_tostring(L, -1))));
  }

  if (env) {
    pushTable(L, env);
    checkType(-2, TYPE_FUNCTION);
    checkType(-1, TYPE_TABLE);
    lua_setfenv(L, -2);
  }
  call(0, 0);
}

void LuaState::call(int nargs, int nresults) {
  const int status = lua_pcall(m_lua, nargs, nresults, 0);
  if (status != 0) throwCallError(m_lua, status);
}

/* }================================================================== */

/*
** {==================================================================
** Typed stack access
** ===================================================================
*/

const char* LuaState::toString(Type type) {
  switch (type) {
    case TYPE_NIL: return "NIL";
    case TYPE_BOOLEAN: return "BOOLEAN";
    case TYPE_LIGHTUSERDATA: return "LIGHTUSERDATA";
    case TYPE_NUMBER: return "NUMBER";
    case TYPE_STRING: return "STRING";
    case TYPE_TABLE: return "TABLE";
    case TYPE_FUNCTION: return "FUNCTION";
    case TYPE_USERDATA: return "USERDATA";
    case TYPE_THREAD: return "THREAD";
    default: return "INVALID";
  }
}

LuaState::Type LuaState::type(int index) const { return static_cast<Type>(lua_type(m_lua, index)); }

int LuaState::top() const { return lua_gettop(m_lua); }

void LuaState::checkType(int index, Type expected) {
  const int found = lua_type(m_lua, index);
  if (found == expected) return;
  char trace[TYPE_ERROR_BUFFER_SIZE];
  trace[0] = 0;
  appendStackTrace(trace, sizeof(trace), m_lua);
  lang::throwError(LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                             toString(expected), static_cast<double>(index),
                                             toString(static_cast<Type>(found)), trace)));
}

const char* LuaState::toString(int index) {
  checkType(index, TYPE_STRING);
  return lua_tostring(m_lua, index);
}

float LuaState::toNumber(int index) {
  checkType(index, TYPE_NUMBER);
  return lua_tonumber(m_lua, index);
}

bool LuaState::toBoolean(int index) {
  checkType(index, TYPE_BOOLEAN);
  return lua_toboolean(m_lua, index) != 0;
}

LuaTable LuaState::toTable(int index) {
  checkType(index, TYPE_TABLE);
  lua_pushvalue(m_lua, index);
  return LuaTable(this, luaL_ref(m_lua, LUA_REGISTRYINDEX));
}

bool LuaState::isNumber(int index) const { return lua_isnumber(m_lua, index) != 0; }

bool LuaState::next(int index) {
  checkType(index, TYPE_TABLE);
  return lua_next(m_lua, index) != 0;
}

void LuaState::setTable(int index) {
  checkType(index, TYPE_TABLE);
  lua_settable(m_lua, index);  // may run a metamethod
}

void LuaState::rawSetI(int index, int key) {
  checkType(index, TYPE_TABLE);
  lua_rawseti(m_lua, index, key);
}

void LuaState::pop(int count) { lua_pop(m_lua, count); }
void LuaState::push(int index) { lua_pushvalue(m_lua, index); }
void LuaState::pushNil() { lua_pushnil(m_lua); }
void LuaState::pushNumber(float value) { lua_pushnumber(m_lua, value); }
void LuaState::pushBoolean(bool value) { lua_pushboolean(m_lua, value ? 1 : 0); }
void LuaState::pushLightUserData(void* p) { lua_pushlightuserdata(m_lua, p); }
void LuaState::pushCClosure(lua_CFunction f, int count) { lua_pushcclosure(m_lua, f, count); }
void LuaState::newTable() { lua_newtable(m_lua); }
void LuaState::pushString(const char* s) { pushString(m_lua, s); }
void LuaState::pushString(const lang::String& s) { pushString(m_lua, s); }

void LuaState::pushString(lua_State* L, const char* s) { lua_pushstring(L, s); }

void LuaState::pushString(lua_State* L, const lang::String& s) {
  // The pool text may move at the next string allocation, and Lua may run finalisers
  // before it copies, so the bytes are copied out of the pool first.
  const int n = s.length();
  if (n < STACK_STRING_SIZE) {
    char buf[STACK_STRING_SIZE];
    std::memcpy(buf, s.data(), static_cast<size_t>(n));
    lua_pushlstring(L, buf, static_cast<size_t>(n));
    return;
  }
  const std::unique_ptr<char[]> heap = lang::newScratchBuffer<char>(n);
  std::memcpy(heap.get(), s.data(), static_cast<size_t>(n));
  lua_pushlstring(L, heap.get(), static_cast<size_t>(n));
}

void LuaState::pushTable(lua_State* L, const LuaTable* table) {
  if (table && table->holdsTable()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, table->m_ref);
  } else {
    lua_pushnil(L);
  }
}

/* }================================================================== */

}  // namespace lua
