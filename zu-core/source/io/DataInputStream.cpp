#include <io/DataInputStream.h>
#include <io/IOException.h>
#include <lang/UTFConverter.h>

#include <cstdint>
#include <cstring>

namespace io {

DataInputStream::DataInputStream(InputStream* in)
    : FilterInputStream(in), m_bytes(dynamic_cast<ByteArrayInputStream*>(in)) {}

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

const unsigned char* DataInputStream::wordFromStream(int n) {
  readFullyFromStream(m_word, n);
  return m_word;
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

lang::String DataInputStream::readUTF() {
  const int len = readShort();
  if (len < 0) lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
  if (len == 0) return lang::String();
  const unsigned char* p = inPlace(len);
  if (__builtin_expect(p != nullptr, 1)) return lang::decodeUTF8(p, len);
  if (m_buf.size() < len + 1) m_buf.resize(len + 1);
  char* text = m_buf.data();
  readFully(text, len);
  return lang::decodeUTF8(text, len);
}

void DataInputStream::readUTF(char* buf, int bufSize) {
  const int len = readShort();
  if (len < 0) lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
  if (len >= bufSize)
    lang::throwError(
        IOException(lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", bufSize, toString())));
  readFully(buf, len);
  buf[len] = 0;
}

}  // namespace io
