#ifndef IO_IOEXCEPTION_H
#define IO_IOEXCEPTION_H

#include <lang/Exception.h>

namespace io {

/// A stream, file or path failure. The message names the stream.
class IOException : public lang::Exception {
 public:
  IOException(const lang::Format& msg) : lang::Exception(msg) {}
};

}  // namespace io

#endif
