// A small reader of the big-endian fields of the 2D toolkit's files, for fuzz targets
// that pick names or codes out of their input to look them up after loading it.
#ifndef TESTS_FUZZ_FUZZFIELDS_H
#define TESTS_FUZZ_FUZZFIELDS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace toolkitfuzz {

/// Big-endian fields of the input, read without going past its end.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size), m_pos(0) {}
  bool s16(int* v) {
    if (m_size - m_pos < 2) return false;
    *v = int(std::int16_t(std::uint16_t(m_data[m_pos] << 8 | m_data[m_pos + 1])));
    m_pos += 2;
    return true;
  }
  bool utf(std::string* s) {
    int n;
    if (!s16(&n) || n < 0 || m_size - m_pos < std::size_t(n)) return false;
    s->assign(reinterpret_cast<const char*>(m_data + m_pos), std::size_t(n));
    m_pos += std::size_t(n);
    return true;
  }
  bool skip(std::size_t n) {
    if (m_size - m_pos < n) return false;
    m_pos += n;
    return true;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos;
};

}  // namespace toolkitfuzz

#endif
