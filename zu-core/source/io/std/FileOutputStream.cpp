#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>

#include "OutputFile.h"
#include "StdFile.h"

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name)
    : m_file(new stdfile::OutputFile), m_name(name), m_written(0) {
  if (!m_file->open(name, 1000)) lang::throwError(FileNotFoundException(lang::Format("Failed to open {0}", name)));
}

FileOutputStream::~FileOutputStream() {}

void FileOutputStream::write(const void* data, int size) {
  stdfile::write(m_file->file(), data, size, m_name);
  if (size > 0) m_written += size;
}

void FileOutputStream::close() { m_file->commit(m_written, m_name); }

lang::String FileOutputStream::toString() const { return m_name; }

}  // namespace io
