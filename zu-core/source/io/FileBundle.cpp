#include <io/DataCorruptedException.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <lang/Exception.h>

#include <climits>
#include <cstring>
#include <memory>

namespace io {

namespace {

[[noreturn]] void corrupted() {
  lang::throwError(DataCorruptedException(lang::Format("FileBundle corrupted")));
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Cuts the zero-terminated text at *pos into tokens in place, at runs of "," and line
// feeds. Returns the next token, or null at the end.
char* nextToken(char** pos) {
  char* p = *pos;
  while (*p == ',' || *p == '\n') ++p;
  if (!*p) {
    *pos = p;
    return nullptr;
  }
  char* token = p;
  while (*p && *p != ',' && *p != '\n') ++p;
  if (*p) *p++ = 0;
  *pos = p;
  return token;
}

// A non-negative decimal count: digits with optional white space around them (a
// record written with Windows line ends has a carriage return after its size).
int parseCount(const char* token) {
  const char* p = token;
  while (isSpace(*p)) ++p;
  if (*p < '0' || *p > '9') corrupted();
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) corrupted();
  }
  while (isSpace(*p)) ++p;
  if (*p) corrupted();
  return int(value);
}

char* requireToken(char** pos) {
  char* token = nextToken(pos);
  if (!token) corrupted();
  return token;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Joins the data directory with the index's tokens: the text of io::PathName(dir,
// token).m_path (one "/" between them, one leading separator of the token dropped,
// backslashes turned into "/"), built here without splitting it into parts as
// PathName does. Joins long enough to meet PathName's limits go through PathName, so
// they fail with its messages.
class Joiner {
 public:
  explicit Joiner(const lang::String& dir) : m_dir(dir), m_prefix(dir.length()), m_dirEmpty(m_prefix == 0) {
    if (m_prefix > SHORT) return;
    dir.getChars(0, m_prefix, m_buf);
    for (int i = 0; i < m_prefix; ++i)
      if (m_buf[i] == '\\') m_buf[i] = '/';
    if (m_prefix > 0 && m_buf[m_prefix - 1] != '/') m_buf[m_prefix++] = '/';
  }

  lang::String join(const char* token) {
    const size_t tokenLen = std::strlen(token);
    if (m_prefix + tokenLen > size_t(SHORT)) return PathName(m_dir, lang::String(token)).m_path;
    if (!m_dirEmpty && isSeparator(*token)) ++token;
    char* out = m_buf + m_prefix;
    for (; *token; ++token) *out++ = *token == '\\' ? '/' : *token;
    *out = 0;
    return lang::String(m_buf);
  }

 private:
  // Joins up to this long are far from PathName's limits (a directory below 250 bytes,
  // 252 for both, 500 bytes for the path and its four parts).
  enum { SHORT = 200 };

  const lang::String& m_dir;
  int m_prefix;      // bytes of m_buf before the token: the directory and its "/"
  bool m_dirEmpty;   // a token's leading separator stays only when there is no directory
  char m_buf[SHORT + 2];
};

}  // namespace

FileBundle::FileBundle() {}

FileBundle::~FileBundle() {}

void FileBundle::parseIndex(const lang::String& indexPath, const lang::String& dataDir) {
  // The whole index at once, on the heap: it can be far larger than the scratch arena.
  int n = 0;
  std::unique_ptr<char[]> text;
  {
    FileInputStream in(indexPath);
    text = readWhole(&in, &n);
  }
  // A zero byte would end the text early and hide the records after it.
  if (std::memchr(text.get(), 0, size_t(n))) corrupted();

  char* pos = text.get();
  char* token = requireToken(&pos);
  Joiner joiner(dataDir);
  while (token) {
    const lang::String bundle = joiner.join(token);
    const lang::String member = joiner.join(requireToken(&pos));
    const int offset = parseCount(requireToken(&pos));
    const int size = parseCount(requireToken(&pos));
    token = nextToken(&pos);
    addFile(member, bundle, offset, size);
  }
}

void FileBundle::addFile(const lang::String& name, const lang::String& bundle, int offset, int size) {
  m_files[name] = FileDescriptor(bundle, offset, size);
}

bool FileBundle::containsFile(const lang::String& name) const { return m_files.containsKey(name); }

const FileDescriptor& FileBundle::find(const lang::String& name) const {
  if (!m_files.containsKey(name)) lang::throwError(lang::Exception(lang::Format("File not found in bundle")));
  return m_files.get(name);
}

const lang::String& FileBundle::getBundle(const lang::String& name) const { return find(name).m_bundle; }

int FileBundle::getOffset(const lang::String& name) const { return find(name).m_offset; }

int FileBundle::getSize(const lang::String& name) const { return find(name).m_size; }

}  // namespace io
