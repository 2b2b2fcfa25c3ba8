#include "StdFile.h"

#include <io/IOException.h>
#include <lang/TempBuffer.h>
#include <platform/files.h>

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

bool openReplacement(platform::FileReplacement& file, const lang::String& path, int pathBufferSize) {
  lang::ByteTempBuffer buf(pathBufferSize);
  char* target = buf.as<char>();
  // A path that would be cut names another file: refuse it instead.
  if (!lang::String::cpy(target, pathBufferSize, path) || target[0] == 0) return false;
  return file.open(target);
}

void write(platform::FileReplacement& file, const void* data, int size, const lang::String& name) {
  if (size <= 0) return;
  if (!file.write(data, size_t(size)))
    lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", name, size)));
}

void commit(platform::FileReplacement& file, long long written, const lang::String& name) {
  if (file.isOpen() && !file.commit())
    lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", name, double(written))));
}

}  // namespace stdfile
}  // namespace io
