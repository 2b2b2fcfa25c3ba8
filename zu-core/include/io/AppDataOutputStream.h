#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include <io/OutputStream.h>

#include <cstdio>

namespace io {

/// Writes a file named relative to the application's data root, creating it or
/// emptying an existing one.
///
/// As with io::FileOutputStream, call close() to learn that every byte reached the
/// file; the destructor closes silently. One thread at a time.
class AppDataOutputStream : public OutputStream {
 public:
  /// Sets the root that later streams of this class join their names to. Main thread,
  /// while no stream is being constructed.
  static void setRootPath(const lang::String& path);

  /// Opens the root joined with name (io::PathName), or name itself when the root is
  /// empty. Throws io::IOException "Failed to open {0}" with the joined path, or the
  /// io::IOException of io::PathName when the join does not fit.
  explicit AppDataOutputStream(const lang::String& name);
  ~AppDataOutputStream() override;

  /// Writes size bytes; nothing for 0 or less. Throws io::IOException "Failed to write
  /// {1} bytes to {0}" when they cannot be written, or when the stream was closed.
  void write(const void* data, int size) override;
  /// Flushes and closes the file; throws "Failed to write {1} bytes to {0}", {1} being
  /// every byte written to the stream, when that fails. Closing again does nothing.
  void close();
  /// The joined path.
  lang::String toString() const override;

  /// The root of this class; empty until set.
  static lang::String m_rootPath;

 private:
  FILE* m_fp;           // the open file, owned; null once closed
  lang::String m_name;  // the joined path
  long long m_written;  // bytes written so far

  AppDataOutputStream(const AppDataOutputStream&) = delete;
  AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;
};

}  // namespace io

#endif
