// Box2D's settings for this program, read by the library and by everything that
// includes it in place of the library's own (the build defines B2_USER_SETTINGS). They
// are the library's defaults but for its heap memory, which comes from
// b2Alloc_Reuse and b2Free_Reuse (source/Box2DMemory.cpp). The tolerances are patched
// into b2_common.h by cmake/ThirdParty.cmake.
#ifndef B2_USER_SETTINGS_H
#define B2_USER_SETTINGS_H

#include <stdarg.h>
#include <stdint.h>

// ---- Tunable constants ----------------------------------------------------------------

/// The length scale: one world unit is one metre.
#define b2_lengthUnitsPerMeter 1.0f

/// The most vertices of a convex polygon.
#define b2_maxPolygonVertices 8

// ---- User data ----------------------------------------------------------------------------

/// What the program keeps in a body, a fixture and a joint: one pointer-sized value.
struct B2_API b2BodyUserData {
  b2BodyUserData() { pointer = 0; }
  uintptr_t pointer;
};

struct B2_API b2FixtureUserData {
  b2FixtureUserData() { pointer = 0; }
  uintptr_t pointer;
};

struct B2_API b2JointUserData {
  b2JointUserData() { pointer = 0; }
  uintptr_t pointer;
};

// ---- Memory -----------------------------------------------------------------------------

/// Heap memory of at least size bytes, aligned as malloc's; null when there is none.
/// Blocks come in classes of powers of two; one given back with b2Free_Reuse is kept (a
/// few of each class) and handed out again for a later request of its class: a world's
/// step takes its arrays from here once they outgrow the world's stack allocator, and
/// gives them back before the step ends. Thread-safe.
B2_API void* b2Alloc_Reuse(int32 size);
/// Gives back a block of b2Alloc_Reuse (null does nothing).
B2_API void b2Free_Reuse(void* mem);

/// What b2Alloc_Reuse and b2Free_Reuse have done since the program started: requests
/// counts the calls of b2Alloc_Reuse; mallocs and frees the blocks taken from and given
/// back to the C library (a request served by a kept block takes none, a block kept
/// gives none back). For tests and benchmarks. Thread-safe.
struct b2HeapTraffic {
  long long requests;
  long long mallocs;
  long long frees;
};
B2_API b2HeapTraffic b2HeapTraffic_Reuse();

inline void* b2Alloc(int32 size) { return b2Alloc_Reuse(size); }
inline void b2Free(void* mem) { b2Free_Reuse(mem); }

// ---- Logging -------------------------------------------------------------------------------

B2_API void b2Log_Default(const char* string, va_list args);

inline void b2Log(const char* string, ...) {
  va_list args;
  va_start(args, string);
  b2Log_Default(string, args);
  va_end(args);
}

#endif
