#ifndef LANG_STRING_H
#define LANG_STRING_H

#include <lang/Globals.h>

#include <cstdint>
#include <cstring>

namespace lang {

class Converter;

/// Immutable UTF-8 text held as a handle into the process-wide string pool.
///
/// Copies share one pool block and its count; no text is copied until a new text is
/// made. The empty string holds no block. Lengths, positions and indices count bytes.
/// The bytes are not validated when a string is built from a C string; the text never
/// contains a NUL byte.
///
/// Addresses of pool text (data()) are valid only until the next string allocation
/// anywhere in the process, since any allocation may move every block.
///
/// Not thread-safe: strings are created, copied and destroyed on one thread at a time
/// (the pool, its counts and the c_str ring are unlocked globals).
class String {
 public:
  /// The empty string.
  String() : m_h(-1) {}
  /// A copy of a NUL-terminated text; null or "" give the empty string.
  String(const char* s);
  String(const String& other) : m_h(other.m_h) {
    if (m_h != -1) pool().references(m_h) += 1;
  }
  /// Text decoded from size bytes in the decoder's encoding (see allocateString).
  String(const void* data, int size, const Converter& decoder);
  ~String() {
    if (m_h != -1) release(m_h);
  }

  String& operator=(const String& other) {
    const int h = other.m_h;
    if (h == m_h) return *this;
    if (h != -1) pool().references(h) += 1;
    if (m_h != -1) release(m_h);
    m_h = h;
    return *this;
  }

  /// A string from a UTF-16 text in the machine's byte order, ending in a 0 unit.
  /// Surrogate pairs become one code point; units that do not form a code point are
  /// dropped.
  static String fromUTF16(const short* s);

  /// True when the text is not empty.
  bool hasData() const { return m_h != -1; }
  /// Bytes before the terminating NUL.
  int length() const { return m_h == -1 ? 0 : pool().blockSize(m_h) - BLOCK_OVERHEAD; }
  /// The byte at index, 0 <= index < length() (not checked).
  char charAt(int index) const { return pool().get(m_h)[TEXT + index]; }
  /// strcmp of the two texts, the empty string taking part as "". s must not be null.
  int compareTo(const String& other) const;
  int compareTo(const char* s) const;
  /// h = 31 * h + b over the bytes taken as signed, with 32-bit wrap-around.
  int hashCode() const {
    if (m_h == -1) return 0;
    const int cached = *reinterpret_cast<const int*>(pool().get(m_h));
    return cached != 0 ? cached : computeHashCode();
  }
  /// First index >= from whose byte is c, or -1 (also when from >= length()).
  /// from must not be negative.
  int indexOf(char c, int from) const;

  /// Copies min(length(), size - 1) bytes and a NUL into buf; size >= 1.
  void get(char* buf, int size) const;
  /// Copies the bytes [begin, end) to dst without a NUL; nothing when end <= begin.
  /// 0 <= begin and end <= length() are the caller's duty.
  void getChars(int begin, int end, char* dst) const;
  /// The text re-encoded with encoder; stores at most size bytes and returns the
  /// byte count of the whole encoded text (no terminator). Code points the encoder
  /// cannot represent are dropped.
  int getBytes(void* buf, int size, Converter& encoder) const;
  /// The text as UTF-16 in the machine's byte order: at most count - 1 units and a 0
  /// unit after them; returns the number of units stored. count >= 1.
  int getUTF16(short* buf, int count) const;

  /// A NUL-terminated copy of the text in the shared 2000-byte ring buffer.
  ///
  /// Lifetime: the pointer stays valid only until about 2000 more bytes of c_str
  /// output have been produced by any caller; the ring then reuses the space. Pass it
  /// straight to a C function; never keep it, and never hold two results whose total
  /// length nears the ring's size. A text of 2000 bytes or more is cut to its first
  /// 1999 bytes: code that handles texts that can be that long (script strings, file
  /// contents) uses data() and length(), or get() / getChars() into its own buffer.
  const char* c_str() const;

  /// The text's bytes inside the string pool, NUL-terminated, length() bytes long;
  /// "" for the empty string. Borrowed: valid only until the next string allocation
  /// anywhere (which may move every block). Hand it straight to a call that copies it
  /// (for example with length() to a function taking a pointer and a count).
  const char* data() const { return m_h != -1 ? pool().get(m_h) + TEXT : ""; }

  /// The bytes [begin, end); empty when end <= begin. 0 <= begin and end <= length()
  /// are the caller's duty.
  String substring(int begin, int end) const;
  /// The bytes from begin to the end.
  String substring(int begin) const;
  /// Bytes a-z mapped to A-Z; all other bytes, including those of multi-byte
  /// characters, unchanged.
  String toUpperCase() const;
  /// The concatenation. s must not be null.
  String operator+(const String& other) const;
  String operator+(const char* s) const;

