#include <io/DataInputStream.h>
#include <io/IOException.h>
#include <lang/UTFConverter.h>

#include <cstdint>
#include <cstring>

namespace io {

DataInputStream::DataInputStream(InputStream* in)
    : FilterInputStream(in), m_bytes(dynamic_cast<ByteArrayInputStream*>(in)), m_cursor(m_bytes) {
  if (!m_cursor) {
    // Made once and kept to the end of the process; only ever read.
    static ByteArrayInputStream* const noBytes = new ByteArrayInputStream();
    m_cursor = noBytes;
  }
}

DataInputStream::~DataInputStream() {}

int DataInputStream::read(void* data, int size) { return FilterInputStream::read(data, size); }

int DataInputStream::skip(int n) { return FilterInputStream::skip(n); }

bool DataInputStream::seek(int offset, SeekMode mode) { return FilterInputStream::seek(offset, mode); }

void DataInputStream::readFullyFromStream(void* data, int size) {
  // One read and no retry: every stream of the system returns a full read unless it
  // reached its end.
  if (read(data, size) != size)
    lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

void DataInputStream::endOfBytes(int n) {
  readFullyFromStream(m_word, n);
  // A byte-array stream that had fewer bytes cannot have delivered them all.
  lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

const unsigned char* DataInputStream::wordFromStream(int n) noexcept {
  if (m_bytes) return nullptr;
  try {
    if (read(m_word, n) == n) return m_word;
  } catch (...) {
    m_failure = std::current_exception();
  }
  return nullptr;
}

void DataInputStream::wordFailed(int n) {
  if (m_bytes) endOfBytes(n);
  if (m_failure) rethrowFailure();
  lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

bool DataInputStream::availableFromStream(int* n) const noexcept {
  try {
    *n = FilterInputStream::available();
    return true;
  } catch (...) {
    m_failure = std::current_exception();
  }
  return false;
}

void DataInputStream::rethrowFailure() const {
  std::exception_ptr e = m_failure;
  m_failure = nullptr;
  std::rethrow_exception(e);
}

lang::String DataInputStream::readChars(int count) {
  lang::String s;
  if (count <= 0) return s;
  // Read in chunks; the text stops at the first zero byte, but all count bytes are
  // consumed so that the next read starts after them.
  enum { CHUNK = 249 };
  char buf[256];
  bool ended = false;
  while (count > 0) {
    const int n = count < CHUNK ? count : CHUNK;
    readFully(buf, n);
    count -= n;
    if (ended) continue;
    buf[n] = 0;
    if (int(std::strlen(buf)) < n) ended = true;
    if (buf[0]) s = s + buf;
  }
  return s;
}

lang::String DataInputStream::readUTFSlow() {
  const int len = readShort();
  if (__builtin_expect(len <= 0, 0)) {
    if (len < 0) invalidUTF();
    return lang::String();
  }
  const unsigned char* p = inPlace(len);
  if (__builtin_expect(p != nullptr, 1)) return lang::decodeUTF8(p, len);
  return readUTFFromStream(len);
}

lang::String DataInputStream::readUTFFromStream(int len) {
  if (m_buf.size() < len + 1) m_buf.resize(len + 1);
  char* text = m_buf.data();
  readFully(text, len);
  return lang::decodeUTF8(text, len);
}

void DataInputStream::invalidUTF() {
  lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
}

void DataInputStream::readUTF(char* buf, int bufSize) {
  const int len = readShort();
  if (len < 0) invalidUTF();
  if (len >= bufSize)
    lang::throwError(
        IOException(lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", bufSize, toString())));
  readFully(buf, len);
  buf[len] = 0;
}

}  // namespace io
