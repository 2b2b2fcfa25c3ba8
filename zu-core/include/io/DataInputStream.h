#ifndef IO_DATAINPUTSTREAM_H
#define IO_DATAINPUTSTREAM_H

#include <io/ByteArrayInputStream.h>
#include <io/DataInput.h>
#include <io/FilterInputStream.h>
#include <lang/Array.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

namespace io {

/// Typed reads of big-endian binary data over another stream.
///
/// The wrapped stream is borrowed, as with io::FilterInputStream; available() and
/// toString() are the wrapped stream's, so messages name it.
///
/// Every typed read takes its bytes with one readFully. When the stream ends first,
/// the read throws io::IOException "Unexpected end of file in {0}." and the bytes that
/// were there are consumed. Strings are a signed 16-bit big-endian byte length L
/// followed by L bytes of UTF-8 with no terminator.
///
/// Over an io::ByteArrayInputStream (the loaders' case: a whole file in memory) the
/// reads take their bytes in place instead of copying them through read(); that is
/// why read() and readFully() are final.
class DataInputStream : public FilterInputStream, public DataInput {
 public:
  /// A data stream over in, which must not be null.
  explicit DataInputStream(InputStream* in);
  ~DataInputStream() override;

  int read(void* data, int size) final;
  /// Forwards to the wrapped stream; a short skip is no error.
  int skip(int n) override;
  bool seek(int offset, SeekMode mode) override;
  /// The wrapped stream's.
  int available() const override {
    if (__builtin_expect(m_bytes != nullptr, 1)) return m_bytes->available();
    int n;
    if (__builtin_expect(!availableFromStream(&n), 0)) rethrowFailure();
    return n;
  }

