// The debug log and the escaping of texts for the terminal.
#include <lang/Debug.h>

#include <lang/UTFConverter.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lang {

namespace {

// Off until setEnabled(true); printf reads it relaxed, so a disabled log costs one load per call.
std::atomic<bool> s_enabled{false};

// Appends the byte as \x and two lowercase hex digits, e.g. 0x1B gives \x1b.
void escape(std::string& out, unsigned char byte) {
  static const char DIGITS[] = "0123456789abcdef";
  out += "\\x";
  out += DIGITS[byte >> 4];
  out += DIGITS[byte & 15];
}

}  // namespace

void Debug::printf(const char* fmt, ...) {
  if (!s_enabled.load(std::memory_order_relaxed)) return;
  va_list args;
  va_start(args, fmt);
  // The first vsnprintf uses up args only to measure the text, so a copy is kept for the second
  // call that fills the buffer.
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  // An empty text, or a formatting error (negative size), writes nothing.
  if (size > 0) {
    std::vector<char> text(std::size_t(size) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, again);
    // Escaped before output, so control bytes other than newline and tab reach stderr only as \x
    // escapes.
    const std::string line = printable(text.data(), std::size_t(size));
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  va_end(again);
}

void Debug::setEnabled(bool on) { s_enabled.store(on); }

bool Debug::isEnabled() { return s_enabled.load(); }

std::string Debug::printable(const char* text, std::size_t length) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  const UTFConverter utf8(UTFConverter::ENCODING_UTF8);
  std::string out;
  out.reserve(length);
  for (std::size_t at = 0; at < length;) {
    const unsigned char byte = bytes[at];
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\t') {
      out += char(byte);
      ++at;
      continue;
    }
    // A whole UTF-8 character stays, unless it is one of the C1 controls (U+0080 to
    // U+009F); the other control characters are ASCII.
    int used = 0, code = 0;
    // Only bytes from 0x80 up are tried as UTF-8; a decoded code point below 0xA0 gives size 0, so
    // for C2 85 the 0xC2 is escaped and the scan goes on at the next byte.
    const bool whole = byte >= 0x80 && utf8.decode(text + at, text + length, &used, &code) != 0;
    const std::size_t size = whole && code >= 0xA0 ? std::size_t(used) : 0;
    if (size == 0) {
      escape(out, byte);
      ++at;
      continue;
    }
    // A whole printable character is copied unchanged and all of its bytes are skipped.
    out.append(text + at, size);
    at += size;
  }
  return out;
}

}  // namespace lang
