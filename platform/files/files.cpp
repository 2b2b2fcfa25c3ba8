// Whole files: see files.h.

#include <platform/files.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const size_t NAME_BYTES = 255;  // the longest file name Linux file systems take
const char PENDING_MARK[] = ".new-";
const size_t SUFFIX_BYTES = 6;  // letters and digits after the mark
const size_t DIGEST_BYTES = 17;  // "~" and 16 hexadecimal digits, for a name cut short
const int NAME_TRIES = 16;       // fresh names tried before giving up

std::atomic<FileStageHook> s_stageHook{nullptr};

void report(FileStage stage, const std::string& path) {
  if (const FileStageHook hook = s_stageHook.load(std::memory_order_acquire)) hook(stage, path);
}

// Where /proc/self/fd names an open file, an unnamed file can be given a name.
bool canNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

bool isAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isPendingSuffix(const char* s) {
  for (size_t i = 0; i < SUFFIX_BYTES; ++i)
    if (!isAlphanumeric(s[i])) return false;
  return s[SUFFIX_BYTES] == 0;
}

// ".<name>.new-": every pending file of the target, and no other, starts with it and
// has SUFFIX_BYTES letters or digits after it. A name too long to fit is cut and given
// a digest of the whole of it, so that two long names sharing a beginning do not share
// pending files.
std::string pendingPrefix(const std::string& name) {
  const size_t room = NAME_BYTES - 1 - (sizeof(PENDING_MARK) - 1) - SUFFIX_BYTES;
  if (name.size() <= room) return "." + name + PENDING_MARK;
  uint64_t digest = 0xCBF29CE484222325ull;  // FNV-1a
  for (unsigned char c : name) digest = (digest ^ c) * 0x100000001B3ull;
  char hex[DIGEST_BYTES + 1];
  std::snprintf(hex, sizeof hex, "~%016llx", static_cast<unsigned long long>(digest));
  return "." + name.substr(0, room - DIGEST_BYTES) + hex + PENDING_MARK;
}

// A pending name not used before in this process: the prefix and SUFFIX_BYTES letters
// and digits.
std::string freshPendingName(const std::string& name) {
  static std::atomic<uint32_t> counter{0};
  static const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (uint64_t(::getpid()) << 32) ^ (uint64_t(counter.fetch_add(1)) * 0x9E3779B97F4A7C15ull);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  std::string pending = pendingPrefix(name);
  for (size_t i = 0; i < SUFFIX_BYTES; ++i, x /= 62) pending += DIGITS[x % 62];
  return pending;
}

}  // namespace

FileReplacement::FileReplacement() : m_fp(nullptr), m_folder(-1), m_unnamed(false), m_error(0) {}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::fail(int error) {
  if (m_error == 0) m_error = error != 0 ? error : EIO;
  return false;
}

bool FileReplacement::open(const std::string& path, unsigned mode) {
  discard();
  m_error = 0;
  m_path = path;
  if (path.empty() || path.find('\0') != std::string::npos) return fail(ENOENT);

  struct stat old;
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return openInPlace(mode);

  m_name = path.substr(path.rfind('/') + 1);  // the whole path when it has no "/"
  if (m_name.empty()) return fail(EISDIR);     // names a folder
  std::string folder = folderOf(path);
  if (folder.empty()) folder = ".";
  m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_folder < 0) return fail(errno);
  removeStale();

  int fd = -1;
  if (canNameUnnamedFiles()) {
    fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 07777);
    m_unnamed = fd >= 0;
  }
  // File systems without unnamed files refuse them with one of several errors; any
  // failure is worth one try with a name.
  for (int i = 0; fd < 0 && i < NAME_TRIES; ++i) {
    m_pending = freshPendingName(m_name);
    fd = ::openat(m_folder, m_pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    m_pending.clear();
    ::close(m_folder);
    m_folder = -1;
    // A file the folder does not let us replace may still be writable itself, as it
    // always was.
    if (exists && (error == EACCES || error == EPERM)) return openInPlace(mode);
    return fail(error);
  }
  if (exists) (void)::fchmod(fd, old.st_mode & 07777);  // best effort, like the owner
  m_fp = ::fdopen(fd, "wb");
  if (!m_fp) {
    const int error = errno;
    ::close(fd);
    discard();
    return fail(error);
  }
  report(FileStage::Opened, m_path);
  return true;
}

