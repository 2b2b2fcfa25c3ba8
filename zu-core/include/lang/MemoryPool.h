#ifndef LANG_MEMORYPOOL_H
#define LANG_MEMORYPOOL_H

#include <lang/Array.h>
#include <lang/Object.h>

#include <cstdint>
#include <cstring>

namespace lang {

/// Handle-based compacting allocator over one growable byte buffer.
///
/// allocate() returns an integer handle, never a lasting address: compaction and
/// growth move every block, so an address from get() is valid only until the next
/// allocate() on the pool. Each block starts on a 4-byte boundary with an 8-byte
/// header (reference count, total size including the header) before the caller's
/// bytes. The pool sets the count to 1 and never reads it again; the block's user
/// keeps it. Freed handles are reused, the most recently freed first.
///
/// Compaction costs what it moves: the pool keeps its live handles in address order,
/// so the blocks below the lowest hole stay where they are and are not looked at.
///
/// Not locked: one thread at a time.
class MemoryPool : public Object {
 public:
  /// Orders handles by the address of their blocks; free handles come first.
  class HandleSorter {
   public:
    explicit HandleSorter(const Array<unsigned char*>* handles) : m_handles(handles) {}
    bool operator()(int a, int b) const;

   private:
    const Array<unsigned char*>* m_handles;
  };

  /// A pool of initialSize bytes that allocation may grow up to maxSize bytes
  /// (0: no limit but the int range). name (for diagnostics) is cut to 31 characters.
  MemoryPool(int initialSize, int maxSize, const char* name);
  ~MemoryPool() override;

  /// A handle whose block holds bytes bytes (contents undefined, count 1). May compact
  /// and grow the pool, which moves every block. Throws lang::OutOfMemoryException
  /// when the block cannot be made to fit within the maximum size, or for a negative
  /// byte count.
  int allocate(int bytes) {
    // The common case, inline: a freed handle to reuse and room for the block and its
    // list entry. Everything else (and every growth) takes the general path.
    const int nfree = m_freeCount, n = m_listed;
    if (__builtin_expect(bytes >= 0 && nfree > 0 && n < m_byAddress.size() &&
                             std::int64_t(m_top) + bytes + HEADER + 4 <= m_mem.size(),
                         1)) {
      const int handle = m_free[nfree - 1];
      m_freeCount = nfree - 1;
      m_byAddress[n] = handle;
      m_listed = n + 1;
      m_entry[handle] = n;
      place(handle, bytes);
      return handle;
    }
    return allocateSlow(bytes);
  }
  /// Frees the block of a live handle; the handle may come back from allocate().
  void unalloc(int handle) {
    // The common case, inline: the newest block goes while the block listed below it
    // stays, so its bytes come back at once and the list loses just its last entry.
    unsigned char* bytes = m_handles[handle];
    const int start = int(bytes - m_mem.data()) - HEADER;
    const int n = m_listed;
    if (__builtin_expect(start + blockSize(handle) == m_top && n > 0 && m_byAddress[n - 1] == handle &&
                             (n == 1 || !stale(n - 2)),
                         1)) {
      m_free[m_freeCount++] = handle;
      m_top = start;
      m_handles[handle] = nullptr;
      m_listed = n - 1;
      return;
    }
    unallocSlow(handle);
  }
  /// Moves all blocks to the start of the buffer, in address order.
  void compact();
  /// Grows the buffer to at least bytes bytes (at least 1.5 times its size, capped
  /// at the maximum size). Moves every block.
  void resize(int bytes);

  /// The caller's bytes of a live handle; valid until the next allocate().
  char* get(int handle) const { return reinterpret_cast<char*>(m_handles[handle]); }
  /// The block's reference count, kept by the block's user.
  int& references(int handle) const { return reinterpret_cast<int*>(m_handles[handle])[-2]; }
  /// The block's total size: the caller's byte count plus the 8-byte header.
  int blockSize(int handle) const { return reinterpret_cast<int*>(m_handles[handle])[-1]; }
  /// True when p points into the pool's buffer (where an allocation may move it).
  bool contains(const void* p) const {
    const unsigned char* b = m_mem.data();
    return b && p >= b && p < b + m_mem.size();
  }

  /// The buffer's size in bytes.
  int size() const { return m_mem.size(); }
  /// Offset just after the last block.
  int top() const { return m_top; }
  /// The largest size allocation may grow the buffer to.
  int maxSize() const { return m_maxSize; }
  /// The pool's diagnostic name.
  const char* name() const { return m_name; }

 private:
  Array<unsigned char> m_mem;        // the buffer; its size is the pool's capacity
  Array<unsigned char*> m_handles;   // handle -> caller's bytes, null when free
  Array<int> m_free;                 // free handles in the order they were freed, in the first
                                     // m_freeCount slots; one slot for every handle
  int m_freeCount;                   // free handles
  int m_maxSize;                     // growth limit in bytes
  int m_top;                         // offset just after the last block (unaligned)
  Array<int> m_order;                // work space of resize(): saved offsets
  char m_name[32];                   // diagnostic name, NUL-terminated

  // Blocks in address order. Every block is allocated above all live ones, so
  // appending each new handle keeps the order; a freed handle's entry goes stale (its
  // handle is null or listed again further on) and compaction drops it. The last
  // entry is always live.
  Array<int> m_byAddress;            // handles, lowest block first, in the first m_listed
                                     // slots; may hold stale entries
  int m_listed;                      // entries in m_byAddress
  Array<int> m_entry;                // handle -> its entry in m_byAddress
  int m_firstHole;                   // lowest entry freed since the last compaction, or NO_HOLE;
                                     // the blocks of the entries below it are packed
  int m_firstHoleOffset;             // where the block of that entry started

  enum {
    NO_HOLE = 0x7FFFFFFF,
    HEADER = 8,  // reference count and total size before the caller's bytes
  };

  int allocateSlow(int bytes);
  void unallocSlow(int handle);
  /// Writes the block of a handle already listed, at the next 4-byte boundary from the
  /// top (the caller made room), and moves the top past it.
  void place(int handle, int bytes) {
    const int start = (m_top + 3) & ~3;
    unsigned char* block = m_mem.data() + start;
    const int header[2] = {1, bytes + HEADER};
    std::memcpy(block, header, sizeof(header));
    m_handles[handle] = block + HEADER;
    m_top = start + bytes + HEADER;
  }

  bool stale(int entry) const {
    const int h = m_byAddress[entry];
    return !m_handles[h] || m_entry[h] != entry;
  }

  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;
};

}  // namespace lang

#endif
