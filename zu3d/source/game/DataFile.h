// The toolkit's data files (sprite sheets, bitmap fonts, localisation files) read whole
// into memory, with the checks every loader applies to what it finds in them.
#ifndef GAME_DATAFILE_H
#define GAME_DATAFILE_H

#include <io/ByteArrayInputStream.h>
#include <lang/String.h>

namespace game {

/// A file's bytes, read whole (io::readWhole), as a stream that bears the file's name:
/// every error raised while parsing it (the typed reads of io::DataInputStream
/// included) names the file, not "ByteArrayInputStream".
///
/// Opening or reading the file throws an io::IOException ("Failed to open {0}"; a file
/// that yields fewer bytes than it holds: "Failed to read {1} bytes from {0}").
class DataFile : public io::ByteArrayInputStream {
 public:
  explicit DataFile(const lang::String& path);
  ~DataFile() override;

  /// The path the file was opened with.
  lang::String toString() const override { return m_path; }

  /// Checks a count of records just read, each at least recordBytes long: a negative
  /// count throws io::DataCorruptedException "Negative {1} count {2} in {0}", a count
  /// whose records cannot fit in the bytes left throws io::IOException "Unexpected end
  /// of file in {0}.". Returns the count.
  int checkCount(int count, int recordBytes, const char* what) const;

  /// Checks that n bytes are left: a negative n throws io::DataCorruptedException
  /// "Negative {1} {2} in {0}", a larger one than what is left io::IOException
  /// "Unexpected end of file in {0}.". Returns n.
  int checkLength(int n, const char* what) const;

  /// The path of a file named inside this one: its folder joined with name. A name
  /// that could reach outside that folder's tree (absolute, or with a ".." component,
  /// either separator counting) throws io::DataCorruptedException "Image name \"{1}\"
  /// in {0} leaves the data directory"; a path too long for io::PathName throws its
  /// io::IOException.
  lang::String siblingPath(const lang::String& name) const;

 private:
  lang::String m_path;  // as given to the constructor
};

/// Whether a relative name could reach outside the folder it is joined to: it is
/// absolute, or has a ".." component ("/" and "\\" both separate components). Walks
/// the name by length, so names longer than the c_str ring are whole.
bool leavesFolder(const lang::String& name);

}  // namespace game

#endif