  /// Fills data with exactly size bytes, or throws "Unexpected end of file in {0}.".
  /// A size of 0 or less reads nothing.
  void readFully(void* data, int size) final {
    if (size <= 0) return;
    const unsigned char* p = inPlace(size);
    if (__builtin_expect(p != nullptr, 1))
      std::memcpy(data, p, size_t(size));
    else
      readFullyFromStream(data, size);
  }
  /// One byte: true when it is not 0.
  bool readBoolean() override { return readByte() != 0; }
  /// One byte, 0 to 255.
  int readByte() override { return bytes(1)[0]; }
  /// One byte as a signed char, -128 to 127.
  char readChar() override { return char(static_cast<signed char>(bytes(1)[0])); }
  /// The next count bytes, consumed whole, as one-byte characters up to the first
  /// zero byte among them (the bytes after it are consumed and dropped). A count of 0
  /// or less gives the empty string and reads nothing.
  lang::String readChars(int count) override;
  /// IEEE 754 double from eight big-endian bytes.
  double readDouble() override {
    const unsigned char* p = bytes(8);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  /// IEEE 754 single from four big-endian bytes.
  float readFloat() override {
    const std::uint32_t bits = std::uint32_t(readInt());
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  /// Signed 32-bit.
  int readInt() override {
    const unsigned char* p = bytes(4);
    return std::int32_t(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                        std::uint32_t(p[3]));
  }
  /// Signed 16-bit, -32768 to 32767.
  int readShort() override {
    const unsigned char* p = bytes(2);
    return std::int16_t(std::uint16_t(p[0] << 8 | p[1]));
  }
  /// A string decoded from UTF-8 (bytes that do not decode are dropped). A negative
  /// length throws io::IOException "Invalid UTF-8 data in {0}.", leaving the stream
  /// after the length.
  lang::String readUTF() override {
    // Text in place in a byte array, inline: a loop over records then makes no call
    // for it. Everything else (other streams, empty or negative lengths, a short
    // stream) takes readUTFSlow, which starts over from the length.
    ByteArrayInputStream& b = *m_cursor;
    const unsigned char* p = b.m_cur;
    const std::ptrdiff_t left = b.m_end - p;
    if (__builtin_expect(left >= 2, 1)) {
      const int len = p[0] << 8 | p[1];
      if (__builtin_expect(len > 0 && len < 0x8000 && len <= left - 2, 1)) {
        b.m_cur = p + 2 + len;
        return lang::decodeUTF8(p + 2, len);
      }
    }
    return readUTFSlow();
  }
  /// A string's raw bytes and a zero byte into buf of bufSize bytes. Throws
  /// "Invalid UTF-8 data in {0}." for a negative length and "Too small buffer ({0}) for
  /// UTF-8 data in {1}." when the bytes and their zero do not fit; either way the
  /// stream stays after the length.
  void readUTF(char* buf, int bufSize) override;

 private:
  lang::Array<char> m_buf;       // readUTF() scratch: longest string so far plus one; never shrinks
  ByteArrayInputStream* m_bytes;  // the wrapped stream when it is a byte-array stream; else null
  // m_bytes, or else an empty byte-array stream shared by every data stream and never
  // changed: the inline reads test only whether enough bytes are in place, and over
  // another stream never find them.
  ByteArrayInputStream* m_cursor;
  unsigned char m_word[8];        // a typed value read through the wrapped stream
  mutable std::exception_ptr m_failure;  // what the wrapped stream threw in a no-throw helper, until rethrown

  // Multi-byte values are assembled from their big-endian bytes with shifts, which
  // gives the same value on either host byte order.

  /// The next n bytes (n >= 1) of a byte-array stream in place, consumed; null when
  /// the stream is another kind or has fewer left (then nothing is consumed).
  const unsigned char* inPlace(int n) { return m_cursor->take(n); }
  /// The next n bytes (1 to 8) of a typed value: in place, or read into m_word through
  /// the wrapped stream, which consumes what is there and fails as readFully does.
  __attribute__((always_inline)) const unsigned char* bytes(int n) {
    ByteArrayInputStream& b = *m_cursor;
    const unsigned char* p = b.m_cur;
    if (__builtin_expect(n > b.m_end - p, 0)) {
      p = wordFromStream(n);
      if (__builtin_expect(p == nullptr, 0)) wordFailed(n);
      return p;
    }
    b.m_cur = p + n;
    return p;
  }
  /// One read of the wrapped stream for exactly size bytes, else the end-of-file error.
  __attribute__((cold)) void readFullyFromStream(void* data, int size);
  /// The next n bytes (1 to 8) read into m_word through the wrapped stream; null when
  /// the stream had fewer or its read threw, which wordFailed then reports. Null at
  /// once over a byte-array stream (which had fewer than n left).
  ///
  /// It throws nothing so that a call to it, which a typed read inlines into every loop
  /// over a stream, costs the loop nothing while it is not taken: GCC keeps the values
  /// such a loop accumulates in memory across a call that can throw.
  __attribute__((cold)) const unsigned char* wordFromStream(int n) noexcept;
  /// Throws what made wordFromStream(n) fail: over a byte-array stream what endOfBytes
  /// throws, else the wrapped stream's exception, else the end-of-file error.
  [[noreturn]] __attribute__((cold)) void wordFailed(int n);
  /// The wrapped stream's available() into n; false when it threw (the same reason as
  /// for wordFromStream), which rethrowFailure then throws again.
  __attribute__((cold)) bool availableFromStream(int* n) const noexcept;
  [[noreturn]] __attribute__((cold)) void rethrowFailure() const;
  /// What a read of n bytes does when the byte-array stream has fewer: consumes them
  /// and throws the end-of-file error.
  [[noreturn]] __attribute__((cold)) void endOfBytes(int n);
  /// readUTF() from the length on, for what its inline part leaves.
  __attribute__((noinline)) lang::String readUTFSlow();
  /// readUTF() for text that is not in place: copied through m_buf.
  __attribute__((noinline)) lang::String readUTFFromStream(int len);
  /// Throws "Invalid UTF-8 data in {0}.".
  [[noreturn]] __attribute__((cold)) void invalidUTF();
};

}  // namespace io

#endif
