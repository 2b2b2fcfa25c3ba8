#ifndef IO_INPUTSTREAM_H
#define IO_INPUTSTREAM_H

#include <lang/Object.h>
#include <lang/String.h>

#include <memory>

namespace io {

/// Abstract byte input stream.
///
/// Streams are reference counted and may also live on the stack. Counts and sizes are
/// 32-bit signed. Running out of data is no error: read returns fewer bytes, then 0.
/// Errors are io::IOException (or a subclass) whose message names the stream through
/// toString(). A stream is used by one thread at a time.
class InputStream : public lang::Object {
 public:
  /// The origin of a seek. The values are the C library's seek origins and are
  /// handed on to it unchanged.
  enum SeekMode {
    SEEKMODE_BEGIN = 0,    // offset from the first byte
    SEEKMODE_CURRENT = 1,  // offset from the current position
    SEEKMODE_END = 2,      // offset from the end
  };

  ~InputStream() override;

  /// Reads at most size bytes into data and returns the number read; 0 means that
  /// nothing is left.
  virtual int read(void* data, int size) = 0;

  /// Passes over at most n bytes and returns the number passed over. This version
  /// reads into a scratch buffer until n bytes went by or a read returned 0; a count
  /// of 0 or less passes nothing.
  virtual int skip(int n);

  /// Moves the read position by offset from the origin; true on success.
  virtual bool seek(int offset, SeekMode mode) = 0;

  /// The number of bytes left to read.
  virtual int available() const = 0;

  /// The stream's name, as every error message about it quotes it.
  virtual lang::String toString() const = 0;
};

/// Reads everything the stream has left, for a loader that parses a whole file in
/// memory: available() bytes, with as many reads as it takes, into a new buffer with
/// one zero byte after them, so that a text can be parsed in place (the bytes may hold
/// zero bytes of their own). *size receives the number of bytes.
///
/// A stream that delivers fewer bytes than available() stated, or states a negative
/// count, throws io::IOException with the message failure, a template with {0} the
/// stream's toString() and {1} the count stated; by default "Failed to read {1} bytes
/// from {0}", the file streams' own message for a failed read. Pass another template
/// only where a file format documents its own text. An exception of the stream's read
/// passes on; a count too large for memory throws lang::OutOfMemoryException.
std::unique_ptr<char[]> readWhole(InputStream* in, int* size, const char* failure = nullptr);

}  // namespace io

#endif
