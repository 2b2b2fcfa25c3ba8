/*
 * Reads from its own copy of a byte block. reset copies the caller's bytes into m_data and sets
 * the cursor m_cur and the end m_end over that copy. read and skip move the cursor forward, and
 * seek can place it anywhere from the first byte to just past the last.
 */
#include <io/ByteArrayInputStream.h>

#include <cstdint>
#include <cstring>

namespace io {

// Both pointers stay null until reset gives the stream bytes.
ByteArrayInputStream::ByteArrayInputStream() : m_cur(nullptr), m_end(nullptr) {}

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size) : m_cur(nullptr), m_end(nullptr) {
  reset(data, size);
}

ByteArrayInputStream::~ByteArrayInputStream() {}

void ByteArrayInputStream::reset(const void* data, int size) {
  const unsigned char* src = static_cast<const unsigned char*>(data);
  const unsigned char* own = m_data.data();
  // A null src, or a size of 0 or less, takes the other branch. That branch resizes to size and
  // copies nothing.
  if (src && size > 0 && own && src >= own && src < own + m_data.size()) {
    // Refilling from our own bytes: the range lies within the old size, so this is a
    // shrink or no change, which zeroes the bytes it drops. Move first.
    std::memmove(m_data.data(), src, size_t(size));
    m_data.resize(size);
  } else {
    m_data.resize(size);
    if (src && size > 0) std::memcpy(m_data.data(), src, size_t(size));
  }
  // Every reset puts the cursor back at the first byte, so any earlier position is lost.
  m_cur = m_data.data();
  m_end = m_cur + m_data.size();
}

int ByteArrayInputStream::read(void* data, int size) {
  // n becomes the smaller of what is left and what was asked. With 10 bytes left and a size of 4,
  // 4 bytes are copied and the cursor moves 4. A size of 0 or less returns 0 and leaves data
  // alone.
  int n = available();
  if (size < n) n = size;
  if (n <= 0) return 0;
  std::memcpy(data, m_cur, size_t(n));
  m_cur += n;
  return n;
}

int ByteArrayInputStream::skip(int n) {
  // Clamped like read: a count past the end stops at the end, and a count of 0 or less moves
  // nothing.
  const int left = available();
  if (left < n) n = left;
  if (n <= 0) return 0;
  m_cur += n;
  return n;
}

bool ByteArrayInputStream::seek(int offset, SeekMode mode) {
  // The target is worked out in 64 bits, so position() plus a large offset cannot overflow int. A
  // target before the start or past the end returns false and leaves the cursor where it was. With
  // 100 bytes, SEEKMODE_END and an offset of -10 put the cursor at 90.
  std::int64_t pos;
  switch (mode) {
    case SEEKMODE_BEGIN: pos = offset; break;
    case SEEKMODE_CURRENT: pos = std::int64_t(position()) + offset; break;
    case SEEKMODE_END: pos = std::int64_t(m_data.size()) + offset; break;
    default: return false;
  }
  if (pos < 0 || pos > m_data.size()) return false;
  m_cur = m_data.data() + pos;
  return true;
}

lang::String ByteArrayInputStream::toString() const { return "ByteArrayInputStream"; }

}  // namespace io
