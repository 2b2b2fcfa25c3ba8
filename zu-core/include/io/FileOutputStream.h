#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include <io/OutputStream.h>

#include <memory>

namespace platform {
class FileReplacement;
}

namespace io {


/// Writes a file by path, replacing what the path held only when the stream is
/// closed, so that a write cut short (an error, a full disk, the process killed)
/// never leaves the file empty or half written.
///
/// The bytes go to a new file in the path's folder. close() syncs it to the disk and
/// renames it over the path: until then a reader of the path sees the old file whole
/// (or no file, for a new path), and afterwards the new one whole. A stream destroyed
/// without a successful close() leaves the path as it was and removes the new file.
/// A replaced file keeps its permission bits. A path that names something other than
/// a regular file (a device, a pipe, a symbolic link) is written in place, as it
/// stands, and its bytes are flushed by the destructor too.
///
/// One thread at a time.
class FileOutputStream : public OutputStream {
 public:
  /// Opens for writing name. Throws io::FileNotFoundException "Failed to open {0}"
  /// when the file cannot be created, or when the path does not fit the 1000-byte path
  /// buffer (it is never cut).
  explicit FileOutputStream(const lang::String& name);
  /// Drops what close() did not commit (see the class comment). Cannot fail.
  ~FileOutputStream() override;

  /// Writes size bytes; nothing for 0 or less. Throws io::IOException "Failed to write
  /// {1} bytes to {0}" when they cannot be written, or when the stream was closed.
  void write(const void* data, int size) override;
  /// Commits: the bytes written become the file's contents (see the class comment).
  /// Throws io::IOException "Failed to write {1} bytes to {0}", {1} being every byte
  /// written to the stream, when that fails; the path then keeps its old contents.
  /// The stream is closed either way; closing again does nothing.
  void close();
  /// The path given to the constructor.
  lang::String toString() const override;

 private:
  std::unique_ptr<platform::FileReplacement> m_file;  // closed once the stream is
  lang::String m_name;                          // the path as the caller gave it
  long long m_written;                          // bytes written so far

  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;
};

}  // namespace io

#endif
