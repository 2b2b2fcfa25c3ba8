// The saved-table text: a table written as Lua source ("name = value" lines and
// constructors) and read back by running that source with the table as environment.

#include <lua/LuaTable.h>

#include <io/InputStream.h>
#include <io/OutputStream.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include "InstructionWork.h"

#include <lauxlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lua {

/*
** {==================================================================
** Writing saved-table text
** ===================================================================
**
** A whole file is a run of "name = value" lines read back with the table as the
** chunk's environment; nested tables are constructors. Whatever is written must read
** back as the same data, so besides the plain forms:
** - strings are quoted with escapes for '"', '\', line ends and control bytes;
** - string keys that are not Lua names, integer keys outside the run 1, 2, ..., n
**   in traversal order, and float and boolean keys are written as "[key] = value"
**   inside constructors; at the top level such an entry is no statement at all, so it
**   is left out, and so are keys of other types (their identity cannot be written);
** - a run of positional entries followed by a keyed entry is closed with ",\n";
** - a number that "%g" does not give back exactly is written with 9 digits, and the
**   infinities, NaN and -0 as 1e999, -1e999, 0/0 and -"0" (see putNumber);
** - a table nested inside itself is written once, the inner occurrence as nil, and
**   nesting deeper than the reader's syntax limit throws lua::LuaException when it is
**   reached (what was written by then is no whole text: callers write into a buffer
**   and keep it only when the write completes).
*/

namespace {

// Nesting levels the saved text may have. Lua's parser refuses 200 nested constructors
// (its C-call limit), fewer when the reading itself runs inside script calls; 150
// leaves room for those.
const int MAX_SAVED_DEPTH = 150;

const char SPACES[] = "                                                                ";

void put(io::OutputStream* out, const char* s, int n) {
  if (n > 0) out->write(s, n);
}
void put(io::OutputStream* out, const char* s) { put(out, s, static_cast<int>(std::strlen(s))); }
void put(io::OutputStream* out, char c) { out->write(&c, 1); }
void putIndent(io::OutputStream* out, int n) {
  const int chunk = static_cast<int>(sizeof(SPACES)) - 1;
  for (; n > 0; n -= chunk) put(out, SPACES, n < chunk ? n : chunk);
}

bool isReservedWord(const char* s, size_t n) {
  static const char* const words[] = {"and",   "break", "do",     "else", "elseif", "end",
                                      "false", "for",   "function", "if", "in",     "local",
                                      "nil",   "not",   "or",     "repeat", "return", "then",
                                      "true",  "until", "while"};
  for (const char* w : words) {
    if (std::strlen(w) == n && std::memcmp(w, s, n) == 0) return true;
  }
  return false;
}

bool isName(const char* s, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return !isReservedWord(s, n);
}

void putQuoted(io::OutputStream* out, const char* s, size_t n) {
  put(out, '"');
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      put(out, '\\');
      put(out, static_cast<char>(c));
    } else if (c == '\n') {
      put(out, "\\n", 2);
    } else if (c == '\r') {
      put(out, "\\r", 2);
    } else if (c < 32 || c == 127) {
      char esc[8];
      std::snprintf(esc, sizeof(esc), "\\%03u", static_cast<unsigned>(c));  // always 3 digits
      put(out, esc);
    } else {
      put(out, static_cast<char>(c));
    }
  }
  put(out, '"');
}

