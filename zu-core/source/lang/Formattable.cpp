#include <lang/Formattable.h>

#include <lang/Math.h>
#include <lang/TempBuffer.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lang {

namespace {

// Stores min(n, size) bytes of src, NUL-terminated within size; returns n.
int store(char* dst, int size, const char* src, int n) {
  if (size <= 0) return n;
  if (n < size) {
    std::memcpy(dst, src, n);
    dst[n] = 0;
  } else {
    std::memcpy(dst, src, size - 1);
    dst[size - 1] = 0;
  }
  return n;
}

// Writes the decimal digits of v >= 0 and returns the end; at most 10 characters.
char* appendInt(char* out, int v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

int Formattable::format(char* dst, int size, const String& fmt, int patternPos) const {
  if (m_kind == STRING) return store(dst, size, m_string.data(), m_string.length());
  if (m_kind != NUMBER) return 0;

  const char* t = fmt.data();
  const int tlen = fmt.length();
  char intConv = 0;
  bool fraction = false;
  bool fixed = false;
  int width = 0;
  int decimals = 0;
  for (int p = patternPos < 0 ? 0 : patternPos; p < tlen && t[p] != '}'; ++p) {
    const char c = t[p];
    if (c == 'x' || c == 'X' || c == 'i' || c == 'd') {
      intConv = c;
      break;
    }
    if (c == '.') {
      fraction = true;
    } else if (c == '0') {
      if (fraction) {
        ++decimals;
      } else {
        ++width;
        fixed = true;
      }
    } else if (c == '#') {
      if (fraction)
        ++decimals;
      else
        fixed = true;
    }
  }

  // The conversion: "%c" for an integer letter, "%.Nf" or "%0W.Nf" for fixed-point
  // or decimals, "%g" otherwise. Built by hand: this runs for every number shown.
  char conv[32];
  char* c = conv;
  *c++ = '%';
  if (intConv) {
    *c++ = intConv;
  } else if (fixed || decimals > 0) {
    if (width > 0) {
      *c++ = '0';
      c = appendInt(c, width);
    }
    *c++ = '.';
    c = appendInt(c, decimals);
    *c++ = 'f';
  } else {
    *c++ = 'g';
  }
  *c = 0;

  // Renders with the conversion just built; %x and %X take the int's bits unsigned.
  auto render = [&](char* out, size_t room) {
    if (intConv == 'x' || intConv == 'X') return std::snprintf(out, room, conv, unsigned(Math::saturateToInt(m_value)));
    if (intConv) return std::snprintf(out, room, conv, Math::saturateToInt(m_value));
    return std::snprintf(out, room, conv, m_value);
  };

  char scratch[32];
  const int n = render(scratch, sizeof(scratch));
  if (n < int(sizeof(scratch))) return store(dst, size, scratch, n);

  // Fixed-point forms of large values, or long width or decimal patterns, need more than
  // the scratch field; render them whole rather than cutting the number.
  const std::unique_ptr<char[]> big = newScratchBuffer<char>(std::int64_t(n) + 1);
  render(big.get(), size_t(n) + 1);
  return store(dst, size, big.get(), n);
}

}  // namespace lang
