#include <io/DataCorruptedException.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>

#include "StdFile.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

namespace io {

namespace {

// The C library's buffer of each stream. A sound is read while it plays, a seek and a
// read of one output buffer (about 8 KB) at a time, for every playing sound and every
// buffer of the output: from a buffer this large, such reads reach the file once in
// eight, not twice each.
const std::size_t READ_BUFFER_BYTES = 64 * 1024;

}  // namespace

FileBundle* FileInputStream::sm_fileBundle = nullptr;

FileInputStream::FileInputStream(const lang::String& name)
    : m_fp(nullptr), m_name(name), m_start(0), m_size(0), m_remaining(-1), m_quiet(false), m_failed(false) {
  lang::String path = name;
  FileBundle* bundle = sm_fileBundle;
  if (bundle && bundle->containsFile(name)) {
    path = bundle->getBundle(name);
    m_start = bundle->getOffset(name);
    m_size = bundle->getSize(name);
    m_remaining = m_size;
  }

  m_fp = stdfile::open(path, path.length() + 1, "rb");
  if (!m_fp)
    lang::throwError(IOException(lang::Format("Failed to open {0}", stdfile::openMessageName(name))));
  // Given before the first read; a stream the C library cannot give it keeps its own.
  m_buffer.reset(new (std::nothrow) char[READ_BUFFER_BYTES]);
  if (m_buffer && std::setvbuf(m_fp, m_buffer.get(), _IOFBF, READ_BUFFER_BYTES) != 0) m_buffer.reset();
  if (m_remaining < 0) return;

  // The member must lie within its bundle file: a stale or corrupt index would
  // otherwise hand the loaders a short member or the bytes of another file.
  const int fileSize = stdfile::bytesToEnd(m_fp);
  if (fileSize < 0 || (m_start > 0 && std::fseek(m_fp, m_start, SEEK_SET) != 0)) {
    std::fclose(m_fp);
    lang::throwError(IOException(lang::Format("Failed to seek {0}", name)));
  }
  if (m_start < 0 || m_size < 0 || std::int64_t(m_start) + m_size > fileSize) {
    std::fclose(m_fp);
    lang::throwError(DataCorruptedException(
        lang::Format("Bundle member {0} does not lie within its bundle file {1}", name, path)));
  }
}

FileInputStream::~FileInputStream() {
  // Before the buffer goes.
  if (m_fp) std::fclose(m_fp);
}

bool FileInputStream::seekFromStart(long position) {
  // The C library's seek makes a system call even when the position lies in its
  // buffer, or is the one the file is at; a sound that plays on seeks to where its
  // last read ended, every time.
  if (std::ftell(m_fp) == position) return true;
  return std::fseek(m_fp, position, SEEK_SET) == 0;
}

int FileInputStream::read(void* data, int size) {
  int ask = size;
  if (m_remaining >= 0 && m_remaining < ask) ask = m_remaining;
  if (ask <= 0) return 0;
  const size_t got = std::fread(data, 1, size_t(ask), m_fp);
  // Count what was read before reporting a failure: a caller that goes on reading a
  // bundle member after the error must still stop at the member's end.
  if (m_remaining > 0) m_remaining -= int(got);
  if (got < size_t(ask) && std::ferror(m_fp)) {
    m_failed = true;
    if (m_quiet) return 0;
    lang::throwError(
        IOException(lang::Format("Failed to read {1} bytes from {0}", toString(), ask)));
  }
  return int(got);
}

int FileInputStream::skip(int n) {
  const int left = available();
  if (left < n) n = left;
  if (n <= 0) return 0;
  if (std::fseek(m_fp, n, SEEK_CUR) != 0) {
    m_failed = true;
    if (m_quiet) return 0;
    lang::throwError(IOException(lang::Format("Failed to skip {1} bytes from {0}", m_name, n)));
  }
  if (m_remaining > 0) m_remaining -= n;
  return n;
}

bool FileInputStream::seek(int offset, SeekMode mode) {
  if (m_remaining < 0) {
    if (mode == SEEKMODE_BEGIN) return offset >= 0 ? seekFromStart(offset) : std::fseek(m_fp, offset, SEEK_SET) == 0;
    if (mode != SEEKMODE_CURRENT && mode != SEEKMODE_END) return false;
    return std::fseek(m_fp, offset, int(mode)) == 0;
  }
  // A member: the target, counted from the member's start, must stay within it.
  const std::int64_t pos = std::int64_t(m_size) - m_remaining;
  std::int64_t target;
  switch (mode) {
    case SEEKMODE_BEGIN: target = offset; break;
    case SEEKMODE_CURRENT: target = pos + offset; break;
    case SEEKMODE_END: target = std::int64_t(m_size) + offset; break;
    default: return false;
  }
  if (target < 0 || target > m_size) return false;
  if (!seekFromStart(long(m_start + target))) return false;
  m_remaining = int(m_size - target);
  return true;
}

int FileInputStream::available() const {
  if (m_remaining >= 0) return m_remaining;
  const int n = stdfile::bytesToEnd(m_fp);
  if (n < 0) {
    m_failed = true;
    if (m_quiet) return 0;
    lang::throwError(IOException(lang::Format("Failed to seek {0}", m_name)));
  }
  return n;
}

lang::String FileInputStream::toString() const { return m_name; }

}  // namespace io
