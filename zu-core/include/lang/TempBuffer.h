#ifndef LANG_TEMPBUFFER_H
#define LANG_TEMPBUFFER_H

// Scratch memory: ByteTempBuffer for short-lived bytes from the process-wide arena, and
// newScratchBuffer for a heap array that a std::unique_ptr owns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace lang {

[[noreturn]] void throw_OutOfMemoryException();

/// A heap array of count values of T, value-initialised (zero bytes for plain types),
/// owned by the returned pointer. This is the one way to take scratch memory from the
/// heap: a buffer too large for the arena, one that must outlive the scope order of
/// ByteTempBuffer, or one used off the main thread. It needs no catch block or guard to
/// be released when a later step throws.
///
/// Throws lang::OutOfMemoryException when the heap refuses, and for a negative count or
/// one whose bytes exceed what an allocation can address. A count of 0 gives a valid
/// pointer to no values.
template <class T>
std::unique_ptr<T[]> newScratchBuffer(std::int64_t count) {
  if (count < 0 || std::uint64_t(count) > std::uint64_t(PTRDIFF_MAX) / sizeof(T)) throw_OutOfMemoryException();
  T* p = new (std::nothrow) T[std::size_t(count)]();
  if (!p) throw_OutOfMemoryException();
  return std::unique_ptr<T[]>(p);
}

/// Scratch byte buffer for the duration of a scope.
///
/// Buffers are carved in stack order from the process-wide 64 KiB arena of
/// lang::lang_Globals (at most 32 live at once); a request that the arena cannot
/// serve, by bytes or by slots, comes from the C heap instead. Either way the buffer
/// is given back when the object is destroyed, in any order: an arena buffer released
/// while a later one is still live stays reserved until every buffer above it has
/// gone. The size is the request raised to a multiple of 16, and every buffer starts
/// on a 16-byte boundary. The bytes are not cleared.
///
/// Not locked: temporary buffers are used on one thread at a time, like strings.
class ByteTempBuffer {
 public:
  /// An empty buffer: null address, size 0.
  ByteTempBuffer();
  /// A buffer of at least bytes bytes. Throws lang::OutOfMemoryException when the
  /// heap refuses the fallback, or for a negative size.
  explicit ByteTempBuffer(int bytes);
  ~ByteTempBuffer();

  /// The first byte, or null for an empty buffer.
  unsigned char* buffer() const { return m_buf; }
  /// The first byte as the pointer type the caller works with.
  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(m_buf);
  }
  /// Size in bytes: the request raised to a multiple of 16.
  int size() const { return m_size; }

 private:
  unsigned char* m_buf;  // first byte, in the arena or on the heap; null when empty
  int m_size;            // bytes, a multiple of 16
  int m_slot;            // arena slot index, or -1 for a heap buffer

  ByteTempBuffer(const ByteTempBuffer&) = delete;
  ByteTempBuffer& operator=(const ByteTempBuffer&) = delete;
};

}  // namespace lang

#endif