bool FileReplacement::openInPlace(unsigned mode) {
  const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 07777);
  if (fd < 0) return fail(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  m_fp = ::fdopen(fd, "wb");
  if (!m_fp) {
    const int error = errno;
    ::close(fd);
    return fail(error);
  }
  report(FileStage::Opened, m_path);
  return true;
}

void FileReplacement::removeStale() {
  const int fd = ::dup(m_folder);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  const std::string prefix = pendingPrefix(m_name);
  while (const dirent* e = ::readdir(dir)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0 && isPendingSuffix(e->d_name + prefix.size()))
      ::unlinkat(m_folder, e->d_name, 0);
  }
  ::closedir(dir);
}

bool FileReplacement::write(const void* data, size_t size) {
  if (!m_fp) return fail(EBADF);
  if (size == 0) return true;
  if (std::fwrite(data, 1, size, m_fp) != size) return fail(errno);
  report(FileStage::Written, m_path);
  return true;
}

bool FileReplacement::linkPending() {
  char self[64];
  std::snprintf(self, sizeof(self), "/proc/self/fd/%d", ::fileno(m_fp));
  for (int i = 0; i < NAME_TRIES; ++i) {
    m_pending = freshPendingName(m_name);
    if (::linkat(AT_FDCWD, self, m_folder, m_pending.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      m_unnamed = false;
      return true;
    }
    if (errno != EEXIST) break;
  }
  m_pending.clear();
  return false;
}

bool FileReplacement::commit() {
  if (!m_fp) return fail(EBADF);
  bool ok = m_error == 0 && !std::ferror(m_fp) && std::fflush(m_fp) == 0;
  if (!ok) fail(errno);
  if (m_folder >= 0) {
    // The data must be on the disk before the rename makes it the file: otherwise a
    // power loss could leave the name with no data behind it. An unnamed file is named
    // while it is still open (closing would free it), right before the rename, so that
    // only a process killed between those two calls leaves the name.
    ok = ok && (::fsync(::fileno(m_fp)) == 0 || fail(errno));
    if (ok) report(FileStage::Synced, m_path);
    ok = ok && (!m_unnamed || linkPending() || fail(errno));
    if (ok) report(FileStage::Named, m_path);
    ok = ok && (::renameat(m_folder, m_pending.c_str(), m_folder, m_name.c_str()) == 0 || fail(errno));
    if (ok) {
      m_pending.clear();
      report(FileStage::Renamed, m_path);
      // Only whether the rename survives a power loss depends on this; the file is
      // whole either way, so a failure here is no failure to write.
      (void)::fsync(m_folder);
    }
    // Closing cannot lose what fsync has put on the disk.
    std::fclose(m_fp);
  } else if (std::fclose(m_fp) != 0) {
    ok = fail(errno);
  }
  m_fp = nullptr;
  discard();
  if (ok) report(FileStage::Done, m_path);
  return ok;
}

void FileReplacement::discard() {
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

bool replaceFile(const std::string& path, const void* data, size_t size, unsigned mode) {
  FileReplacement file;
  if (file.open(path, mode) && file.write(data, size) && file.commit()) return true;
  errno = file.error();
  return false;
}

bool replaceFile(const std::string& path, const std::string& bytes, unsigned mode) {
  return replaceFile(path, bytes.data(), bytes.size(), mode);
}

void setFileStageHook(FileStageHook hook) { s_stageHook.store(hook, std::memory_order_release); }

FileRead readFile(const std::string& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  FileRead result;
  if (path.find('\0') != std::string::npos) {
    result.error = ENOENT;
    return result;
  }
  // Not blocking: opening a pipe that no one writes to would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    result.error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    result.error = EINVAL;
  } else if (uint64_t(st.st_size) > maxBytes) {
    result.error = EFBIG;
  }
  const size_t most = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;  // one more tells a longer file
  if (result.error == 0) bytes.reserve(size_t(st.st_size));
  char buffer[65536];
  while (result.error == 0) {
    const size_t room = most - bytes.size();
    const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result.error = errno;
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
    if (bytes.size() > maxBytes) result.error = EFBIG;
  }
  ::close(fd);
  if (result.error != 0) std::string().swap(bytes);
  return result;
}

bool makeFolders(const std::string& path, std::string& error, unsigned mode) {
  if (path.empty()) {
    error = "no folder named";
    return false;
  }
  // Every prefix that ends before a "/", then the whole path.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = at == std::string::npos ? path : path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), mode & 07777) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

std::string folderOf(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - 1);
  if (end == 0 || slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
