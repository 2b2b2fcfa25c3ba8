#ifndef GR_SORTBUFFER_H
#define GR_SORTBUFFER_H

#include <lang/Array.h>

#include <cstdint>

namespace gr {

/// Scratch memory of the triangle sorts: a float area followed by a 16-bit area, in
/// one growable block that keeps its capacity from sort to sort.
class SortBuffer {
 public:
  SortBuffer();
  ~SortBuffer();

  /// Makes room for floats floats and shorts 16-bit values, and writes the marker
  /// bytes 'o', 'k', '!', 0 after the 16-bit area. Earlier contents are not kept.
  /// Throws lang::OutOfMemoryException when the block cannot grow.
  void reset(int shorts, int floats);

  /// The areas of the last reset; valid until the next one.
  uint16_t* shorts() const { return m_shorts; }
  float* floats() const { return m_floats; }

 private:
  lang::Array<uint8_t> m_bytes;  // floats * 4 + shorts * 2 + 4 bytes
  uint16_t* m_shorts;            // into m_bytes, after the floats
  float* m_floats;               // the start of m_bytes

  SortBuffer(const SortBuffer&) = delete;
  SortBuffer& operator=(const SortBuffer&) = delete;
};

}  // namespace gr

#endif
