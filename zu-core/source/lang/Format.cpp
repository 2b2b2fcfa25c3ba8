/*
 * Expands a template in which {k} or {k,pattern} inserts argument k and a backslash makes the next
 * character literal. format(buf, size) always counts the whole expansion but stores only what
 * fits, so format() can retry with a heap buffer sized from that count when its 512-byte local
 * buffer is too small. A malformed placeholder throws FormatException.
 */
#include <lang/Format.h>

#include <lang/FormatException.h>
#include <lang/TempBuffer.h>

#include <cstdint>
#include <memory>

namespace lang {

namespace {

// what is itself a template: {0} is the format text, {1} the position just after the '{'.
[[noreturn]] void malformed(const char* what, const String& fmt, int pos) {
  lang::throwError(FormatException(Format(what, fmt, pos)));
}

}  // namespace

Format::Format() : m_argc(0) {}

Format::Format(const String& fmt) : m_fmt(fmt), m_argc(0) {}

Format::Format(const String& fmt, const Formattable& arg0) : m_fmt(fmt), m_argc(1) {
  m_args[0] = arg0;
}

Format::Format(const String& fmt, const Formattable& arg0, const Formattable& arg1)
    : m_fmt(fmt), m_argc(2) {
  m_args[0] = arg0;
  m_args[1] = arg1;
}

Format::Format(const String& fmt, const Formattable& arg0, const Formattable& arg1,
               const Formattable& arg2)
    : m_fmt(fmt), m_argc(3) {
  m_args[0] = arg0;
  m_args[1] = arg1;
  m_args[2] = arg2;
}

Format::Format(const String& fmt, const Formattable& arg0, const Formattable& arg1,
               const Formattable& arg2, const Formattable& arg3)
    : m_fmt(fmt), m_argc(4) {
  m_args[0] = arg0;
  m_args[1] = arg1;
  m_args[2] = arg2;
  m_args[3] = arg3;
}

Format::~Format() {}

int Format::format(char* buf, int size) const {
  // The template's address inside the pool stays valid: nothing below allocates from
  // the pool until an error is raised, and by then the text is no longer read.
  const char* t = m_fmt.data();
  const int n = m_fmt.length();
  int len = 0;  // length of the expansion so far, whether stored or not
  // Set after a backslash, so the next character, even '{', is copied as text.
  bool escaped = false;

  for (int i = 0; i < n;) {
    const char c = t[i];
    // A '{' that is the last character is copied as text.
    if (c != '{' || escaped || i == n - 1) {
      if (c == '\\' && !escaped) {
        escaped = true;
      } else {
        // Characters past the buffer are counted but not stored, keeping the last byte for the
        // terminator; size 4 holds three characters.
        if (len < size - 1) buf[len] = c;
        ++len;
        escaped = false;
      }
      ++i;
      continue;
    }

    int close = i + 1;
    while (close < n && t[close] != '}') ++close;
    if (close == n) malformed("Failed to format \"{0}\", '}' not found after {1}", m_fmt, i + 1);
    if (close == i + 1) malformed("Failed to format \"{0}\", argument index not found at {1}", m_fmt, i + 1);
    // Only one digit is the index; what follows it up to '}' is the pattern, with a leading comma
    // skipped.
    const char d = t[i + 1];
    if (d < '0' || d > '9') malformed("Failed to format \"{0}\", digit expected at {1}", m_fmt, i + 1);
    const int k = d - '0';
    if (k >= m_argc) malformed("Failed to format \"{0}\", invalid argument index at {1}", m_fmt, i + 1);

    const int patternPos = t[i + 2] == ',' ? i + 3 : i + 2;
    // Once the buffer is full, room is 0 and the argument gets a null buffer, so it only reports
    // its length.
    const int room = size - len > 0 ? size - len : 0;
    len += m_args[k].format(room > 0 ? buf + len : nullptr, room, m_fmt, patternPos);
    i = close + 1;
  }

  // Terminates after the text, or in the last byte of a buffer that was too small.
  if (size > 0) buf[len < size - 1 ? len : size - 1] = 0;
  // The result includes the terminator: the buffer size needed to hold the whole expansion.
  return len + 1;
}

String Format::format() const {
  char local[512];
  const int n = format(local, sizeof(local));
  if (n < int(sizeof(local))) return String(local);

  const std::unique_ptr<char[]> big = newScratchBuffer<char>(std::int64_t(n) + 2);
  format(big.get(), n + 2);
  return String(big.get());
}

}  // namespace lang
