#include <io/InputStream.h>
#include <io/OutputStream.h>

namespace io {

InputStream::~InputStream() {}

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

OutputStream::~OutputStream() {}

}  // namespace io
