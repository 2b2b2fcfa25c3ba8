// The file behind the output streams: written beside its target and put in the
// target's place only when committed. Private to zu-core/source/io/std.
#ifndef IO_STD_OUTPUTFILE_H
#define IO_STD_OUTPUTFILE_H

#include <lang/String.h>

#include <cstdio>
#include <string>

namespace io {
namespace stdfile {

/// A file being written for a path.
///
/// For a path that names a regular file, or nothing yet, the bytes go to a new file in
/// the path's folder: one without a name while it is written where the file system
/// allows it (Linux's O_TMPFILE), else one named ".<name>.new-XXXXXX". commit syncs it
/// to the disk, renames it over the path and syncs the folder, so the path holds the
/// old contents whole until the rename and the new contents whole after it; a file
/// that is replaced keeps its permission bits. A file dropped before commit leaves the
/// path as it was and removes what it wrote. A process killed during the commit can
/// leave the named form behind; the next open for the same path removes it.
///
/// A path that names anything else (a device such as /dev/full, a pipe, a symbolic
/// link) is opened and truncated as it stands and written in place: nothing can take
/// its place, and a link is kept as the caller made it.
///
/// One thread at a time.
class OutputFile {
 public:
  OutputFile();
  /// Discards whatever was not committed.
  ~OutputFile();

  /// Opens for path, which must be shorter than pathBufferSize bytes (it is never
  /// cut). False when it cannot, with nothing left behind.
  bool open(const lang::String& path, int pathBufferSize);
  /// The C library's stream to write to; null when not open.
  FILE* file() const { return m_fp; }

  /// Makes the bytes written the path's contents and closes. When any step fails
  /// (a write error already seen, flush, sync, the rename), discards and throws
  /// io::IOException "Failed to write {1} bytes to {0}" with name and written. Does
  /// nothing when not open.
  void commit(long long written, const lang::String& name);
  /// Closes without committing: the path keeps its contents (written in place, the
  /// bytes flushed so far stay), the new file is removed. Cannot fail.
  void discard();

 private:
  FILE* m_fp;             // the open file, owned; null when closed
  int m_folder;           // the target's folder, open while a new file exists; -1 in place
  bool m_unnamed;         // the new file has no name yet
  std::string m_name;     // the target's name in its folder
  std::string m_pending;  // the new file's name in the folder, once it has one

  bool openInPlace(const char* path);
  /// Names the unnamed new file under a fresh pending name; false when it cannot.
  bool linkPending();
  /// Removes pending files of the target that an earlier process left behind.
  void removeStale();
  /// A pending name not used before in this process: the prefix and six characters.
  std::string freshPendingName() const;
  /// ".<name>.new-", the name cut so that a pending name fits a file name.
  std::string pendingPrefix() const;

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
};

}  // namespace stdfile
}  // namespace io

#endif
