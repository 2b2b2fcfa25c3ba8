#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include <io/OutputStream.h>

#include <memory>

namespace platform {
class FileReplacement;
}

namespace io {


/// Writes a file named relative to the application's data root (the player's saved
/// files), replacing what the file held only when the stream is closed, so that a
/// write cut short (an error, a full disk, the process killed) never costs the player
/// the file.
///
/// The bytes go to a new file in the same folder. close() syncs it to the disk,
/// renames it over the file and syncs the folder: until the rename a reader of the
/// file sees the old contents whole (or no file, for a new name), and afterwards the
/// new contents whole; a reader that opened the old file keeps reading it. A stream
/// destroyed without a successful close() leaves the file as it was and removes the
/// new one. A replaced file keeps its permission bits. A name that leads to anything
/// other than a regular file (a device, a pipe, a symbolic link) is written in place,
/// as it stands. As io::FileOutputStream.
///
/// One thread at a time.
class AppDataOutputStream : public OutputStream {
 public:
  /// Sets the root that later streams of this class join their names to. Main thread,
  /// while no stream is being constructed.
  static void setRootPath(const lang::String& path);

  /// Opens for writing the root joined with name (io::PathName), or name itself when
  /// the root is empty. Throws io::IOException "Failed to open {0}" with the joined
  /// path, or the io::IOException of io::PathName when the join does not fit.
  explicit AppDataOutputStream(const lang::String& name);
  /// Drops what close() did not commit (see the class comment). Cannot fail.
  ~AppDataOutputStream() override;

  /// Writes size bytes; nothing for 0 or less. Throws io::IOException "Failed to write
  /// {1} bytes to {0}" when they cannot be written, or when the stream was closed.
  void write(const void* data, int size) override;
  /// Commits: the bytes written become the file's contents (see the class comment).
  /// Throws io::IOException "Failed to write {1} bytes to {0}", {1} being every byte
  /// written to the stream, when that fails; the file then keeps its old contents.
  /// The stream is closed either way; closing again does nothing.
  void close();
  /// The joined path.
  lang::String toString() const override;

  /// The root of this class; empty until set.
  static lang::String m_rootPath;

 private:
  std::unique_ptr<platform::FileReplacement> m_file;  // closed once the stream is
  lang::String m_name;                          // the joined path
  long long m_written;                          // bytes written so far

  AppDataOutputStream(const AppDataOutputStream&) = delete;
  AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;
};

}  // namespace io

#endif
