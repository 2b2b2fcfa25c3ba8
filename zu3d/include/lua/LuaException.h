#ifndef LUA_LUAEXCEPTION_H
#define LUA_LUAEXCEPTION_H

#include <lang/Exception.h>

namespace lua {

/// The bridge's failure: a Lua error, a script's call of error, a failed type check, a
/// chunk that does not compile, or a table handle used without a table. Adds nothing
/// to lang::Exception; thrown by value through lang::throwError. Texts that come from
/// Lua are the argument of a "{0}" template, never a template themselves.
class LuaException : public lang::Exception {
 public:
  LuaException(const lang::Format& msg) : lang::Exception(msg) {}
};

}  // namespace lua

#endif
