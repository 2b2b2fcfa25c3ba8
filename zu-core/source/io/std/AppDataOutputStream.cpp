/*
 * Writes a file named relative to a root folder set once for all streams through setRootPath.
 * Bytes go through a platform::FileReplacement by way of stdfile, and only close commits them;
 * m_written counts the bytes for the commit's error message.
 */
#include <io/AppDataOutputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include "StdFile.h"

#include <platform/files.h>

namespace io {

lang::String AppDataOutputStream::m_rootPath;

void AppDataOutputStream::setRootPath(const lang::String& path) { m_rootPath = path; }

AppDataOutputStream::AppDataOutputStream(const lang::String& name)
    : m_file(new platform::FileReplacement), m_written(0) {
  m_name = PathName(m_rootPath, name).m_path;
  if (!stdfile::openReplacement(*m_file, m_name, 1000)) lang::throwError(IOException(lang::Format("Failed to open {0}", m_name)));
}

AppDataOutputStream::~AppDataOutputStream() {}

void AppDataOutputStream::write(const void* data, int size) {
  stdfile::write(*m_file, data, size, m_name);
  // Only positive sizes are counted.
  if (size > 0) m_written += size;
}

void AppDataOutputStream::close() { stdfile::commit(*m_file, m_written, m_name); }

lang::String AppDataOutputStream::toString() const { return m_name; }

}  // namespace io
