// Writing a file so that a cut-short write never destroys the file it replaces: the
// bytes go to a new file in the same folder, which is synced and renamed over the old
// one (a rename within a folder is atomic), and then the folder is synced so that the
// rename itself survives a power loss.

#include "OutputFile.h"

#include "StdFile.h"

#include <io/IOException.h>
#include <lang/TempBuffer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {
namespace stdfile {

namespace {

const size_t NAME_BYTES = 255;     // the longest file name Linux file systems take
const char PENDING_MARK[] = ".new-";
const size_t SUFFIX_BYTES = 6;      // characters after the mark
const int NAME_TRIES = 16;          // fresh names tried before giving up

// Where /proc/self/fd names an open file, an unnamed file can be given a name.
bool canNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

bool isPendingSuffix(const char* s) {
  for (size_t i = 0; i < SUFFIX_BYTES; ++i) {
    const char c = s[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return s[SUFFIX_BYTES] == 0;
}

}  // namespace

OutputFile::OutputFile() : m_fp(nullptr), m_folder(-1), m_unnamed(false) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const lang::String& path, int pathBufferSize) {
  discard();
  lang::ByteTempBuffer buf(pathBufferSize);
  char* target = buf.as<char>();
  // A path that would be cut names another file: refuse it instead.
  if (!lang::String::cpy(target, pathBufferSize, path) || target[0] == 0) return false;

  struct stat old;
  const bool exists = ::lstat(target, &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return openInPlace(target);

  const char* slash = std::strrchr(target, '/');
  const std::string folder = !slash ? std::string(".") : slash == target ? std::string("/") : std::string(target, size_t(slash - target));
  m_name = slash ? slash + 1 : target;
  if (m_name.empty()) return false;  // names a folder
  m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_folder < 0) return false;
  removeStale();

  int fd = -1;
  if (canNameUnnamedFiles()) {
    fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_unnamed = fd >= 0;
  }
  // File systems without unnamed files refuse them with one of several errors; any
  // failure is worth one try with a name.
  for (int i = 0; fd < 0 && i < NAME_TRIES; ++i) {
    m_pending = freshPendingName();
    fd = ::openat(m_folder, m_pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    m_pending.clear();
    ::close(m_folder);
    m_folder = -1;
    // A file the folder does not let us replace may still be writable itself, as it
    // always was.
    if (exists && (error == EACCES || error == EPERM)) return openInPlace(target);
    return false;
  }
  if (exists) (void)::fchmod(fd, old.st_mode & 07777);  // best effort, like the owner
  m_fp = ::fdopen(fd, "wb");
  if (!m_fp) {
    ::close(fd);
    discard();
    return false;
  }
  return true;
}

bool OutputFile::openInPlace(const char* path) {
  m_fp = stdfile::open(lang::String(path), int(std::strlen(path)) + 1, "wb");
  return m_fp != nullptr;
}

std::string OutputFile::pendingPrefix() const {
  const size_t room = NAME_BYTES - 1 - (sizeof(PENDING_MARK) - 1) - SUFFIX_BYTES;
  return "." + m_name.substr(0, room) + PENDING_MARK;
}

std::string OutputFile::freshPendingName() const {
  static std::atomic<uint32_t> counter{0};
  static const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (uint64_t(::getpid()) << 32) ^ (uint64_t(counter.fetch_add(1)) * 0x9E3779B97F4A7C15ull);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  std::string name = pendingPrefix();
  for (size_t i = 0; i < SUFFIX_BYTES; ++i, x /= 62) name += DIGITS[x % 62];
  return name;
}

void OutputFile::removeStale() {
  const int fd = ::dup(m_folder);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  const std::string prefix = pendingPrefix();
  while (const dirent* e = ::readdir(dir)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0 && isPendingSuffix(e->d_name + prefix.size()))
      ::unlinkat(m_folder, e->d_name, 0);
  }
  ::closedir(dir);
}

bool OutputFile::linkPending() {
  char self[64];
  std::snprintf(self, sizeof(self), "/proc/self/fd/%d", ::fileno(m_fp));
  for (int i = 0; i < NAME_TRIES; ++i) {
    m_pending = freshPendingName();
    if (::linkat(AT_FDCWD, self, m_folder, m_pending.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      m_unnamed = false;
      return true;
    }
    if (errno != EEXIST) break;
  }
  m_pending.clear();
  return false;
}

void OutputFile::commit(long long written, const lang::String& name) {
  if (!m_fp) return;
  bool ok = !std::ferror(m_fp) && std::fflush(m_fp) == 0;
  if (m_folder >= 0) {
    // The data must be on the disk before the rename makes it the file: otherwise a
    // power loss could leave the name with no data behind it. An unnamed file is named
    // while it is still open (closing would free it), right before the rename, so that
    // a process killed in between rarely leaves the name.
    ok = ok && ::fsync(::fileno(m_fp)) == 0 && (!m_unnamed || linkPending()) &&
         ::renameat(m_folder, m_pending.c_str(), m_folder, m_name.c_str()) == 0;
    if (ok) {
      m_pending.clear();
      // Only whether the rename survives a power loss depends on this; the file is
      // whole either way, so a failure here is no failure to write.
      (void)::fsync(m_folder);
    }
    // Closing cannot lose what fsync has put on the disk.
    std::fclose(m_fp);
  } else {
    ok = std::fclose(m_fp) == 0 && ok;
  }
  m_fp = nullptr;
  discard();
  if (!ok) lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", name, double(written))));
}

void OutputFile::discard() {
  if (m_fp) {
    std::fclose(m_fp);
    m_fp = nullptr;
  }
  if (m_folder >= 0) {
    if (!m_pending.empty()) ::unlinkat(m_folder, m_pending.c_str(), 0);
    ::close(m_folder);
    m_folder = -1;
  }
  m_unnamed = false;
  m_pending.clear();
}

}  // namespace stdfile
}  // namespace io
