// Strings in the shared memory pool: construction, comparison, search, substrings,
// the c_str ring, and the copying and scanning helpers.
#include <lang/String.h>

#include <lang/OutOfMemoryException.h>
#include <lang/TempBuffer.h>
#include <lang/UTFConverter.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace lang {

namespace {

MemoryPool& stringPool() { return lang_Globals::get().m_stringPool; }

// A source text handed to an allocating operation may itself lie in the pool (an
// address from String::data()); the allocation could move it. Such a source is copied
// out first. Texts from anywhere else are used in place.
class StableSource {
 public:
  StableSource(const void* p, size_t n) : m_p(static_cast<const char*>(p)) {
    if (n > 0 && stringPool().contains(p)) {
      m_copy = newScratchBuffer<char>(std::int64_t(n));
      std::memcpy(m_copy.get(), p, n);
      m_p = m_copy.get();
    }
  }
  const char* get() const { return m_p; }

 private:
  const char* m_p;
  std::unique_ptr<char[]> m_copy;
};

int checkedLength(size_t n) {
  if (n >= size_t(INT_MAX)) throw_OutOfMemoryException();
  return int(n);
}

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int String::allocateText(int n) {
  if (n > INT_MAX - BLOCK_OVERHEAD) throw_OutOfMemoryException();
  MemoryPool& p = stringPool();
  const int h = p.allocate(n + TEXT + 1);
  char* block = p.get(h);
  std::memset(block, 0, TEXT);
  block[TEXT + n] = 0;
  return h;
}

String::String(const char* s) : m_h(-1) {
  if (!s || !*s) return;
  const int n = checkedLength(std::strlen(s));
  StableSource src(s, size_t(n));
  const int h = allocateText(n);
  std::memcpy(text(h), src.get(), size_t(n));
  m_h = h;
}

String::String(const void* data, int size, const Converter& decoder)
    : m_h(allocateString(data, size, decoder)) {}

String String::fromUTF16(const short* s) {
  int units = 0;
  while (s[units] != 0) ++units;
  return String(s, checkedLength(size_t(units) * 2), UTFConverter(UTFConverter::ENCODING_UTF16));
}

namespace {

template <class W>
inline W loadWord(const unsigned char* p) {
  W w;
  std::memcpy(&w, p, sizeof(w));
  return w;
}

const std::uint64_t ONES8 = 0x0101010101010101u, ONES4 = 0x01010101u;

}  // namespace

// The last word overlaps the one before it instead of a loop over the bytes left,
// which keeps the branches the same for the short names that data files are full of.
inline __attribute__((always_inline)) bool String::plainAscii(const unsigned char* p, int size) {
  if (size >= 8) {
    for (int i = 0; i < size - 8; i += 8)
      if (!plainWord(loadWord<std::uint64_t>(p + i), ONES8)) return false;
    return plainWord(loadWord<std::uint64_t>(p + size - 8), ONES8);
  }
  if (size >= 4)
    return plainWord(loadWord<std::uint32_t>(p), ONES4) && plainWord(loadWord<std::uint32_t>(p + size - 4), ONES4);
  for (int i = 0; i < size; ++i)
    if (static_cast<unsigned char>(p[i] - 1) >= 0x7F) return false;
  return true;
}

inline void String::copyText(char* dst, const unsigned char* src, int size) {
  if (size >= 8) {
    for (int i = 0; i < size - 8; i += 8) std::memcpy(dst + i, src + i, 8);
    std::memcpy(dst + size - 8, src + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + size - 4, src + size - 4, 4);
  } else {
    for (int i = 0; i < size; ++i) dst[i] = char(src[i]);
  }
}

namespace {

// Whether the decoder gives plain ASCII text (bytes 1 to 127) back unchanged: the
// UTF-8 and ASCII decoders.
bool passesPlainAscii(const Converter& decoder) {
  if (typeid(decoder) != typeid(UTFConverter)) return false;
  const UTFConverter::EncodingType enc = static_cast<const UTFConverter&>(decoder).encoding();
  return enc == UTFConverter::ENCODING_UTF8 || enc == UTFConverter::ENCODING_ASCII;
}

}  // namespace

int allocateString(const void* data, int size, const Converter& decoder) {
  if (!data || size <= 0) return -1;
  StableSource stable(data, size_t(size));
  const char* src = stable.get();
  if (passesPlainAscii(decoder) && String::plainAscii(reinterpret_cast<const unsigned char*>(src), size)) {
    const int h = String::allocateText(size);
    std::memcpy(String::text(h), src, size_t(size));
    return h;
  }
  const UTFConverter utf8(UTFConverter::ENCODING_UTF8);

  // Both passes walk the input identically. A decoding failure skips what the decoder
  // says (a whole UTF-16 unit; stepping a single byte would read the rest out of
  // step), at least one byte. A code point that UTF-8 cannot hold (U+0000 among them)
  // adds nothing, so the text never holds a NUL.
  auto walk = [&](auto&& emit) {
    for (int pos = 0; pos < size;) {
      int used = 0;
      int code = 0;
      const bool ok = decoder.decode(src + pos, src + size, &used, &code) != 0;
      if (used < 1) used = 1;
      pos += used < size - pos ? used : size - pos;
      if (ok) emit(code);
    }
  };

  long long total = 0;
  walk([&](int code) {
    char tmp[32];
    int written = 0;
    if (utf8.encode(tmp, tmp + sizeof(tmp), &written, code)) total += written;
  });
  if (total == 0) return -1;
  if (total >= INT_MAX) throw_OutOfMemoryException();

  const int h = String::allocateText(int(total));
  char* out = String::text(h);
  int count = 0;
  walk([&](int code) {
    int written = 0;
    if (utf8.encode(out + count, out + total, &written, code)) count += written;
  });
  return h;
}

String String::decodeUTF8Slow(const void* data, int size) {
  String s;
  if (!data || size <= 0) return s;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (__builtin_expect(!plainAscii(p, size) || stringPool().contains(p), 0)) {
    s.m_h = allocateString(data, size, UTFConverter(UTFConverter::ENCODING_UTF8));
    return s;
  }
  const int h = allocateText(size);
  copyText(text(h), p, size);
  s.m_h = h;
  return s;
}

int String::compareTo(const String& other) const {
  if (m_h == other.m_h) return 0;
  return std::strcmp(data(), other.data());
}

int String::compareTo(const char* s) const {
  return std::strcmp(data(), s);
}

int String::computeHashCode() const {
  // h = 31 * h + b, in unsigned arithmetic for the 32-bit wrap-around. Eight bytes at
  // a time, h * 31^8 + b0 * 31^7 + ... + b7 gives the same value modulo 2^32 with one
  // dependent multiplication per eight bytes.
  const char* t = text(m_h);
  const int n = length();
  auto byte = [t](int i) { return unsigned(int(static_cast<signed char>(t[i]))); };
  unsigned h = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8)
    h = h * 2487512833u /* 31^8 mod 2^32 */ +
        (byte(i) * 1742810335u + byte(i + 1) * 887503681u + byte(i + 2) * 28629151u + byte(i + 3) * 923521u +
         byte(i + 4) * 29791u + byte(i + 5) * 961u + byte(i + 6) * 31u + byte(i + 7));
  for (; i < n; ++i) h = 31u * h + byte(i);
  // Kept with the text for the next call; 0 stands for "not known yet".
  *reinterpret_cast<int*>(pool().get(m_h)) = int(h);
  return int(h);
}