// The compiler keeps one constant per value of a chunk, and 0 and -0 are one value
// to it: a chunk that holds both reads back the first for both, and 1/0 divides by
// whichever zero came first. So no form here makes a constant of -0, and none but
// NaN's divides by a zero constant: an infinity is a literal that overflows (the
// reader turns it into the infinity of its sign), -0 is the negation of the text "0",
// which the chunk works out when it runs, and NaN is 0/0, NaN whatever the sign of
// the zero.
void putNumber(io::OutputStream* out, float v) {
  if (std::isnan(v)) {
    put(out, "0/0");
    return;
  }
  if (std::isinf(v)) {
    put(out, v > 0 ? "1e999" : "-1e999");
    return;
  }
  if (v == 0 && std::signbit(v)) {
    put(out, "-\"0\"");
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
  // Lua reads a number with strtod and narrows it to float; nine significant digits
  // always identify a float.
  if (static_cast<float>(std::strtod(buf, nullptr)) != v) {
    std::snprintf(buf, sizeof(buf), "%.9g", static_cast<double>(v));
  }
  put(out, buf);
}

// The text's key form of a number or boolean key, "[k]".
void putBracketedKey(io::OutputStream* out, lua_State* L, int index) {
  put(out, '[');
  if (lua_type(L, index) == LUA_TBOOLEAN) {
    put(out, lua_toboolean(L, index) ? "true" : "false");
  } else {
    putNumber(out, lua_tonumber(L, index));
  }
  put(out, ']');
}

}  // namespace

// The tables on the path from the outermost one being written to the current one.
struct LuaTable::Ancestors {
  const void* table;
  const Ancestors* up;
  int depth;
};

void LuaTable::write(io::OutputStream* out, int indent, bool sep) const {
  writeEntries(out, indent, sep, nullptr);
}

void LuaTable::writeValue(io::OutputStream* out, int index, int indent) const {
  writeValueAt(out, index, indent, nullptr);
}

void LuaTable::writeEntries(io::OutputStream* out, int indent, bool sep, const Ancestors* up) const {
  lua_State* L = lua();
  // Each level keeps its table, a key and a value on the stack while the next one is
  // written; Lua does not check for room.
  if (!lua_checkstack(L, 4)) {
    lang::throwError(LuaException(lang::Format("Cannot save a table: the Lua stack is full")));
  }
  LuaStackRestore guard(L);
  pushSelf();
  const int t = lua_gettop(L);
  const Ancestors self = {lua_topointer(L, t), up, up ? up->depth + 1 : 0};
  if (self.depth > MAX_SAVED_DEPTH) {
    lang::throwError(LuaException(lang::Format(
        "Cannot save a table nested more than {0} levels deep", static_cast<double>(MAX_SAVED_DEPTH))));
  }
  const bool statements = !sep;  // the top level of a file: every entry is an assignment
  bool runOpen = false;          // the last entry written was positional
  lua_Number nextPosition = 1;

  lua_pushnil(L);
  while (lua_next(L, t)) {
    // key at -2, value at -1; the key must never be converted in place
    const int keyType = lua_type(L, -2);
    enum { SKIP, NAMED, QUOTED, BRACKETED, POSITIONAL } form = SKIP;
    size_t keyLength = 0;
    const char* key = nullptr;
    if (keyType == LUA_TSTRING) {
      key = lua_tolstring(L, -2, &keyLength);
      if (keyLength == 2 && std::memcmp(key, "_G", 2) == 0) {
        form = SKIP;
      } else if (isName(key, keyLength)) {
        form = NAMED;
      } else {
        form = statements ? SKIP : QUOTED;
      }
    } else if (!statements && keyType == LUA_TNUMBER) {
      form = lua_tonumber(L, -2) == nextPosition ? POSITIONAL : BRACKETED;
    } else if (!statements && keyType == LUA_TBOOLEAN) {
      form = BRACKETED;
    }

    if (form == POSITIONAL) {
      if (runOpen) {
        put(out, ',');
      } else {
        putIndent(out, indent);
      }
      writeValueAt(out, -1, indent, &self);
      runOpen = true;
      nextPosition += 1;
    } else if (form != SKIP) {
      if (runOpen) put(out, ",\n");
      putIndent(out, indent);
      if (form == NAMED) {
        put(out, key, static_cast<int>(keyLength));
      } else if (form == QUOTED) {
        put(out, '[');
        putQuoted(out, key, keyLength);
        put(out, ']');
      } else {
        putBracketedKey(out, L, -2);
      }
      put(out, " = ");
      writeValueAt(out, -1, indent, &self);
      if (sep) put(out, ',');
      put(out, '\n');
      runOpen = false;
    }
    lua_pop(L, 1);
  }
}

