#ifndef IO_DATAINPUTSTREAM_H
#define IO_DATAINPUTSTREAM_H

#include <io/DataInput.h>
#include <io/FilterInputStream.h>
#include <lang/Array.h>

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
class DataInputStream : public FilterInputStream, public DataInput {
 public:
  /// A data stream over in, which must not be null.
  explicit DataInputStream(InputStream* in);
  ~DataInputStream() override;

  int read(void* data, int size) override;
  /// Forwards to the wrapped stream; a short skip is no error.
  int skip(int n) override;
  bool seek(int offset, SeekMode mode) override;

  /// Fills data with exactly size bytes, or throws "Unexpected end of file in {0}.".
  /// A size of 0 or less reads nothing.
  void readFully(void* data, int size) override;
  /// One byte: true when it is not 0.
  bool readBoolean() override;
  /// One byte, 0 to 255.
  int readByte() override;
  /// One byte as a signed char, -128 to 127.
  char readChar() override;
  /// The next count bytes, consumed whole, as one-byte characters up to the first
  /// zero byte among them (the bytes after it are consumed and dropped). A count of 0
  /// or less gives the empty string and reads nothing.
  lang::String readChars(int count) override;
  /// IEEE 754 double from eight big-endian bytes.
  double readDouble() override;
  /// IEEE 754 single from four big-endian bytes.
  float readFloat() override;
  /// Signed 32-bit.
  int readInt() override;
  /// Signed 16-bit, -32768 to 32767.
  int readShort() override;
  /// A string decoded from UTF-8 (bytes that do not decode are dropped). A negative
  /// length throws io::IOException "Invalid UTF-8 data in {0}.", leaving the stream
  /// after the length.
  lang::String readUTF() override;
  /// A string's raw bytes and a zero byte into buf of bufSize bytes. Throws
  /// "Invalid UTF-8 data in {0}." for a negative length and "Too small buffer ({0}) for
  /// UTF-8 data in {1}." when the bytes and their zero do not fit; either way the
  /// stream stays after the length.
  void readUTF(char* buf, int bufSize) override;

 private:
  lang::Array<char> m_buf;  // readUTF() scratch: longest string so far plus one; never shrinks
};

}  // namespace io

#endif
