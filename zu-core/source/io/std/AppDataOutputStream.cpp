#include <io/AppDataOutputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include "OutputFile.h"
#include "StdFile.h"

namespace io {

lang::String AppDataOutputStream::m_rootPath;

void AppDataOutputStream::setRootPath(const lang::String& path) { m_rootPath = path; }

AppDataOutputStream::AppDataOutputStream(const lang::String& name)
    : m_file(new stdfile::OutputFile), m_written(0) {
  m_name = PathName(m_rootPath, name).m_path;
  if (!m_file->open(m_name, 1000)) lang::throwError(IOException(lang::Format("Failed to open {0}", m_name)));
}

AppDataOutputStream::~AppDataOutputStream() {}

void AppDataOutputStream::write(const void* data, int size) {
  stdfile::write(m_file->file(), data, size, m_name);
  if (size > 0) m_written += size;
}

void AppDataOutputStream::close() { m_file->commit(m_written, m_name); }

lang::String AppDataOutputStream::toString() const { return m_name; }

}  // namespace io
