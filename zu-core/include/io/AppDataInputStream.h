#ifndef IO_APPDATAINPUTSTREAM_H
#define IO_APPDATAINPUTSTREAM_H

#include <io/InputStream.h>

#include <cstdio>

namespace io {

/// Reads a file named relative to the application's data root (the documents
/// directory, where the player's saved files live).
///
/// Errors are io::IOException naming the joined path: "Failed to open {0}" (shortened
/// to "... " and its last 124 bytes from 129 bytes on), "Failed to seek {0}", "Failed
/// to read {1} bytes from {0}". One thread at a time.
class AppDataInputStream : public InputStream {
 public:
  /// Sets the root that later streams of this class join their names to. Main thread,
  /// while no stream is being constructed.
  static void setRootPath(const lang::String& path);

  /// Opens the root joined with name (io::PathName), or name itself when the root is
  /// empty. A join that does not fit io::PathName throws its io::IOException.
  explicit AppDataInputStream(const lang::String& name);
  ~AppDataInputStream() override;

  /// At most size bytes; 0 at the end or for 0 or less.
  int read(void* data, int size) override;
  /// The C library's seek; true when it succeeded. Other modes give false.
  bool seek(int offset, SeekMode mode) override;
  /// Bytes up to the end of the file.
  int available() const override;
  /// The joined path.
  lang::String toString() const override;

  /// The root of this class; empty until set.
  static lang::String m_rootPath;

 private:
  FILE* m_fp;           // the open file, owned
  lang::String m_name;  // the joined path

  AppDataInputStream(const AppDataInputStream&) = delete;
  AppDataInputStream& operator=(const AppDataInputStream&) = delete;
};

}  // namespace io

#endif