void LuaTable::writeValueAt(io::OutputStream* out, int index, int indent, const Ancestors* up) const {
  lua_State* L = lua();
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      put(out, lua_toboolean(L, index) ? "true" : "false");
      break;
    case LUA_TNUMBER:
      putNumber(out, lua_tonumber(L, index));
      break;
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      putQuoted(out, s, n);
      break;
    }
    case LUA_TTABLE: {
      const void* p = lua_topointer(L, index);
      for (const Ancestors* a = up; a; a = a->up) {
        if (a->table == p) {
          put(out, "nil");
          return;
        }
      }
      LuaTable nested = m_state->toTable(index);
      put(out, "{\n");
      nested.writeEntries(out, indent + 4, true, up);
      put(out, '\n');
      putIndent(out, indent);
      put(out, '}');
      break;
    }
    default:
      put(out, "nil");
      break;
  }
}

/* }================================================================== */

/*
** {==================================================================
** Reading saved-table text, confined
** ===================================================================
**
** Saved-table text is data: one constructor per table and one assignment per field,
** so reading it runs a number of instructions proportional to its size and makes data
** proportional to it. A saved file is outside input, though, and it runs as a chunk.
** Three things keep a hostile text from crashing, hanging or exhausting the process,
** and none of them depends on how fast the machine is, so a text reads, or fails, in
** the same way everywhere:
** - No library function is reachable. The chunk's environment is the table alone,
**   and the one way around that, the metatable that every string shares (its
**   __index is the string library, so ("x"):rep(1e9) or s:find(p) would work), is
**   taken away while the chunk runs. Without the library, the pattern matcher (which
**   recurses on the C stack and can backtrack for minutes in one instruction) and
**   string.rep are out of reach. Nothing else can give a value a metatable.
** - Memory is capped: the interpreter's allocator refuses to hold more than a fixed
**   floor plus a multiple of the text's size beyond what it held when the read began,
**   so doubling a string by concatenation ends in Lua's memory error, which Lua
**   recovers from. (Real saved text needs about 8 bytes per byte of text once read,
**   and more while it compiles.)
** - Work is budgeted: a count hook sees every instruction before it runs and charges
**   it one unit, plus what it touches beyond its own few slots (InstructionWork):
**   a unit per value it copies or makes, and a unit per READ_STRING_BYTES_PER_UNIT
**   bytes of the strings it compares, converts or joins. An instruction that makes a
**   string also pays a unit per READ_STRING_BYTES_PER_UNIT bytes the read has added
**   to the interpreter: the new string is compared with the strings of its length
**   that share its hash bucket, and the ones a text can line up there are among what
**   it made. A text has a fixed floor of units plus a share per byte; one over its
**   budget is stopped before the instruction that would pass it. As the charge bounds
**   the instruction's work from above, a loop over a string of some MiB is stopped
**   after a few rounds, not after thousands. Real text needs less than two units per
**   byte: a constant, a slot in its table and a share of the table's size per value,
**   and it joins no strings.
** A hostile text needs only a few dozen bytes, so it gets the floors.
** Everything is put back when the read ends, however it ends: the game's own scripts
** run with their libraries and without limits.
*/

namespace {

const size_t READ_MEMORY_FLOOR = size_t(32) << 20;  // bytes any read may add
const size_t READ_MEMORY_PER_BYTE = 16;             // bytes a read may add per byte of text
const uint64_t READ_WORK_FLOOR = 1000000;           // units of work any chunk may do
const uint64_t READ_WORK_PER_BYTE = 16;             // units more per byte of text
const size_t READ_STRING_BYTES_PER_UNIT = 16;       // string bytes one unit pays for

// The running read's budget. Reads do not nest (the chunk sees nothing that could
// start one), and everything here runs on the main thread.
struct ReadBudget {
  const size_t* memoryInUse;  // what the interpreter holds, as its allocator counts it
  size_t memoryAtStart;       // what it held when the read began
  uint64_t unitsLeft;
};
ReadBudget s_readBudget;

void readBudgetHook(lua_State* L, lua_Debug*) {
  const InstructionWork work = nextInstructionWork(L);
  uint64_t units = 1 + work.values + work.stringBytes / READ_STRING_BYTES_PER_UNIT;
  if (work.makesString) {
    const size_t inUse = *s_readBudget.memoryInUse;
    if (inUse > s_readBudget.memoryAtStart) units += (inUse - s_readBudget.memoryAtStart) / READ_STRING_BYTES_PER_UNIT;
  }
  if (units > s_readBudget.unitsLeft) {
    s_readBudget.unitsLeft = 0;
    luaL_error(L, "saved table text runs too long");
  }
  s_readBudget.unitsLeft -= units;
}

}  // namespace

