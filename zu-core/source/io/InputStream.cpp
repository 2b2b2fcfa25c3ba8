/*
 * Gives streams a default skip, and gives readWhole, which loads the bytes a stream reports as
 * available into one buffer.
 */
#include <io/IOException.h>
#include <io/InputStream.h>
#include <io/OutputStream.h>
#include <lang/Format.h>
#include <lang/TempBuffer.h>

#include <cstdint>

namespace io {

InputStream::~InputStream() {}

// Reads and discards in pieces of at most 256 bytes. It stops at the first read that returns 0 or
// less, so the result can be below n.
int InputStream::skip(int n) {
  if (n <= 0) return 0;
  unsigned char buf[256];
  int total = 0;
  while (total < n) {
    const int left = n - total;
    const int got = read(buf, left < int(sizeof(buf)) ? left : int(sizeof(buf)));
    if (got <= 0) break;
    total += got;
  }
  return total;
}

std::unique_ptr<char[]> readWhole(InputStream* in, int* size, const char* failure) {
  const int stated = in->available();
  const char* message = failure ? failure : "Failed to read {1} bytes from {0}";
  if (stated < 0) lang::throwError(IOException(lang::Format(message, in->toString(), stated)));
  // One byte more than stated is allocated, and that last byte is not filled here.
  std::unique_ptr<char[]> bytes = lang::newScratchBuffer<char>(std::int64_t(stated) + 1);
  int got = 0;
  while (got < stated) {
    const int n = in->read(bytes.get() + got, stated - got);
    if (n <= 0) break;
    got += n;
  }
  // A stream that ends before its stated size is an error, never a short result.
  if (got < stated) lang::throwError(IOException(lang::Format(message, in->toString(), stated)));
  *size = stated;
  return bytes;
}

OutputStream::~OutputStream() {}

}  // namespace io
