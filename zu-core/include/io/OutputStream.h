#ifndef IO_OUTPUTSTREAM_H
#define IO_OUTPUTSTREAM_H

#include <lang/Object.h>
#include <lang/String.h>

namespace io {

/// Abstract byte output stream: reference counted, used by one thread at a time.
class OutputStream : public lang::Object {
 public:
  ~OutputStream() override;

  /// Writes size bytes from data. Throws io::IOException, naming the stream, when they
  /// cannot be written.
  virtual void write(const void* data, int size) = 0;

  /// The stream's name, as every error message about it quotes it.
  virtual lang::String toString() const = 0;
};

}  // namespace io

#endif
