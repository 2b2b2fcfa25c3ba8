#include "AtomicWrite.h"

#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Format.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes everything, going on after short writes and interruptions.
bool writeAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    n -= size_t(done);
  }
  return true;
}

// The folder that holds path, so that the rename itself reaches the disk.
void syncFolder(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the file itself is safe; only the rename's durability is lost
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void writeFileAtomically(const lang::String& path, const void* data, int size) {
  // Errors name the file the caller asked for; the temporary one is a detail.
  const std::string target(path.data(), size_t(path.length()));
  const std::string temp = target + ".tmp";

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) lang::throwError(io::IOException(lang::Format("Failed to open {0}", path)));

  bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size > 0 ? size_t(size) : 0);
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    lang::throwError(io::IOException(lang::Format("Failed to write {1} bytes to {0}", path, size)));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    lang::throwError(io::IOException(lang::Format("Failed to replace {0}", path)));
  }
  syncFolder(target);
}
