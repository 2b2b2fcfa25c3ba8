#ifndef IO_DATACORRUPTEDEXCEPTION_H
#define IO_DATACORRUPTEDEXCEPTION_H

#include <io/IOException.h>

namespace io {

/// A data file's contents are invalid.
class DataCorruptedException : public IOException {
 public:
  DataCorruptedException(const lang::Format& msg) : IOException(msg) {}
};

}  // namespace io

#endif
