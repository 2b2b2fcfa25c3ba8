#ifndef IO_FILENOTFOUNDEXCEPTION_H
#define IO_FILENOTFOUNDEXCEPTION_H

#include <io/IOException.h>

namespace io {

/// A file failed to open.
class FileNotFoundException : public IOException {
 public:
  FileNotFoundException(const lang::Format& msg) : IOException(msg) {}
};

}  // namespace io

#endif
