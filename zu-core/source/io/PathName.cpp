/*
 * Parses a path into drive, folder, base name and suffix, each kept as its own NUL-terminated
 * string in one fixed buffer, m_buf. The constructors all end in parse, which fills that buffer
 * through allocate; m_alloc counts the bytes used so far, and allocate throws once they would pass
 * BUFFER_SIZE. Copying moves only the used bytes and re-bases every part pointer onto the new
 * buffer. parent and filename are built from the parts that parse stored.
 */
#include <io/IOException.h>
#include <io/PathName.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace io {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

PathName::PathName() { parse("", nullptr); }

// Paths of 250 characters or more are refused here, before anything is copied into the stack
// buffer.
PathName::PathName(const lang::String& path) {
  enum { SCRATCH = 250 };
  if (path.length() >= SCRATCH)
    lang::throwError(IOException(lang::Format("Too long path name: \"{0}\"", path)));
  char buf[SCRATCH];
  path.get(buf, SCRATCH);
  parse(buf, nullptr);
}

// Example: a 200-character folder leaves 254 - 1 - 200 = 53 bytes, so the name may have up to 52
// characters plus its terminator.
PathName::PathName(const lang::String& dir, const lang::String& name) {
  // The directory takes the first 250 bytes of the scratch buffer, the name what is
  // left after the directory's terminator.
  enum { SCRATCH = 254, DIR_MAX = 250 };
  const int dirLen = dir.length();
  const int nameLen = name.length();
  if (dirLen >= DIR_MAX || nameLen + 1 > SCRATCH - 1 - dirLen)
    lang::throwError(IOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", dir, name)));
  char buf[SCRATCH];
  dir.get(buf, dirLen + 1);
  name.get(buf + dirLen + 1, nameLen + 1);
  parse(buf, buf + dirLen + 1);
}

// Either pointer may be null: parse reads a null folder as empty and a null name as no name.
PathName::PathName(const char* dir, const char* name) { parse(dir, name); }

PathName::PathName(const PathName& other) { pointAt(other); }

PathName& PathName::operator=(const PathName& other) {
  // Self-assignment is skipped because pointAt would memcpy the buffer onto itself.
  if (&other != this) pointAt(other);
  return *this;
}

// The part pointers point into the other object's buffer, so each is moved by the same offset into
// this one.
void PathName::pointAt(const PathName& other) {
  m_alloc = other.m_alloc;
  std::memcpy(m_buf, other.m_buf, size_t(m_alloc));
  m_path = m_buf + (other.m_path - other.m_buf);
  m_drv = m_buf + (other.m_drv - other.m_buf);
  m_dir = m_buf + (other.m_dir - other.m_buf);
  m_basename = m_buf + (other.m_basename - other.m_buf);
  m_suffix = m_buf + (other.m_suffix - other.m_buf);
}

// The sum is taken in 64 bits so that a large n cannot wrap around the limit test; the bytes are
// zeroed, so a part copied in with fewer bytes than n is already terminated.
char* PathName::allocate(int n) {
  const std::int64_t total = std::int64_t(m_alloc) + n;
  if (n < 0 || total > BUFFER_SIZE)
    lang::throwError(IOException(lang::Format(
        "Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".", double(total), m_path)));
  char* p = m_buf + m_alloc;
  std::memset(p, 0, size_t(n));
  m_alloc = int(total);
  return p;
}

void PathName::parse(const char* dir, const char* name) {
  if (!dir) dir = "";
  // The arguments may be parts of this very object, which the parse overwrites. Such a
  // part is NUL-terminated within the buffer, so it fits a copy of the buffer's size.
  char ownDir[BUFFER_SIZE], ownName[BUFFER_SIZE];
  const auto inBuffer = [this](const char* s) { return s && s >= m_buf && s < m_buf + BUFFER_SIZE; };
  if (inBuffer(dir)) dir = std::strcpy(ownDir, dir);
  if (inBuffer(name)) name = std::strcpy(ownName, name);

  // With a folder, a leading separator on the name is dropped so that the join below does not
  // double it.
  if (*dir && name && isSeparator(*name)) ++name;

  // The one zeroed byte is the empty string that every part missing from the path keeps pointing
  // at.
  m_alloc = 0;
  m_path = allocate(1);
  m_drv = m_dir = m_basename = m_suffix = m_path;

  // allocate reports any length beyond the buffer; only lengths beyond int are clamped.
  const auto clamp = [](size_t n) { return n > size_t(INT_MAX - BUFFER_SIZE) ? INT_MAX - BUFFER_SIZE : int(n); };
  const size_t dirLen = std::strlen(dir);
  char* path;
  if (name) {
    const size_t nameLen = std::strlen(name);
    // Two bytes beyond the text: one for a possible '/', one for the terminator. Example: "a" and
    // "b.txt" become "a/b.txt".
    path = allocate(clamp(dirLen + nameLen + 2));
    std::memcpy(path, dir, dirLen);
    size_t at = dirLen;
    if (dirLen > 0 && !isSeparator(dir[dirLen - 1])) path[at++] = '/';
    std::memcpy(path + at, name, nameLen);
  } else {
    path = allocate(clamp(dirLen + 2));
    std::memcpy(path, dir, dirLen);
  }
  m_path = path;
  // After this only '/' separates folders, so the searches below look for no other separator.
  for (char* p = m_path; *p; ++p)
    if (*p == '\\') *p = '/';

  const char* rest = m_path;
  // The drive runs up to the first colon and keeps it. Example: "c:/x/y.tar.gz" gives drive "c:",
  // folder "/x/", base "y.tar" and suffix ".gz".
  if (const char* colon = std::strchr(rest, ':')) {
    const int n = int(colon - rest) + 1;
    m_drv = allocate(n + 1);
    std::memcpy(m_drv, rest, size_t(n));
    rest = colon + 1;
  }
  if (const char* slash = std::strrchr(rest, '/')) {
    const int n = int(slash - rest) + 1;
    m_dir = allocate(n + 1);
    std::memcpy(m_dir, rest, size_t(n));
    rest = slash + 1;
  }
  // Only the last dot starts the suffix, so ".profile" gives an empty base name and the suffix
  // ".profile".
  if (const char* dot = std::strrchr(rest, '.')) {
    const int n = int(dot - rest);
    m_basename = allocate(n + 1);
    std::memcpy(m_basename, rest, size_t(n));
    const int s = int(std::strlen(dot));
    m_suffix = allocate(s + 1);
    std::memcpy(m_suffix, dot, size_t(s));
  } else if (*rest) {
    const int n = int(std::strlen(rest));
    m_basename = allocate(n + 1);
    std::memcpy(m_basename, rest, size_t(n));
  }
}

// One trailing '/' is dropped before cutting at the last one: "a/b/" gives "a", and a path with no
// '/' gives an empty path.
PathName PathName::parent() const {
  // m_path always fits the buffer, so it fits a scratch copy of the buffer's size.
  char buf[BUFFER_SIZE];
  std::strcpy(buf, m_path);
  size_t len = std::strlen(buf);
  if (len > 0 && buf[len - 1] == '/') buf[--len] = 0;
  if (char* slash = std::strrchr(buf, '/'))
    *slash = 0;
  else
    buf[0] = 0;
  return PathName(buf, nullptr);
}

// The folder and drive are left out.
lang::String PathName::filename() const { return lang::String(m_basename) + m_suffix; }

}  // namespace io
