#ifndef PLATFORM_FILES_H
#define PLATFORM_FILES_H

// Whole files and the folders that hold them. Every file the program replaces (the
// player's saves, the core's output streams, the social client's archives and cookies,
// the launch count, the device identifier, the data tools' outputs) is written here, in
// one way: a write cut short by an error, a full disk, a kill or a power loss never
// leaves a file empty, half written or gone. Every small file read whole (archives,
// cookies, skins, pictures, the launch count, the device identifier, the contacts) is
// read here, in one way: never more of it than its reader's limit allows.
//
// A replacement writes the bytes to a new file in the target's folder. Committing it
// syncs that file to the disk, renames it over the target (a rename within a folder
// is atomic) and syncs the folder, so that the rename itself survives a power loss.
// Until the rename a reader of the target sees the old file whole (or no file, for a
// new name), and afterwards the new one whole; a reader that opened the old file keeps
// reading it.
//
// The new file has no name while it is written where the file system allows it
// (Linux's O_TMPFILE); it is named ".<target>.new-XXXXXX" (six letters or digits; a
// target name too long for that is cut and given a digest of the whole name) right
// before the rename, or from the start where unnamed files are not available. A
// process killed between naming and renaming leaves that pending file behind; opening
// a replacement of the same target removes every pending file of that target, and no
// other file. So after any number of kills a target has at most one pending file, and
// the next replacement removes it.
//
// Any thread; one thread at a time for one FileReplacement. Two replacements of the
// same target at once end with one of them whole in its place (the other's commit may
// fail).

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

/// What readFile found: error is 0 when the file was read whole, else
///   ENOENT  there is no file at the path (or a folder on the way to it is missing);
///   EFBIG   the file holds more bytes than the limit;
///   EISDIR  the path names a folder;
///   EINVAL  the path names something else that is no regular file (a pipe, a device,
///           a socket), which is never read: it could block or never end;
///   or the errno of whatever else failed (EACCES, EIO, ...).
struct FileRead {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

/// Reads the whole regular file at path (links followed) into bytes when it holds at
/// most maxBytes bytes. On any failure bytes is left empty. The limit holds for the
/// bytes actually read, not for the size the file claims: a file that grows while it is
/// read, or whose size the system does not know (files in /proc), is refused as soon as
/// one byte more than maxBytes has come, and no more than maxBytes + 1 bytes of it are
/// ever read. Opening never blocks. Any thread.
FileRead readFile(const std::string& path, size_t maxBytes, std::string& bytes);

/// Makes the folder at path and every missing folder above it, each one it makes with
/// the permission bits mode less the process's umask. True when path is then a folder
/// (one that was there already counts; links to folders are followed). False, with the
/// reason in error ("cannot make the folder <part>: <reason>", "<path> is not a
/// folder", "no folder named" for ""), when it cannot; the folders made before the
/// failure stay.
bool makeFolders(const std::string& path, std::string& error, unsigned mode = 0700);

/// The folder that holds path: the part before its last "/", trailing "/"s set aside
/// first ("a/b" for "a/b/c" and "a/b/c/"); "/" for a name at the root; "" for a bare
/// name. Nothing is looked up on the disk.
std::string folderOf(const std::string& path);

/// A replacement of one file, written as a stream and committed whole.
///
/// A target that exists and is no regular file (a device such as /dev/full, a pipe, a
/// symbolic link) is opened and truncated as it stands and written in place: nothing
/// can take its place, and a link is kept as its owner made it. So is a regular file
/// whose folder does not let this process make files, as long as the file itself is
/// writable.
class FileReplacement {
 public:
  FileReplacement();
  /// Discards whatever was not committed. Cannot fail.
  ~FileReplacement();

  /// Opens a replacement of path; a file it makes gets the permission bits mode, less
  /// the process's umask, and a file it replaces keeps its own. Drops an earlier
  /// replacement first. False, with error() set, when it cannot; nothing is then left
  /// behind.
  bool open(const std::string& path, unsigned mode = 0666);
  /// Appends size bytes. False, with error() set, when they cannot be written or no
  /// replacement is open; the commit then fails too.
  bool write(const void* data, size_t size);
  /// Makes the bytes written the target's contents and closes. False, with error() set,
  /// when any step fails (a write already failed, flush, sync, the rename): the new
  /// file is removed and the target keeps its old contents. False, EBADF, when nothing
  /// is open.
  bool commit();
  /// Closes without committing: the target keeps its contents (one written in place
  /// keeps the bytes written so far), the new file is removed. Cannot fail.
  void discard();

  bool isOpen() const { return m_fp != nullptr; }
  /// The errno of the first failure since open; 0 when there was none.
  int error() const { return m_error; }

  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

 private:
  FILE* m_fp;             // the open file, owned; null when closed
  int m_folder;           // the target's folder, open while a new file exists; -1 in place
  bool m_unnamed;         // the new file has no name yet
  int m_error;            // errno of the first failure; 0 for none
  std::string m_path;     // the target as the caller gave it
  std::string m_name;     // the target's name in its folder
  std::string m_pending;  // the new file's name in the folder, once it has one

  bool openInPlace(unsigned mode);
  bool fail(int error);
  bool linkPending();
  void removeStale();
};

/// Replaces the file at path with size bytes from data, as one FileReplacement. False,
/// with errno set, when it cannot; the file then keeps its old contents.
bool replaceFile(const std::string& path, const void* data, size_t size, unsigned mode = 0666);
bool replaceFile(const std::string& path, const std::string& bytes, unsigned mode = 0666);

/// The stages of a replacement, in the order it passes them.
enum class FileStage {
  Opened,   // the new file exists, nothing is written
  Written,  // a write has handed bytes to the new file
  Synced,   // the new file's bytes are on the disk
  Named,    // the new file has its pending name
  Renamed,  // the new file is the target
  Done,     // the folder is synced: the commit is complete
};

/// Called with each stage a replacement passes, and the target's path as given.
using FileStageHook = void (*)(FileStage stage, const std::string& path);

/// Sets the hook every replacement of the process reports its stages to; null (the
/// start) for none. For tests that stop a writer at a stage of their choosing, so
/// that a kill lands exactly there, on a machine of any speed.
void setFileStageHook(FileStageHook hook);

}  // namespace platform

#endif
