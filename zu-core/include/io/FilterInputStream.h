#ifndef IO_FILTERINPUTSTREAM_H
#define IO_FILTERINPUTSTREAM_H

#include <io/InputStream.h>

namespace io {

/// An input stream that forwards every operation, result included, to another one.
///
/// The wrapped stream is borrowed: the filter takes no reference and never deletes
/// it, so its owner keeps it alive for as long as the filter is used.
class FilterInputStream : public InputStream {
 public:
  /// A filter over in, which must not be null.
  explicit FilterInputStream(InputStream* in) : m_in(in) {}
  ~FilterInputStream() override;

  int read(void* data, int size) override;
  int skip(int n) override;
  bool seek(int offset, SeekMode mode) override;
  int available() const override;
  /// The wrapped stream's name.
  lang::String toString() const override;

 private:
  InputStream* m_in;  // the wrapped stream, borrowed
};

}  // namespace io

#endif
