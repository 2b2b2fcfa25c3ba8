/*
 * Reads a file named relative to a root folder that setRootPath keeps in one static member shared
 * by every stream, so the root must be set before any stream is made. The name is joined to the
 * root through PathName, whose length limits apply, and the file is opened with stdfile; read,
 * seek and available then work on that C stream.
 */
#include <io/AppDataInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include "StdFile.h"

namespace io {

lang::String AppDataInputStream::m_rootPath;

void AppDataInputStream::setRootPath(const lang::String& path) { m_rootPath = path; }

AppDataInputStream::AppDataInputStream(const lang::String& name) : m_fp(nullptr) {
  m_name = PathName(m_rootPath, name).m_path;
  m_fp = stdfile::open(m_name, 1000, "rb");
  if (!m_fp)
    lang::throwError(IOException(lang::Format("Failed to open {0}", stdfile::openMessageName(m_name))));
}

AppDataInputStream::~AppDataInputStream() {
  if (m_fp) std::fclose(m_fp);
}

int AppDataInputStream::read(void* data, int size) {
  // A size of zero or less reads nothing.
  if (size <= 0) return 0;
  const size_t got = std::fread(data, 1, size_t(size), m_fp);
  // A short read without a stream error is the end of the file, and only the bytes read are
  // returned.
  if (got < size_t(size) && std::ferror(m_fp))
    lang::throwError(IOException(lang::Format("Failed to read {1} bytes from {0}", m_name, size)));
  return int(got);
}

bool AppDataInputStream::seek(int offset, SeekMode mode) {
  if (mode != SEEKMODE_BEGIN && mode != SEEKMODE_CURRENT && mode != SEEKMODE_END) return false;
  // The mode's value is passed straight to fseek as its origin.
  return std::fseek(m_fp, offset, int(mode)) == 0;
}

int AppDataInputStream::available() const {
  if (!m_fp) return 0;
  const int n = stdfile::bytesToEnd(m_fp);
  if (n < 0 || std::ferror(m_fp)) lang::throwError(IOException(lang::Format("Failed to seek {0}", m_name)));
  return n;
}

lang::String AppDataInputStream::toString() const { return m_name; }

}  // namespace io