int String::indexOf(char c, int from) const {
  const int n = length();
  if (from >= n || from < 0) return -1;
  const char* t = text(m_h);
  const void* hit = std::memchr(t + from, c, size_t(n - from));
  return hit ? int(static_cast<const char*>(hit) - t) : -1;
}

void String::get(char* buf, int size) const {
  if (size <= 0) return;
  cpy(buf, size, data());
}

void String::getChars(int begin, int end, char* dst) const {
  if (begin < end) std::memcpy(dst, data() + begin, size_t(end - begin));
}

int String::getBytes(void* buf, int size, Converter& encoder) const {
  const UTFConverter utf8(UTFConverter::ENCODING_UTF8);
  unsigned char* out = static_cast<unsigned char*>(buf);
  const int n = length();
  int count = 0;
  for (int pos = 0; pos < n;) {
    const char* t = data();  // looked up again after every call out to the encoder
    int used = 0;
    int code = 0;
    if (!utf8.decode(t + pos, t + n, &used, &code)) {
      pos += 1;
      continue;
    }
    pos += used;
    unsigned char tmp[8];
    int written = 0;
    if (!encoder.encode(tmp, tmp + sizeof(tmp), &written, code)) continue;
    for (int k = 0; k < written; ++k)
      if (count + k < size) out[count + k] = tmp[k];
    count += written;
  }
  return count;
}

