// UTF-8 decoding for the data tools.
#include <tools/ToolError.h>
#include <tools/Utf8.h>

namespace tools {

// Decodes UTF-8 into code points. It refuses stray continuation bytes, sequences cut short,
// overlong forms, surrogates and values above 0x10FFFF, and the message gives the byte offset. For
// example, C3 A9 gives 0xE9.
std::vector<unsigned> decodeUtf8(const std::string& text, const std::string& what) {
  std::vector<unsigned> codes;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = s[i];
    int extra = 0;
    unsigned code = 0, least = 0;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07, least = 0x10000;
    } else {
      throw ToolError(what + ": not UTF-8 (byte " + std::to_string(i) + ")");
    }
    // The last continuation byte must lie before n, so a lead byte at the end of the text fails
    // here.
    if (extra && i + size_t(extra) >= n) throw ToolError(what + ": not UTF-8 (cut at the end)");
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + size_t(k)] & 0xC0) != 0x80) throw ToolError(what + ": not UTF-8 (byte " + std::to_string(i + size_t(k)) + ")");
      code = code << 6 | (s[i + size_t(k)] & 0x3F);
    }
    // least catches overlong forms: C0 80 decodes to 0, which is below 0x80, and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw ToolError(what + ": not UTF-8 (byte " + std::to_string(i) + ")");
    codes.push_back(code);
    i += size_t(extra) + 1;
  }
  return codes;
}

}  // namespace tools
