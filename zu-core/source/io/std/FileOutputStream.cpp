#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>

#include "StdFile.h"

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name) : m_fp(nullptr), m_name(name), m_written(0) {
  m_fp = stdfile::open(name, 1000, "wb");
  if (!m_fp) lang::throwError(FileNotFoundException(lang::Format("Failed to open {0}", name)));
}

FileOutputStream::~FileOutputStream() {
  if (m_fp) std::fclose(m_fp);
}

void FileOutputStream::write(const void* data, int size) {
  stdfile::write(m_fp, data, size, m_name);
  if (size > 0) m_written += size;
}

void FileOutputStream::close() { stdfile::close(&m_fp, m_written, m_name); }

lang::String FileOutputStream::toString() const { return m_name; }

}  // namespace io
