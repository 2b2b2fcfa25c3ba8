// The process's allocation entry points, counting and then forwarding to the C
// library's allocator (__libc_malloc and its kin, which glibc exports for exactly
// this). Every pointer still comes from and goes back to that one allocator, so memory
// that a library allocated before the first count, or frees after the last, is no
// concern.
#include "HeapCounter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace heapcount {
// Under a sanitizer the entry points are left alone: counting reports false and every total and
// difference is zero, so the benchmark's heap counters read -1.
bool counting() { return false; }
Totals totals() { return Totals(); }
Totals since(const Totals&, const Totals&) { return Totals(); }
}  // namespace heapcount

#else

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include <link.h>
#include <unistd.h>

extern "C" {
// The C library's own allocator functions, called directly so that the wrappers below never call
// themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

// The executable segments of the program and of its runtime libraries.
struct Range {
  std::uintptr_t begin, end;
};
const int MAX_RANGES = 64;
// Each range is the address span [begin, end) of one loaded, executable segment; at most 64 are
// kept, and a caller in a segment past that limit counts as a library's.
Range g_ranges[MAX_RANGES];
// Written once by learn with release order and read with acquire order in count, so a reader that
// sees a count of n also sees the n ranges filled in.
std::atomic<int> g_rangeCount{-1};  // -1 until learned: everything is the program's

// The sources: allocations called from the program or its runtimes, those of them booked as Lua's,
// and those called from any other shared object. SOURCES sizes the arrays.
enum Source { PROGRAM, LUA, LIBRARIES, SOURCES };
std::atomic<long long> g_calls[SOURCES];
std::atomic<long long> g_bytes[SOURCES];

// Matches on the prefix of the file name after the last slash: "/usr/lib/libstdc++.so.6" is a
// runtime, and "libcurl.so" is not.
bool isRuntime(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  static const char* const RUNTIMES[] = {"libc.so", "libstdc++.so", "libm.so", "libgcc_s.so", "ld-linux"};
  for (const char* prefix : RUNTIMES)
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// The callback for dl_iterate_phdr. Data is the running count of ranges, and returning 0 keeps the
// iteration going over every loaded object.
int addRanges(dl_phdr_info* info, std::size_t, void* data) {
  int& count = *static_cast<int*>(data);
  // The first object is the executable, with an empty name.
  const bool program = count == 0 && info->dlpi_name[0] == 0;
  if (!program && !isRuntime(info->dlpi_name)) return 0;
  // Only loadable, executable segments are kept. Begin adds the object's load bias to the
  // segment's virtual address.
  for (int i = 0; i < info->dlpi_phnum && count < MAX_RANGES; ++i) {
    const ElfW(Phdr)& h = info->dlpi_phdr[i];
    if (h.p_type != PT_LOAD || !(h.p_flags & PF_X)) continue;
    const std::uintptr_t begin = info->dlpi_addr + h.p_vaddr;
    g_ranges[count++] = Range{begin, begin + h.p_memsz};
  }
  // Keeps the executable first even when it has no executable segment of its own.
  if (count == 0) g_ranges[count++] = Range{0, 0};
  return 0;
}

// Learns the ranges on the first totals call. Until then, count books every allocation under its
// own source.
void learn() {
  if (g_rangeCount.load(std::memory_order_acquire) >= 0) return;
  int count = 0;
  dl_iterate_phdr(addRanges, &count);
  g_rangeCount.store(count, std::memory_order_release);
}

// Counts an allocation by its caller; own is the source an allocation of the program's
// counts as.
inline void count(const void* caller, std::size_t bytes, Source own = PROGRAM) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(caller);
  const int n = g_rangeCount.load(std::memory_order_acquire);
  // Starts as LIBRARIES once ranges are known and becomes own as soon as the caller falls in a
  // range. For example, a caller at 0x1000 inside [0x0800, 0x2000) counts as own.
  Source source = n < 0 ? own : LIBRARIES;
  for (int i = 0; i < n && source == LIBRARIES; ++i)
    if (at >= g_ranges[i].begin && at < g_ranges[i].end) source = own;
  // Relaxed order is used because the counters are only added to here and read as totals between
  // frames.
  g_calls[source].fetch_add(1, std::memory_order_relaxed);
  g_bytes[source].fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed);
}

