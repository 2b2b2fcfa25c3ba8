#ifndef LANG_GLOBALS_H
#define LANG_GLOBALS_H

#include <lang/GlobalStorage.h>
#include <lang/MemoryPool.h>

namespace lang {

/// The core library's process-wide state: the string pool, the temporary-buffer
/// arena and the ring buffer of lang::String::c_str.
///
/// Lives in the slot m_lang of lang::GlobalStorage::sm_instance. It is created by the
/// first string or temporary-buffer operation (through get()) and never destroyed
/// while the process runs. Not locked: all string and temporary-buffer work happens
/// on one thread at a time.
class lang_Globals {
 public:
  enum {
    STRING_POOL_SIZE = 100000,  // initial bytes of the string pool; it grows by 1.5x
    ARENA_SIZE = 65536,         // bytes of the temporary-buffer arena
    TEMP_BUFFER_SLOTS = 32,     // live arena buffers at most; more come from the heap
    RING_SIZE = 2000,           // bytes of the c_str ring; longer texts are cut to 1999
  };

  /// One live arena buffer: its address (null once released) and size.
  struct TempBufferSlot {
    unsigned char* buf;
    int size;
  };

  /// Creates the pool and takes the arena from the C heap
  /// (lang::OutOfMemoryException when the heap refuses it).
  lang_Globals(int stringPoolSize, int tempBufferSize);
  ~lang_Globals();

  /// Deletes the current instance, if any, and installs a new one with the default
  /// sizes. Destroying an instance invalidates every string of the process, so this
  /// is called only while m_lang is null.
  static void init();

  /// The instance, created on first use.
  static lang_Globals& get() {
    lang_Globals* g = GlobalStorage::sm_instance.m_lang;
    if (__builtin_expect(!g, 0)) {
      init();
      g = GlobalStorage::sm_instance.m_lang;
    }
    return *g;
  }

  unsigned char* m_arena;                            // temporary-buffer arena (C heap)
  int m_arenaUsed;                                   // arena bytes handed out from its start
  int m_arenaSize;                                   // arena bytes
  TempBufferSlot m_tempBuffers[TEMP_BUFFER_SLOTS];   // live arena buffers by slot
  int m_tempBufferCount;                             // slots in use counted from 0; lower ones may be free
  MemoryPool m_stringPool;                           // text of every lang::String
  char m_ring[RING_SIZE];                            // c_str copies
  int m_ringPos;                                     // where the next c_str copy may start

 private:
  lang_Globals(const lang_Globals&) = delete;
  lang_Globals& operator=(const lang_Globals&) = delete;
};

}  // namespace lang

#endif