  /// Copies src into dst of size bytes (terminator included), cutting it to
  /// size - 1 bytes; always writes the NUL. True when all of src fitted.
  static bool cpy(char* dst, int size, const char* src);
  static bool cpy(char* dst, int size, const String& src);
  /// Appends src to the NUL-terminated text in dst of size bytes, cutting it so
  /// that the text stays below size bytes; always writes the NUL. True when all of
  /// src was appended.
  static bool cat(char* dst, int size, const char* src);
  /// Skips white space, then copies the following run of non-white-space bytes
  /// (cut to size - 1) with a NUL into buf; *end (when end is not null) receives the
  /// position just after the whole run. Returns the number of bytes copied.
  static int scanString(const char* s, char* buf, int size, const char** end);
  /// Reads a decimal number: white space, an optional sign, digits with an optional
  /// '.' and fraction, and an optional exponent (e, E, d or D, optional sign, digits).
  /// *end (when end is not null) receives the position where the scan stopped.
  /// *error (when error is not null) receives 0, or a code when the text holds no
  /// number: 809 for no digit in the mantissa ("", "abc", "."), 834 for an exponent
  /// letter followed by something other than a sign or digit ("1ex"); the result is
  /// then 0. An exponent letter (and sign) at the very end of the text is not part of
  /// the number: "1e" and "1e+" read as 1 with *end at the 'e'. Values beyond the
  /// double range give an infinity with the number's sign.
  static double scanDouble(const char* s, const char** end, int* error);

 private:
  // A string's pool block holds its hash code (0 until first asked for; a text whose
  // code is 0 computes it each time), then the text and its NUL. The block's size
  // gives the length.
  enum {
    TEXT = 4,                   // offset of the text in the block
    BLOCK_OVERHEAD = 8 + 4 + 1  // pool header, hash code and NUL around the text
  };

  int m_h;  // handle in the string pool, or -1 for the empty string

  // Takes over a handle whose count is already 1. Returning String(Adopt{h}) on every
  // path of a function lets the result be built in place without a copy.
  struct Adopt {
    int h;
  };
  explicit String(Adopt a) : m_h(a.h) {}

  friend int allocateString(const void* data, int size, const Converter& decoder);
  friend String decodeUTF8(const void* data, int size);
  /// decodeUTF8 for every text its inline part leaves.
  static String decodeUTF8Slow(const void* data, int size);

  /// Whether every byte of a word is 1 to 127, text that the UTF-8 and ASCII decoders
  /// give back unchanged; ones holds 0x01 in each byte of the word's width (4 or 8
  /// bytes). A byte of 0x80 or more has its top bit set, and subtracting 1 from a zero
  /// byte borrows and sets it; a borrow only ever runs on from a zero byte, so no byte
  /// of 1 to 127 is taken for one of the others.
  static bool plainWord(std::uint64_t w, std::uint64_t ones) { return (((w - ones) | w) & (ones << 7)) == 0; }
  /// Whether every one of size bytes is 1 to 127, a word at a time.
  static bool plainAscii(const unsigned char* p, int size);
  /// Copies size bytes (size >= 1) the way plainAscii reads them.
  static void copyText(char* dst, const unsigned char* src, int size);

  static MemoryPool& pool() { return lang_Globals::get().m_stringPool; }
  /// A new block for a text of n bytes (n >= 1): its hash code unknown, its NUL
  /// written; returns the handle. The text is written at text(handle).
  static int allocateText(int n);
  static char* text(int h) { return pool().get(h) + TEXT; }
  int computeHashCode() const;
  static void release(int h) {
    MemoryPool& p = pool();
    if (--p.references(h) == 0) p.unalloc(h);
  }
};

/// Converts size bytes in the decoder's encoding into a new pool block of UTF-8 and
/// returns its handle (count 1), or -1 when nothing is left. Bytes that do not decode,
/// and code points that cannot be held (U+0000, surrogates, values above U+10FFFF),
/// are dropped. Throws lang::OutOfMemoryException when the pool cannot grow.
int allocateString(const void* data, int size, const Converter& decoder);

/// The string that String(data, size, UTFConverter(UTFConverter::ENCODING_UTF8))
/// makes, without a converter: bytes 1 to 127 are copied as they stand and only a
/// text holding other bytes goes through the decoder.
inline String decodeUTF8(const void* data, int size) {
  // Plain ASCII of 4 to 16 bytes, the names that data files are full of, is tested
  // and copied inline as two overlapping words into a block of its own, made as
  // allocateText makes one (hash code unknown, NUL after the text).
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (__builtin_expect(size >= 4 && size <= 16 && p != nullptr, 1)) {
    MemoryPool& pool = String::pool();
    std::uint64_t a, b;
    bool ok;
    if (size >= 8) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + size - 8, 8);
      ok = String::plainWord(a, 0x0101010101010101u) && String::plainWord(b, 0x0101010101010101u);
    } else {
      std::uint32_t a4, b4;
      std::memcpy(&a4, p, 4);
      std::memcpy(&b4, p + size - 4, 4);
      a = a4;
      b = b4;
      ok = String::plainWord(a, 0x01010101u) && String::plainWord(b, 0x01010101u);
    }
    if (__builtin_expect(ok && !pool.contains(p), 1)) {
      const int h = pool.allocate(size + String::TEXT + 1);
      char* block = pool.get(h);
      const int unknownHash = 0;
      std::memcpy(block, &unknownHash, String::TEXT);
      char* t = block + String::TEXT;
      if (size >= 8) {
        std::memcpy(t, &a, 8);
        std::memcpy(t + size - 8, &b, 8);
      } else {
        std::memcpy(t, &a, 4);
        std::memcpy(t + size - 4, &b, 4);
      }
      t[size] = 0;
      return String(String::Adopt{h});
    }
  }
  return String::decodeUTF8Slow(data, size);
}

}  // namespace lang

#endif
