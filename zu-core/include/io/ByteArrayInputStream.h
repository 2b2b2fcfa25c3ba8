#ifndef IO_BYTEARRAYINPUTSTREAM_H
#define IO_BYTEARRAYINPUTSTREAM_H

#include <io/InputStream.h>
#include <lang/Array.h>

namespace io {

/// An input stream over its own copy of a block of bytes.
///
/// Loaders read a whole file into one of these and parse it from memory: made with a
/// null data pointer and the file's size, the stream holds that many zero bytes, which
/// the caller fills through data().
///
/// Reads never leave the bytes: read and skip return fewer bytes at the end, down to
/// 0, and nothing for a count of 0 or less; a seek outside 0 to size moves nothing and
/// returns false. toString() is "ByteArrayInputStream".
class ByteArrayInputStream : public InputStream {
 public:
  /// An empty stream.
  ByteArrayInputStream();
  /// The same as an empty stream followed by reset(data, size).
  ByteArrayInputStream(const void* data, int size);
  ~ByteArrayInputStream() override;

  /// Makes size the number of bytes held and rewinds to the first. The storage grows
  /// as lang::Array grows; bytes added at the end are 0, bytes beyond the new size are
  /// dropped. When data is not null, size bytes are then copied from it (data may
  /// point into this stream's own bytes). So a null data pointer on an empty stream
  /// gives size zero bytes. A negative size throws lang::OutOfMemoryException.
  void reset(const void* data, int size);

  /// The first byte, writable; null while the stream has never held a byte. The
  /// address changes when reset grows the storage.
  unsigned char* data() { return m_data.data(); }

  int read(void* data, int size) override;
  int skip(int n) override;
  /// Mode 0 sets the position to offset, 1 adds offset to it, 2 sets it to the size
  /// plus offset. A position outside 0 to size, or another mode, changes nothing and
  /// returns false.
  bool seek(int offset, SeekMode mode) override;
  /// Size minus position.
  int available() const override;
  lang::String toString() const override;

 private:
  lang::Array<unsigned char> m_data;  // the bytes, owned
  int m_pos;                          // read position, 0 to m_data.size()
};

}  // namespace io

#endif
