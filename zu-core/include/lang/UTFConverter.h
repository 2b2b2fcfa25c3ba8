#ifndef LANG_UTFCONVERTER_H
#define LANG_UTFCONVERTER_H

#include <lang/Converter.h>

namespace lang {

/// Converter for ASCII, UTF-8, UTF-16 and UTF-32.
///
/// UTF-8 holds only Unicode scalar values other than U+0000: the NUL byte, overlong
/// forms, sequences with a bad continuation byte, surrogate code points and values
/// above U+10FFFF fail to decode, and those code points fail to encode, so decoded
/// text never holds a NUL byte. UTF-16 decodes a surrogate pair only when a high unit
/// is followed by a low unit; a lone surrogate fails, and surrogate code points and
/// values above U+10FFFF fail to encode. ASCII decodes every byte 0-255 and encodes
/// 0-127. UTF-32 passes 32-bit values through unchanged. Code points are compared
/// unsigned.
class UTFConverter : public Converter {
 public:
  enum EncodingType {
    ENCODING_ASCII = 1,
    ENCODING_UTF8 = 2,
    ENCODING_UTF16 = 3,  // machine order; stored as ENCODING_UTF16LE
    ENCODING_UTF16BE = 4,
    ENCODING_UTF16LE = 5,
    ENCODING_UTF32 = 6,  // machine order; stored as ENCODING_UTF32LE
    ENCODING_UTF32BE = 7,
    ENCODING_UTF32LE = 8,
  };

  explicit UTFConverter(EncodingType enc);
  ~UTFConverter() override {}

  /// On failure *used is the number of bytes to skip: UTF-8 1 (0 when nothing is
  /// available), UTF-16 2 (0 with fewer than 2 bytes), ASCII and UTF-32 0. Any other
  /// encoding value decodes nothing and leaves *used untouched.
  int decode(const void* begin, const void* end, int* used, int* code) const override;
  int encode(void* begin, void* end, int* written, int code) const override;

  /// The encoding in use (machine-order types are stored as little-endian).
  EncodingType encoding() const { return m_enc; }

 private:
  EncodingType m_enc;
};

}  // namespace lang

#endif
