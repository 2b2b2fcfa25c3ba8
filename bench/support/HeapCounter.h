// Heap traffic of a benchmark program: every malloc, calloc, realloc, aligned
// allocation and operator new of the process is counted, by whether its caller is the
// program itself, the program's Lua interpreter, or one of the shared libraries it
// draws and plays sound with (Mesa, its LLVM, EGL, OpenAL and the like).
//
// Linking HeapCounter.cpp into a program replaces the C library's allocation entry
// points for the whole process (they forward to the C library's own allocator), so it
// belongs in benchmark programs only. Under AddressSanitizer or ThreadSanitizer, whose
// runtimes own the allocator, nothing is replaced and counting() is false.
#ifndef BENCH_SUPPORT_HEAPCOUNTER_H
#define BENCH_SUPPORT_HEAPCOUNTER_H

namespace heapcount {

/// Allocations since the program started: calls and bytes asked for (a realloc counts
/// as a call for its new size). The caller is the code that called the allocation
/// function directly. "program" is the executable with everything linked into it (the
/// engine, Box2D) and the C and C++ runtime libraries it calls; "lua" is the Lua
/// interpreter's heap: the program's calls of realloc, which the Lua bridge's allocator
/// alone makes (lua::LuaState); "libraries" is every other shared object.
struct Totals {
  long long programCalls = 0;
  long long programBytes = 0;
  long long luaCalls = 0;
  long long luaBytes = 0;
  long long libraryCalls = 0;
  long long libraryBytes = 0;
};

/// Whether allocations are counted in this build.
bool counting();

/// The totals now. Until the first call, every allocation counts as the program's;
/// the first call learns where the program and the runtime libraries lie, so make it
/// before the allocations that should be told apart.
Totals totals();

/// What b minus a allocated.
Totals since(const Totals& a, const Totals& b);

}  // namespace heapcount

#endif
