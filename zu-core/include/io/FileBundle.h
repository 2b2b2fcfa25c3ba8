#ifndef IO_FILEBUNDLE_H
#define IO_FILEBUNDLE_H

#include <lang/HashTable.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace io {

/// Where one packed file lies: its bundle file, byte offset and byte size.
class FileDescriptor {
 public:
  FileDescriptor() : m_offset(0), m_size(0) {}
  FileDescriptor(const lang::String& bundle, int offset, int size) : m_bundle(bundle), m_offset(offset), m_size(size) {}

  lang::String m_bundle;  // full path of the bundle file
  int m_offset;           // offset of the member's first byte in the bundle file
  int m_size;             // the member's size in bytes
};

/// The index of the files packed into bundle files, keyed by each member's full path.
///
/// Installed as io::FileInputStream::sm_fileBundle, it makes every file input stream
/// opened on a listed path read the member in place. Paths match only exactly: the
/// same separators and the same case as the joined path of the index.
///
/// Filled on the main thread before it is installed; only read afterwards.
class FileBundle : public lang::Object {
 public:
  /// An empty bundle.
  FileBundle();
  ~FileBundle() override;

  /// Reads the index file and adds each record, with both paths joined to dataDir.
  ///
  /// The index is text: tokens separated by runs of "," and line feeds, four per
  /// record: bundle file, member, offset, size (both relative to dataDir; offset and
  /// size decimal). Throws the io::IOException of io::FileInputStream when the index
  /// cannot be read, that of io::PathName for a token too long to join, and
  /// io::DataCorruptedException "FileBundle corrupted" for an index without tokens, a
  /// short read, a zero byte in the text, an incomplete last record, or an offset or
  /// size that is not a non-negative decimal number within the int range (white space
  /// around its digits, such as a carriage return, is allowed). A bundle file or member
  /// name that would lie outside dataDir, one still absolute after the join has dropped
  /// its one leading separator or one with a ".." part, throws
  /// io::DataCorruptedException naming the index file and the name's line. Records
  /// before the fault have been added. A member listed twice keeps its last record.
  void parseIndex(const lang::String& indexPath, const lang::String& dataDir);

  /// Lists name (a full path) in bundle (a full path) at offset with size bytes,
  /// replacing an earlier listing.
  void addFile(const lang::String& name, const lang::String& bundle, int offset, int size);

  /// True when name is listed. No side effect.
  bool containsFile(const lang::String& name) const;

  /// The bundle file, offset and size of a listed member. A name that is not listed
  /// throws lang::Exception "File not found in bundle".
  const lang::String& getBundle(const lang::String& name) const;
  int getOffset(const lang::String& name) const;
  int getSize(const lang::String& name) const;

 private:
  lang::Hashtable<lang::String, FileDescriptor> m_files;  // member path to its place

  const FileDescriptor& find(const lang::String& name) const;
};

}  // namespace io

#endif
