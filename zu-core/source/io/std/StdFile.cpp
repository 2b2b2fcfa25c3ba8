#include "StdFile.h"

#include <io/IOException.h>
#include <lang/TempBuffer.h>

#include <climits>

#include <sys/stat.h>

namespace io {
namespace stdfile {

lang::String openMessageName(const lang::String& name) {
  const int len = name.length();
  if (len < 129) return name;
  return lang::String("... ") + name.substring(len - 124);
}

FILE* open(const lang::String& path, int pathBufferSize, const char* mode) {
  lang::ByteTempBuffer buf(pathBufferSize);
  // A path that would be cut names another file: refuse it instead.
  if (!lang::String::cpy(buf.as<char>(), pathBufferSize, path)) return nullptr;
  FILE* f = std::fopen(buf.as<char>(), mode);
  // The C library opens a directory for reading; its size would be nonsense and every
  // read an error, so it does not open as a file here.
  struct stat st;
  if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

int bytesToEnd(FILE* f) {
  const long pos = std::ftell(f);
  if (pos < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  if (end < 0 || std::fseek(f, pos, SEEK_SET) != 0) return -1;
  // A plain file may be positioned past its end.
  if (end <= pos) return 0;
  return end - pos > INT_MAX ? INT_MAX : int(end - pos);
}

void write(FILE* f, const void* data, int size, const lang::String& name) {
  if (size <= 0) return;
  if (!f || std::fwrite(data, 1, size_t(size), f) != size_t(size))
    lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", name, size)));
}

}  // namespace stdfile
}  // namespace io
