#ifndef IO_BYTEARRAYOUTPUTSTREAM_H
#define IO_BYTEARRAYOUTPUTSTREAM_H

#include <io/OutputStream.h>
#include <lang/Array.h>

namespace io {

/// An output stream that appends everything written to a growable byte array, which
/// its owner reads through toByteArray() after writing. toString() is
/// "ByteArrayOutputStream".
class ByteArrayOutputStream : public OutputStream {
 public:
  /// An empty stream. A capacity above 0 reserves the larger of it and 32 bytes; 0 or
  /// less reserves nothing.
  explicit ByteArrayOutputStream(int capacity);
  ~ByteArrayOutputStream() override;

  /// Appends size bytes from data; a count of 0 or less appends nothing. Throws
  /// lang::OutOfMemoryException when the array cannot grow.
  void write(const void* data, int size) override;
  lang::String toString() const override;

  /// Everything written so far: data() is the first byte, size() the count. The
  /// reference stays valid for the stream's life; data() moves when a write grows it.
  const lang::Array<unsigned char>& toByteArray() const { return *m_data; }

 private:
  lang::Array<unsigned char>* m_data;  // the bytes, owned

  ByteArrayOutputStream(const ByteArrayOutputStream&) = delete;
  ByteArrayOutputStream& operator=(const ByteArrayOutputStream&) = delete;
};

}  // namespace io

#endif
