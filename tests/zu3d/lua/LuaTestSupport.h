// Running script text and reading exception messages in the bridge's tests.
#ifndef TESTS_ZU3D_LUA_LUATESTSUPPORT_H
#define TESTS_ZU3D_LUA_LUATESTSUPPORT_H

#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace luatest {

using zutest::message;
using zutest::text;
using zutest::thrown;

/// Compiles and runs code as a chunk called name.
inline void run(lua::LuaState& state, const std::string& code, const char* name = "test",
                lua::LuaTable* env = nullptr) {
  io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
  state.compile(&in, in.available(), lang::String(name), env);
}

/// The message of the lua::LuaException that running code throws.
inline std::string scriptFailure(lua::LuaState& state, const std::string& code, const char* name = "test") {
  return thrown<lua::LuaException>([&] { run(state, code, name); });
}

/// The bytes written into a byte-array stream.
inline std::string bytes(const io::ByteArrayOutputStream& out) {
  const lang::Array<unsigned char>& a = out.toByteArray();
  return std::string(reinterpret_cast<const char*>(a.data()), static_cast<size_t>(a.size()));
}

}  // namespace luatest

#endif
