#ifndef IO_DATAINPUT_H
#define IO_DATAINPUT_H

#include <lang/String.h>

namespace io {

/// Typed reads of big-endian binary data. io::DataInputStream documents each one.
///
/// An interface only: it holds nothing and is never deleted through.
class DataInput {
 public:
  virtual int skip(int n) = 0;
  virtual int read(void* data, int size) = 0;
  virtual void readFully(void* data, int size) = 0;
  virtual bool readBoolean() = 0;
  virtual int readByte() = 0;
  virtual char readChar() = 0;
  virtual lang::String readChars(int count) = 0;
  virtual double readDouble() = 0;
  virtual float readFloat() = 0;
  virtual int readInt() = 0;
  virtual int readShort() = 0;
  virtual lang::String readUTF() = 0;
  virtual void readUTF(char* buf, int bufSize) = 0;

 protected:
  ~DataInput() {}
};

}  // namespace io

#endif
