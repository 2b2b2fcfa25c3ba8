#ifndef IO_BYTEARRAYINPUTSTREAM_H
#define IO_BYTEARRAYINPUTSTREAM_H

#include <io/InputStream.h>
#include <lang/Array.h>

namespace io {

class DataInputStream;

/// An input stream over its own copy of a block of bytes.
///
/// Loaders read a whole file into one of these and parse it from memory: made with a
/// null data pointer and the file's size, the stream holds that many zero bytes, which
/// the caller fills through data().
///
/// Reads never leave the bytes: read and skip return fewer bytes at the end, down to
/// 0, and nothing for a count of 0 or less; a seek outside 0 to size moves nothing and
/// returns false. toString() is "ByteArrayInputStream".
///
/// Reading, skipping, seeking and available() are final: an io::DataInputStream over
/// a byte-array stream takes its bytes in place, as these operations would hand them
/// out. A subclass may name the stream (toString()) and nothing more.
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

  int read(void* data, int size) final;
  int skip(int n) final;
  /// Mode 0 sets the position to offset, 1 adds offset to it, 2 sets it to the size
  /// plus offset. A position outside 0 to size, or another mode, changes nothing and
  /// returns false.
  bool seek(int offset, SeekMode mode) final;
  /// Size minus position.
  int available() const final { return int(m_end - m_cur); }
  lang::String toString() const override;

 private:
  friend class DataInputStream;

  // The read position is a cursor into the bytes rather than an index: a read then
  // loads and stores pointers only, which the compiler cannot take for the ints it
  // reads and writes around it, so a loop of reads keeps the cursor in a register.
  lang::Array<unsigned char> m_data;  // the bytes, owned
  const unsigned char* m_cur;         // read position, m_data.data() to m_end
  const unsigned char* m_end;         // just after the last byte

  /// The read position as an offset, 0 to m_data.size().
  int position() const { return int(m_cur - m_data.data()); }
  /// The next n bytes (n >= 0) in place, consumed as read() would consume them; null,
  /// consuming nothing, when fewer are left. Valid until the bytes are reset.
  const unsigned char* take(int n) {
    if (n > m_end - m_cur) return nullptr;
    const unsigned char* p = m_cur;
    m_cur += n;
    return p;
  }
};

}  // namespace io

#endif
