// Big-endian fields of the toolkit's binary files (sprite sheets, bitmap fonts,
// localisation files), written with the range checks the reader's field widths ask
// for. Private to the tools' sources.
#ifndef TOOLS_BIGENDIANWRITER_H
#define TOOLS_BIGENDIANWRITER_H

#include <tools/ToolError.h>

#include <cstdint>
#include <string>

namespace tools {

class BigEndianWriter {
 public:
  /// `file` names the file being written, for the errors.
  explicit BigEndianWriter(const std::string& file) : m_file(file) {}

  void u8(int v) { m_bytes.push_back(char(v & 0xff)); }
  /// A signed 16-bit field; throws ToolError "<file>: <what> <v> does not fit 16 bits".
  void s16(long long v, const char* what) {
    if (v < -32768 || v > 32767) throw ToolError(m_file + ": " + what + " " + std::to_string(v) + " does not fit 16 bits");
    u8(int(v >> 8));
    u8(int(v));
  }
  /// An unsigned 16-bit field (a UTF-16 code unit).
  void u16(unsigned v) {
    u8(int(v >> 8));
    u8(int(v));
  }
  void s32(std::int32_t v) {
    const std::uint32_t u = std::uint32_t(v);
    u8(int(u >> 24));
    u8(int(u >> 16));
    u8(int(u >> 8));
    u8(int(u));
  }
  /// A string as io::DataInputStream::readUTF reads it: a signed 16-bit byte length and
  /// the UTF-8 bytes. Throws ToolError for more than 32767 bytes.
  void utf(const std::string& text, const char* what) {
    if (text.size() > 32767)
      throw ToolError(m_file + ": " + what + " of " + std::to_string(text.size()) + " bytes is longer than 32767");
    s16(static_cast<long long>(text.size()), what);
    m_bytes += text;
  }
  void raw(const std::string& bytes) { m_bytes += bytes; }

  const std::string& bytes() const { return m_bytes; }
  std::size_t size() const { return m_bytes.size(); }

 private:
  std::string m_file;
  std::string m_bytes;
};

}  // namespace tools

#endif
