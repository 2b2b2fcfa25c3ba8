#include <io/AppDataOutputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include "StdFile.h"

namespace io {

lang::String AppDataOutputStream::m_rootPath;

void AppDataOutputStream::setRootPath(const lang::String& path) { m_rootPath = path; }

AppDataOutputStream::AppDataOutputStream(const lang::String& name) : m_fp(nullptr), m_written(0) {
  m_name = PathName(m_rootPath, name).m_path;
  m_fp = stdfile::open(m_name, 1000, "wb");
  if (!m_fp) lang::throwError(IOException(lang::Format("Failed to open {0}", m_name)));
}

AppDataOutputStream::~AppDataOutputStream() {
  if (m_fp) std::fclose(m_fp);
}

void AppDataOutputStream::write(const void* data, int size) {
  stdfile::write(m_fp, data, size, m_name);
  if (size > 0) m_written += size;
}

void AppDataOutputStream::close() { stdfile::close(&m_fp, m_written, m_name); }

lang::String AppDataOutputStream::toString() const { return m_name; }

}  // namespace io
