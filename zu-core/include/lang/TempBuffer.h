#ifndef LANG_TEMPBUFFER_H
#define LANG_TEMPBUFFER_H

namespace lang {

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
