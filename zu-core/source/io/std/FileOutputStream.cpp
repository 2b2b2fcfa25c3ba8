/*
 * Writes the named file through a platform::FileReplacement by way of stdfile; close commits the
 * bytes, and a file that cannot be opened throws FileNotFoundException.
 */
#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>

#include "StdFile.h"

#include <platform/files.h>

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name)
    : m_file(new platform::FileReplacement), m_name(name), m_written(0) {
  if (!stdfile::openReplacement(*m_file, name, 1000)) lang::throwError(FileNotFoundException(lang::Format("Failed to open {0}", name)));
}

FileOutputStream::~FileOutputStream() {}

void FileOutputStream::write(const void* data, int size) {
  stdfile::write(*m_file, data, size, m_name);
  if (size > 0) m_written += size;
}

void FileOutputStream::close() { stdfile::commit(*m_file, m_written, m_name); }

lang::String FileOutputStream::toString() const { return m_name; }

}  // namespace io