// Puts the confinement in place for one read and takes it away again.
class LuaTable::ReadConfinement {
 public:
  /// Confines the read of a text of textBytes bytes.
  ReadConfinement(LuaState* state, lua_State* L, int textBytes)
      : m_state(state), m_L(L), m_hook(lua_gethook(L)), m_mask(lua_gethookmask(L)),
        m_count(lua_gethookcount(L)), m_limit(state->m_memoryLimit), m_refused(state->m_memoryRefused),
        m_allowance(READ_MEMORY_FLOOR + READ_MEMORY_PER_BYTE * size_t(textBytes > 0 ? textBytes : 0)) {
    // Two slots below the chunk's hold a string and the strings' metatable, so that
    // putting it back needs no allocation.
    if (!lua_checkstack(L, 3)) lang::throwError(LuaException(lang::Format("Cannot read a saved table: the Lua stack is full")));
    lua_pushstring(L, "");
    m_slot = lua_gettop(L);
    if (!lua_getmetatable(L, m_slot)) lua_pushnil(L);
    lua_pushnil(L);
    lua_setmetatable(L, m_slot);

    s_readBudget.memoryInUse = &state->m_memoryInUse;
    s_readBudget.memoryAtStart = state->m_memoryInUse;
    s_readBudget.unitsLeft = READ_WORK_FLOOR + READ_WORK_PER_BYTE * uint64_t(textBytes > 0 ? textBytes : 0);
    lua_sethook(L, readBudgetHook, LUA_MASKCOUNT, 1);
    state->m_memoryRefused = false;
    state->m_memoryLimit = state->m_memoryInUse + m_allowance;
  }

  ~ReadConfinement() {
    m_state->m_memoryLimit = m_limit;
    m_state->m_memoryRefused = m_refused;
    lua_sethook(m_L, m_hook, m_mask, m_count);
    lua_settop(m_L, m_slot + 1);  // the chunk's guard has dropped everything above already
    lua_setmetatable(m_L, m_slot);
    lua_settop(m_L, m_slot - 1);
  }

  /// Whether the allocator refused a block since the read began.
  bool memoryRefused() const { return m_state->m_memoryRefused; }
  /// The bytes the read may add.
  size_t allowance() const { return m_allowance; }

  ReadConfinement(const ReadConfinement&) = delete;
  ReadConfinement& operator=(const ReadConfinement&) = delete;

 private:
  LuaState* m_state;
  lua_State* m_L;
  lua_Hook m_hook;  // the hook that was set before, put back after
  int m_mask;
  int m_count;
  size_t m_limit;   // the memory limit that was set before
  bool m_refused;
  size_t m_allowance;  // bytes the read may add to what the interpreter holds
  int m_slot;       // the string whose metatable is put back; the metatable is above it
};

void LuaTable::read(io::InputStream* in) {
  lua_State* L = lua();
  const int size = in->available();
  ReadConfinement confined(m_state, L, size);
  try {
    m_state->compile(in, size, in->toString(), this);
  } catch (const LuaException&) {
    // Lua's own text for it, "not enough memory", says nothing of the cause.
    if (!confined.memoryRefused()) throw;
    const double mib = static_cast<double>(confined.allowance() >> 20);  // it needed more than the allowance
    lang::throwError(LuaException(
        lang::Format("Saved table text {0} needs more than {1} MiB of memory", in->toString(), mib)));
  }
}

/* }================================================================== */

}  // namespace lua