int String::getUTF16(short* buf, int count) const {
  if (count < 1) return 0;
  UTFConverter utf16(UTFConverter::ENCODING_UTF16);
  const int room = count > INT_MAX / 2 ? INT_MAX : count * 2;
  int units = getBytes(buf, room, utf16) / 2;
  if (units >= count) units = count - 1;
  buf[units] = 0;
  return units;
}

const char* String::c_str() const {
  lang_Globals& g = lang_Globals::get();
  const int last = lang_Globals::RING_SIZE - 1;
  const char* t = data();
  const int n = int(strnlen(t, size_t(last)));
  // A copy is never split: when it does not fit behind the previous ones it starts
  // again at the ring's start, overwriting the oldest copies.
  int p = g.m_ringPos;
  if (p + n > last) p = 0;
  std::memcpy(g.m_ring + p, t, size_t(n));
  g.m_ring[p + n] = 0;
  g.m_ringPos = p + n + 1;
  return g.m_ring + p;
}

String String::substring(int begin, int end) const {
  String s;
  if (end <= begin) return s;
  const int n = end - begin;
  const int h = allocateText(n);
  // The allocation may have moved this string's block: read it only now.
  std::memcpy(text(h), text(m_h) + begin, size_t(n));
  s.m_h = h;
  return s;
}

String String::substring(int begin) const {
  return substring(begin, length());
}

String String::toUpperCase() const {
  String s;
  const int n = length();
  if (n == 0) return s;
  const int h = allocateText(n);
  char* out = text(h);
  const char* t = text(m_h);
  for (int i = 0; i < n; ++i) {
    const char c = t[i];
    out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  s.m_h = h;
  return s;
}

String String::operator+(const String& other) const {
  String s;
  const int n1 = length();
  const int n2 = other.length();
  if (n1 + (long long)n2 == 0) return s;
  const int n = checkedLength(size_t(n1) + size_t(n2));
  const int h = allocateText(n);
  // Both sources (possibly the same block) may have moved: look them up afterwards.
  char* out = text(h);
  if (n1) std::memcpy(out, text(m_h), size_t(n1));
  if (n2) std::memcpy(out + n1, text(other.m_h), size_t(n2));
  s.m_h = h;
  return s;
}

String String::operator+(const char* str) const {
  String s;
  const int n1 = length();
  const int n2 = checkedLength(std::strlen(str));
  if (n1 + (long long)n2 == 0) return s;
  const int n = checkedLength(size_t(n1) + size_t(n2));
  StableSource src(str, size_t(n2));
  const int h = allocateText(n);
  char* out = text(h);
  if (n1) std::memcpy(out, text(m_h), size_t(n1));
  if (n2) std::memcpy(out + n1, src.get(), size_t(n2));
  s.m_h = h;
  return s;
}

bool String::cpy(char* dst, int size, const char* src) {
  if (size <= 0) return false;
  int i = 0;
  for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return src[i] == 0;
}

bool String::cpy(char* dst, int size, const String& src) {
  return cpy(dst, size, src.data());
}

bool String::cat(char* dst, int size, const char* src) {
  if (size <= 0) return *src == 0;
  int len = 0;
  while (len < size - 1 && dst[len]) ++len;
  int i = 0;
  for (; len < size - 1 && src[i]; ++i, ++len) dst[len] = src[i];
  dst[len] = 0;
  return src[i] == 0;
}

int String::scanString(const char* s, char* buf, int size, const char** end) {
  while (isSpace(*s)) ++s;
  const char* token = s;
  while (*s && !isSpace(*s)) ++s;
  if (end) *end = s;
  if (size <= 0) return 0;
  const long long len = s - token;
  const int n = len < size - 1 ? int(len) : size - 1;
  std::memcpy(buf, token, size_t(n));
  buf[n] = 0;
  return n;
}

}  // namespace lang
