#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include <io/OutputStream.h>

#include <cstdio>

namespace io {

/// Writes a file by path, creating it or emptying an existing one.
///
/// Writes are buffered by the C library, so a failure can surface only when the file
/// is closed: call close() to learn that every byte reached the file. The destructor
/// closes a file that is still open and cannot report a failure. One thread at a time.
class FileOutputStream : public OutputStream {
 public:
  /// Opens name for writing. Throws io::FileNotFoundException "Failed to open {0}" when
  /// the file cannot be created, or when the path does not fit the 1000-byte path
  /// buffer (it is never cut).
  explicit FileOutputStream(const lang::String& name);
  ~FileOutputStream() override;

  /// Writes size bytes; nothing for 0 or less. Throws io::IOException "Failed to write
  /// {1} bytes to {0}" when they cannot be written, or when the stream was closed.
  void write(const void* data, int size) override;
  /// Flushes and closes the file. Throws io::IOException "Failed to write {1} bytes to
  /// {0}", {1} being every byte written to the stream, when that fails. The stream is
  /// closed either way; closing again does nothing.
  void close();
  /// The path given to the constructor.
  lang::String toString() const override;

 private:
  FILE* m_fp;           // the open file, owned; null once closed
  lang::String m_name;  // the path as the caller gave it
  long long m_written;  // bytes written so far

  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;
};

}  // namespace io

#endif
