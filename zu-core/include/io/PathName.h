#ifndef IO_PATHNAME_H
#define IO_PATHNAME_H

#include <io/FileFormat.h>
#include <lang/String.h>

namespace io {

/// A path split into drive, directory, base name and suffix, or a directory joined with
/// a name, held entirely in the object's own 500-byte buffer (no heap allocation).
///
/// Backslashes become "/". The drive is the path up to and including its first ":";
/// the directory what follows, up to and including the last "/"; the base name what
/// follows that, up to its last "."; the suffix the rest, "." included. Absent parts are
/// empty texts. The four parts concatenated give m_path. The parts are read directly
/// as C texts and stay valid for the object's life.
///
/// A path whose parts do not fit throws io::IOException "Path name buffer overflow, {0}
/// bytes. Initial path name was \"{1}\"."; the object must not be used after that.
/// A path given whole needs 2 * length + 7 bytes with all four parts present, so 246
/// bytes fit.
class PathName {
 public:
  /// All parts empty.
  PathName();
  /// Parses path. It may have at most 249 bytes; a longer one throws io::IOException
  /// "Too long path name: \"{0}\"".
  explicit PathName(const lang::String& path);
  /// Joins dir and name: one "/" between them unless dir is empty or ends with a
  /// separator; a leading separator of name is dropped when dir is not empty. dir may
  /// have at most 249 bytes and the two together at most 252; otherwise io::IOException
  /// "Too long path name: \"{0}\" and \"{1}\"".
  PathName(const lang::String& dir, const lang::String& name);
  /// Joins dir and name as above; a null name parses dir alone. Only the buffer's own
  /// limit applies.
  PathName(const char* dir, const char* name);
  PathName(const PathName& other);

  /// Copies the other's used buffer bytes and points the parts at the same offsets.
  PathName& operator=(const PathName& other);

  /// The directory that holds this path: one trailing "/" is dropped, then the last
  /// "/" and everything after it; a path without "/" gives an empty path name.
  PathName parent() const;
  /// The base name followed by the suffix.
  lang::String filename() const;

  /// Takes n zero bytes from the buffer, or throws the overflow error.
  char* allocate(int n);
  /// Parses dir joined with name (null: dir alone) into this object.
  void parse(const char* dir, const char* name);

  char* m_path;      // the whole path, backslashes turned into "/"
  char* m_drv;       // the drive, up to and including the first ":"; or empty
  char* m_dir;       // the directory, up to and including the last "/"; or empty
  char* m_basename;  // the name before its last "."; may be empty
  char* m_suffix;    // from the last "." of the name on, "." included; or empty

 private:
  enum { BUFFER_SIZE = 500 };

  int m_alloc;             // bytes of m_buf in use
  char m_buf[BUFFER_SIZE]; // storage of all five texts

  void pointAt(const PathName& other);
};

}  // namespace io

#endif
