#include <io/DataInputStream.h>
#include <io/IOException.h>
#include <lang/UTFConverter.h>

#include <cstdint>
#include <cstring>

namespace io {

// Multi-byte values are assembled from their big-endian bytes with shifts, which gives
// the same value on either host byte order.

DataInputStream::DataInputStream(InputStream* in) : FilterInputStream(in) {}

DataInputStream::~DataInputStream() {}

int DataInputStream::read(void* data, int size) { return FilterInputStream::read(data, size); }

int DataInputStream::skip(int n) { return FilterInputStream::skip(n); }

bool DataInputStream::seek(int offset, SeekMode mode) { return FilterInputStream::seek(offset, mode); }

void DataInputStream::readFully(void* data, int size) {
  if (size <= 0) return;
  // One read and no retry: every stream of the system returns a full read unless it
  // reached its end.
  if (read(data, size) != size)
    lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

bool DataInputStream::readBoolean() {
  unsigned char b;
  readFully(&b, 1);
  return b != 0;
}

int DataInputStream::readByte() {
  unsigned char b;
  readFully(&b, 1);
  return b;
}

char DataInputStream::readChar() {
  unsigned char b;
  readFully(&b, 1);
  return char(static_cast<signed char>(b));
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

int DataInputStream::readShort() {
  unsigned char b[2];
  readFully(b, 2);
  return std::int16_t(std::uint16_t(b[0] << 8 | b[1]));
}

int DataInputStream::readInt() {
  unsigned char b[4];
  readFully(b, 4);
  return std::int32_t(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
                      std::uint32_t(b[3]));
}

float DataInputStream::readFloat() {
  const std::uint32_t bits = std::uint32_t(readInt());
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

double DataInputStream::readDouble() {
  unsigned char b[8];
  readFully(b, 8);
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | b[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

lang::String DataInputStream::readUTF() {
  const int len = readShort();
  if (len < 0) lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
  if (len == 0) return lang::String();
  if (m_buf.size() < len + 1) m_buf.resize(len + 1);
  char* text = m_buf.data();
  readFully(text, len);
  // Plain ASCII without zero bytes decodes to itself, so it can be copied as it is;
  // anything else goes through the UTF-8 decoder, which drops what does not decode.
  int i = 0;
  while (i < len && static_cast<unsigned char>(text[i] - 1) < 0x7F) ++i;
  if (i == len) {
    text[len] = 0;
    return lang::String(text);
  }
  return lang::String(text, len, lang::UTFConverter(lang::UTFConverter::ENCODING_UTF8));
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