void* allocate(const void* caller, std::size_t bytes) {
  count(caller, bytes);
  // A request of zero bytes is passed as 1 so that new returns a distinct pointer. A null from the
  // allocator becomes bad_alloc, as a throwing operator new requires.
  if (void* p = __libc_malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(const void* caller, std::size_t bytes, std::align_val_t alignment) {
  count(caller, bytes);
  if (void* p = __libc_memalign(static_cast<std::size_t>(alignment), bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace heapcount {

bool counting() { return true; }

// Learning the ranges here means that taking totals before a timed loop makes all later counts
// split by source.
Totals totals() {
  learn();
  Totals t;
  t.programCalls = g_calls[PROGRAM].load(std::memory_order_relaxed);
  t.programBytes = g_bytes[PROGRAM].load(std::memory_order_relaxed);
  t.luaCalls = g_calls[LUA].load(std::memory_order_relaxed);
  t.luaBytes = g_bytes[LUA].load(std::memory_order_relaxed);
  t.libraryCalls = g_calls[LIBRARIES].load(std::memory_order_relaxed);
  t.libraryBytes = g_bytes[LIBRARIES].load(std::memory_order_relaxed);
  return t;
}

// Gives the difference b minus a in every field. With totals taken before and after a frame, the
// result is that frame's traffic.
Totals since(const Totals& a, const Totals& b) {
  Totals d;
  d.programCalls = b.programCalls - a.programCalls;
  d.programBytes = b.programBytes - a.programBytes;
  d.luaCalls = b.luaCalls - a.luaCalls;
  d.luaBytes = b.luaBytes - a.luaBytes;
  d.libraryCalls = b.libraryCalls - a.libraryCalls;
  d.libraryBytes = b.libraryBytes - a.libraryBytes;
  return d;
}

}  // namespace heapcount

// ---- The C library's entry points -----------------------------------------------------

extern "C" {

void* malloc(std::size_t size) noexcept {
  // The return address is the code that called malloc, so each allocation is booked by who asked
  // for it.
  count(__builtin_return_address(0), size);
  return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) noexcept {
  count(__builtin_return_address(0), n * size);
  return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) noexcept {
  // Because own is LUA, a realloc from the program's or runtimes' ranges is booked as Lua's. A
  // realloc to zero bytes is not counted at all.
  if (size) count(__builtin_return_address(0), size, LUA);
  return __libc_realloc(p, size);
}

// Frees are not counted; only allocations and their bytes are.
void free(void* p) noexcept { __libc_free(p); }

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  count(__builtin_return_address(0), size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  count(__builtin_return_address(0), size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  // The alignment must be a power of two and a multiple of the pointer size. On a 64-bit build, 24
  // fails the power-of-two check and 8 passes both; a failed check returns EINVAL without
  // counting.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  count(__builtin_return_address(0), size);
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(std::size_t size) noexcept {
  count(__builtin_return_address(0), size);
  // Aligns to the page size that sysconf reports.
  return __libc_memalign(std::size_t(sysconf(_SC_PAGESIZE)), size);
}

}  // extern "C"

// ---- The C++ entry points: counted with their own caller ---------------------------------

void* operator new(std::size_t n) { return allocate(__builtin_return_address(0), n); }
// The array and nothrow forms count their own callers too. The nothrow forms return whatever
// __libc_malloc gives, null included, instead of throwing.
void* operator new[](std::size_t n) { return allocate(__builtin_return_address(0), n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  count(__builtin_return_address(0), n);
  return __libc_malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  count(__builtin_return_address(0), n);
  return __libc_malloc(n ? n : 1);
}
// The std::align_val_t is converted to the byte alignment that memalign takes.
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(__builtin_return_address(0), n, a); }
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocateAligned(__builtin_return_address(0), n, a);
}
// Every form of delete goes to __libc_free and ignores any size or alignment it is given.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

#endif
