#ifndef IO_FILEINPUTSTREAM_H
#define IO_FILEINPUTSTREAM_H

#include <io/InputStream.h>

#include <cstdio>
#include <memory>

namespace io {

class FileBundle;

/// Reads a file by path, or, when the installed file bundle lists the path, the
/// member's byte range inside its bundle file.
///
/// A bundle member is bounded on every side: reads stop at its end, and a seek or skip
/// never leaves it (a seek that would is refused with false). Offsets of seek count
/// from the member's own start and end. A member that does not lie within its bundle
/// file is refused when the stream is opened.
///
/// Errors are io::IOException: "Failed to open {0}" (the name as given, shortened to
/// "... " and its last 124 bytes when it has 129 bytes or more), "Failed to seek {0}",
/// "Failed to read {1} bytes from {0}", "Failed to skip {1} bytes from {0}". Reaching
/// the end is no error. One thread at a time.
///
/// The file is read through the C library's buffered file with a buffer of 64 KB, and a
/// seek to the position the file is at makes no system call: a clip read while it plays
/// (a seek and a read of one output buffer at a time) reaches the file once in eight
/// reads.
class FileInputStream : public InputStream {
 public:
  /// Opens name, or the bundle member that name is listed as.
  explicit FileInputStream(const lang::String& name);
  /// Closes the file.
  ~FileInputStream() override;

  /// At most size bytes, bounded to the member; 0 at the end.
  int read(void* data, int size) override;
  /// Moves forward by min(n, available()) and returns that; 0 for a count of 0 or less.
  int skip(int n) override;
  /// True on success. For a member the target must lie within it; for a plain file the
  /// C library decides.
  bool seek(int offset, SeekMode mode) override;
  /// Bytes left in the member, or up to the end of the plain file.
  int available() const override;
  /// The name given to the constructor.
  lang::String toString() const override;

  /// With quiet failures, read, skip and available report a failure of the file
  /// through failed() and a result of 0 instead of throwing. For streams read on a
  /// thread that must not touch the string pool (an exception message is a
  /// lang::String): the audio refill thread. Set it before handing the stream over.
  void setQuietFailures(bool quiet) { m_quiet = quiet; }
  /// True once a read, skip or position query of the file has failed.
  bool failed() const { return m_failed; }

  /// The file bundle that new streams consult, or null. Borrowed: the bundle stays
  /// alive while it is installed. Set on the main thread before streams use it; an
  /// open stream keeps the member it found.
  static FileBundle* sm_fileBundle;

 private:
  /// Moves the file to position (from its start) unless it is there; false when the C
  /// library's seek fails.
  bool seekFromStart(long position);

  FILE* m_fp;          // the open file, owned
  std::unique_ptr<char[]> m_buffer;  // the file's buffer; null: the C library's own
  lang::String m_name; // the path as the caller gave it
  int m_start;         // the member's offset in its bundle file; 0 for a plain file
  int m_size;          // the member's size; 0 for a plain file
  int m_remaining;     // bytes of the member not yet read; -1 for a plain file
  bool m_quiet;        // failures set m_failed instead of throwing
  mutable bool m_failed;

  FileInputStream(const FileInputStream&) = delete;
  FileInputStream& operator=(const FileInputStream&) = delete;
};

}  // namespace io

#endif
