// The work of the instruction about to run. Only the interpreter's own records tell
// which instruction that is and what its operands hold, so this one file reads them
// (the headers of the Lua build that this program compiles); nothing else of the
// bridge goes past the public API.

#include "InstructionWork.h"

#include <lobject.h>
#include <lopcodes.h>
#include <lstate.h>
#include <lua.h>

// The records read here (the saved instruction pointer, the call's base and function,
// the opcodes and their operands) are Lua 5.1's. Another version lays them out
// differently, often under the same names, so its headers could still compile this
// file, which would then read the wrong slots.
static_assert(LUA_VERSION_NUM == 501, "InstructionWork reads the records of Lua 5.1");

namespace lua {

namespace {

size_t bytesOf(const TValue* o) { return ttisstring(o) ? tsvalue(o)->len : 0; }

// A concatenation turns a number into text first; the text is at most this long.
size_t textBytesOf(const TValue* o) { return ttisnumber(o) ? size_t(LUAI_MAXNUMBER2STR) : bytesOf(o); }

// The size a table constructor asks for, from its "floating point byte".
size_t sizeOf(int fb) { return fb < 8 ? size_t(fb) : size_t((fb & 7) + 8) << ((fb >> 3) - 1); }

// The values from slot `from` up to the top, which an instruction whose count operand
// is 0 takes (the previous instruction left them there).
size_t valuesUpToTop(lua_State* L, StkId from) { return L->top > from ? size_t(L->top - from) : 0; }

}  // namespace

InstructionWork nextInstructionWork(lua_State* L) {
  // The interpreter has fetched the instruction and stepped past it before the hook.
  const Instruction i = L->savedpc[-1];
  const StkId base = L->base;
  const Proto* p = clvalue(L->ci->func)->l.p;
  const int a = GETARG_A(i);
  const int b = GETARG_B(i);
  const int c = GETARG_C(i);
  auto rk = [&](int x) -> const TValue* { return ISK(x) ? p->k + INDEXK(x) : base + x; };

  InstructionWork w = {0, 0, false};
  switch (GET_OPCODE(i)) {
    case OP_LOADNIL:
      w.values = b >= a ? size_t(b - a + 1) : 0;
      break;
    case OP_NEWTABLE:
      w.values = sizeOf(b) + 2 * sizeOf(c);  // the hash part is rounded up to a power of 2
      break;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_POW:
    case OP_LT:
    case OP_LE:
      // A string is converted to a number, or two strings are compared, byte by byte.
      w.stringBytes = bytesOf(rk(b)) + bytesOf(rk(c));
      break;
    case OP_UNM:
      w.stringBytes = bytesOf(base + b);
      break;
    case OP_FORPREP:
      w.stringBytes = bytesOf(base + a) + bytesOf(base + a + 1) + bytesOf(base + a + 2);
      break;
    case OP_CONCAT:
      for (int x = b; x <= c; ++x) w.stringBytes += textBytesOf(base + x);
      w.values = size_t(c - b + 1);
      w.makesString = true;
      break;
    case OP_CALL:
    case OP_TAILCALL:
      w.values = b != 0 ? size_t(b - 1) : valuesUpToTop(L, base + a + 1);
      break;
    case OP_RETURN:
      w.values = b != 0 ? size_t(b - 1) : valuesUpToTop(L, base + a);
      break;
    case OP_SETLIST:
      w.values = b != 0 ? size_t(b) : valuesUpToTop(L, base + a + 1);
      break;
    case OP_VARARG: {
      const ptrdiff_t given = (L->ci->base - L->ci->func) - 1 - p->numparams;
      w.values = b != 0 ? size_t(b - 1) : given > 0 ? size_t(given) : 0;
      break;
    }
    case OP_CLOSURE:
      w.values = p->p[GETARG_Bx(i)]->nups;
      break;
    default:
      break;  // a few slots, or a table lookup by a key whose hash is already known
  }
  return w;
}

}  // namespace lua
