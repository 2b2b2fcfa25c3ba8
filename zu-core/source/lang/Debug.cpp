// The debug log and the escaping of texts for the terminal.
#include <lang/Debug.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lang {

namespace {

std::atomic<bool> s_enabled{false};

// The length of the well-formed UTF-8 character at text[at] (2 to 4 bytes; no overlong
// forms, surrogates or values past U+10FFFF), or 0 when there is none.
std::size_t utf8Length(const unsigned char* text, std::size_t at, std::size_t length) {
  const unsigned char lead = text[at];
  std::size_t size;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (length - at < size) return 0;
  if (text[at + 1] < low || text[at + 1] > high) return 0;
  for (std::size_t i = 2; i < size; ++i)
    if ((text[at + i] & 0xC0) != 0x80) return 0;
  return size;
}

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
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (size > 0) {
    std::vector<char> text(std::size_t(size) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, again);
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
  std::string out;
  out.reserve(length);
  for (std::size_t at = 0; at < length;) {
    const unsigned char byte = bytes[at];
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\t') {
      out += char(byte);
      ++at;
      continue;
    }
    const std::size_t size = byte >= 0x80 ? utf8Length(bytes, at, length) : 0;
    // U+0080 to U+009F are the C1 controls: C2 80 to C2 9F.
    if (size == 0 || (byte == 0xC2 && bytes[at + 1] < 0xA0)) {
      escape(out, byte);
      ++at;
      continue;
    }
    out.append(text + at, size);
    at += size;
  }
  return out;
}

}  // namespace lang
