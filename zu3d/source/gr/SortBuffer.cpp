#include <gr/SortBuffer.h>

#include <lang/OutOfMemoryException.h>

namespace gr {

SortBuffer::SortBuffer() : m_shorts(nullptr), m_floats(nullptr) {}

SortBuffer::~SortBuffer() {}

void SortBuffer::reset(int shorts, int floats) {
  const long long size = (long long)floats * 4 + (long long)shorts * 2 + 4;
  if (shorts < 0 || floats < 0 || size > 0x7FFFFFFF) lang::throw_OutOfMemoryException();
  m_bytes.resize(int(size));
  uint8_t* bytes = m_bytes.data();
  // The block comes from new[], aligned for any type, so the float area at its start
  // is aligned, and the 16-bit area after 4-byte floats is too.
  m_floats = reinterpret_cast<float*>(bytes);
  m_shorts = reinterpret_cast<uint16_t*>(bytes + (long long)floats * 4);
  uint8_t* marker = bytes + size - 4;
  marker[0] = 'o';
  marker[1] = 'k';
  marker[2] = '!';
  marker[3] = 0;
}

}  // namespace gr
