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

// Cuts the zero-terminated index text into tokens in place, at runs of "," and line
// feeds, and counts the lines on the way.
class Tokens {
 public:
  explicit Tokens(char* text) : m_pos(text) {}

  // The next token, or null at the end.
  char* next() {
    while (*m_pos == ',' || *m_pos == '\n')
      if (*m_pos++ == '\n') ++m_line;
    if (!*m_pos) return nullptr;
    char* token = m_pos;
    m_tokenLine = m_line;
    while (*m_pos && *m_pos != ',' && *m_pos != '\n') ++m_pos;
    if (*m_pos) {
      if (*m_pos == '\n') ++m_line;
      *m_pos++ = 0;
    }
    return token;
  }

  // The next token; the index is corrupted without one.
  char* require() {
    char* token = next();
    if (!token) corrupted();
    return token;
  }

  // The line, from 1, on which the last token stands.
  int tokenLine() const { return m_tokenLine; }

 private:
  char* m_pos;
  int m_line = 1;
  int m_tokenLine = 0;
};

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

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Whether the joined path of token stays inside the data folder: the token is still
// rooted once the join has dropped its one leading separator (any separator when there
// is no data folder to drop it for), or a part of it is "..".
bool leavesDataFolder(const char* token, bool dirEmpty) {
  if (!dirEmpty && isSeparator(*token)) ++token;
  if (isSeparator(*token)) return true;
  for (const char* part = token;;) {
    const char* end = part;
    while (*end && !isSeparator(*end)) ++end;
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return true;
    if (!*end) return false;
    part = end + 1;
  }
}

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

  Tokens tokens(text.get());
  char* token = tokens.require();
  Joiner joiner(dataDir);
  // A listed name must not lead a file input stream to a file outside the data folder.
  const auto inside = [&](const char* name, const char* what) {
    if (leavesDataFolder(name, dataDir.length() == 0))
      lang::throwError(DataCorruptedException(
          lang::Format("Bundle index {0}, line {1,d}: the {2} \"{3}\" lies outside the data folder (an absolute "
                       "path, or one with a \"..\" part)",
                       indexPath, tokens.tokenLine(), what, name)));
    return name;
  };
  while (token) {
    const lang::String bundle = joiner.join(inside(token, "bundle file"));
    const lang::String member = joiner.join(inside(tokens.require(), "member"));
    const int offset = parseCount(tokens.require());
    const int size = parseCount(tokens.require());
    token = tokens.next();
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
