#ifndef LUA_LUATABLE_H
#define LUA_LUATABLE_H

#include <lang/Object.h>
#include <lang/String.h>

struct lua_State;

namespace io {
class InputStream;
class OutputStream;
}  // namespace io

namespace lua {

class LuaState;

/// Native handle to one Lua table, kept alive by a reference in the interpreter's
/// registry.
///
/// A handle is empty (no state, reference -1) or refers to one table through a
/// registry reference of its own: copies never share a reference, each takes its own
/// and gives it back when destroyed. The lang::Object count is not copied. The state
/// is borrowed: every handle must be destroyed before its lua::LuaState.
///
/// Every access is raw (no metamethods run) and every typed read demands the exact
/// Lua type: a field of another type, or a missing one, throws lua::LuaException
/// "Tried to get value {0} from table, but type was {1} instead of {2}" (no call
/// trace), and the stack is left as it was. The testers never throw for the field's
/// type. Any use of an empty handle throws lua::LuaException.
///
/// Main thread only, like the interpreter.
class LuaTable : public lang::Object {
 public:
  /// An empty handle. Cannot fail.
  LuaTable();
  /// With a state, a new empty table; with null, an empty handle.
  explicit LuaTable(LuaState* state);
  /// Takes a new reference to the same table (or is empty when other is).
  LuaTable(const LuaTable& other);
  /// Gives the reference back. Cannot fail.
  ~LuaTable() override;

  /// Refers to other's table under a new reference, taken before the old one is given
  /// back, so assigning a handle to itself keeps its table. An empty other makes this
  /// handle empty.
  LuaTable& operator=(const LuaTable& other);

  /// Strict getters: the field when it is exactly of the type named, else throw.
  bool getBoolean(const char* key) const;
  float getNumber(const char* key) const;
  float getNumber(const lang::String& key) const;
  float getNumber(int key) const;
  /// The text up to its first zero byte.
  lang::String getString(const char* key) const;
  lang::String getString(int key) const;
  /// A new handle with its own reference to the field's table.
  LuaTable getTable(const char* key) const;
  LuaTable getTable(const lang::String& key) const;
  LuaTable getTable(int key) const;

  /// Testers: true when the field is exactly a boolean / a table.
  bool isBoolean(const char* key) const;
  bool isTable(const char* key) const;
  bool isTable(const lang::String& key) const;
  bool isTable(int key) const;
  /// True for a number or a string that converts to one (the one lenient test).
  bool isNumber(const char* key) const;
  bool isNumber(const lang::String& key) const;
  bool isNumber(int key) const;
  /// True for a string or a number.
  bool isString(const char* key) const;

  /// Setters; all raw.
  void setBoolean(const char* key, bool value);
  void setBoolean(const lang::String& key, bool value);
  void setNumber(const char* key, float value);
  void setString(const char* key, const char* value);
  void setString(const char* key, const lang::String& value);
  void setString(int key, const lang::String& value);
  /// Stores the table the handle refers to; a null pointer or an empty handle stores
  /// nil, which removes the field.
  void setTable(const char* key, const LuaTable* value);
  void setTable(const char* key, const LuaTable& value);
  void setTable(const lang::String& key, const LuaTable& value);
  /// Removes the field.
  void remove(const lang::String& key);

  /// The number of key/value pairs of every kind, counted by a full traversal.
  int size() const;
  /// Pushes the field's value (raw) onto the state's stack and leaves it there, with
  /// nothing else; for callers that go on with the value on the stack.
  void pushMember(const char* key) const;

  /// Writes the table as saved-table text that reads back as the same data. With sep
  /// false (the form of a whole file, at indent 0) every entry is a "name = value"
  /// line, and entries whose key is no Lua name are left out; with sep true the
  /// entries form a constructor's body. Nested tables are constructors indented by
  /// four more spaces; a table inside itself is written as nil. Functions, userdata
  /// and threads are written as nil. Errors of the stream pass through; a table nested
  /// more than 150 levels deep throws lua::LuaException part way, so write into a
  /// buffer and keep it only when the call returns. An empty handle throws
  /// lua::LuaException before anything is written.
  void write(io::OutputStream* out, int indent, bool sep) const;
  /// Writes the value at stack index in its saved-table form, a table value as a
  /// constructor whose entries are indented by indent + 4.
  void writeValue(io::OutputStream* out, int index, int indent) const;
  /// Runs the rest of the stream as a text chunk whose environment is this table, so
  /// each top-level assignment sets a field; fields the text does not assign keep
  /// their values. Precompiled chunks are refused. Errors: see
  /// lua::LuaState::compile.
  ///
  /// The text is outside input, and whatever it holds, reading it is confined:
  /// - It reaches nothing but this table: the interpreter's globals are not its
  ///   environment, and strings have no methods while it runs (the string library is
  ///   not reachable through ("x"):rep or s:find). What the table already holds is
  ///   visible to the text, so read into a table of plain data (a new one, or one
  ///   filled from earlier reads).
  /// - It may make the interpreter hold at most 32 MiB more than before, plus 16 bytes
  ///   for each byte of text (compiling included); beyond that the read throws
  ///   lua::LuaException "Saved table text {0} needs more than {1} MiB of memory", {0}
  ///   the stream's name and {1} that allowance.
  /// - Its statements may do at most 1,000,000 units of work, plus 16 for each byte of
  ///   text. Every instruction costs a unit, plus one for each value it copies or
  ///   makes and one for each 16 bytes of the strings it compares, converts or joins
  ///   (one that joins strings also pays one for each 16 bytes the read has added to
  ///   the interpreter). Real saved text needs less than two units per byte. A chunk
  ///   that would do more (a loop) is stopped before the instruction that passes the
  ///   budget, with lua::LuaException "saved table text runs too long" (and Lua's
  ///   position and trace text).
  /// The bounds count work and bytes, never time: a text reads, or fails, in the same
  /// way on every machine, however fast or loaded. A read that fails leaves the
  /// interpreter as usable as before: the game's scripts keep their libraries and
  /// string methods, with no limit on memory or work. The fields assigned before the
  /// failure stay in the table.
  void read(io::InputStream* in);

 protected:
  /// The interpreter thread the state works on; throws lua::LuaException for an empty
  /// handle.
  ::lua_State* lua() const;

 private:
  struct Ancestors;
  class ReadConfinement;

  LuaState* m_state;  // the state the table lives in; borrowed; null when empty
  int m_ref;          // registry reference to the table; -1 when empty

  /// A handle on a reference the caller has just taken.
  LuaTable(LuaState* state, int ref) : m_state(state), m_ref(ref) {}

  bool holdsTable() const { return m_state != nullptr && m_ref >= 0; }
  /// Pushes the table, or throws for an empty handle.
  ::lua_State* pushSelf() const;
  /// The typed getters' and tests' one way to a field: pushes the field under key (raw)
  /// and returns read(L, type) with it on top; a required type other than -1 that the
  /// field lacks throws lua::LuaException first. The stack is restored after.
  template <class Key, class Read>
  auto fetch(const Key& key, int required, Read read) const;
  /// The setters' one way to a field: sets the field under key (raw) to the value that
  /// push(L) leaves on top. The stack is restored after.
  template <class Key, class Push>
  void store(const Key& key, Push push);
  void writeEntries(io::OutputStream* out, int indent, bool sep, const Ancestors* up) const;
  void writeValueAt(io::OutputStream* out, int index, int indent, const Ancestors* up) const;

  friend class LuaState;
  friend class LuaObject;
};

}  // namespace lua

#endif
