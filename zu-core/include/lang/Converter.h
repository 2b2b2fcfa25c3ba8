#ifndef LANG_CONVERTER_H
#define LANG_CONVERTER_H

#include <lang/Object.h>

namespace lang {

/// Decodes code points from, and encodes them into, one text encoding.
///
/// Converters hold no state beyond their encoding; they are made on the stack by the
/// code that converts.
class Converter : public Object {
 public:
  ~Converter() override {}

  /// Decodes one code point from the bytes [begin, end). On success stores it in
  /// *code and the bytes it took in *used and returns nonzero. On failure returns 0
  /// and stores in *used how far the caller should skip.
  virtual int decode(const void* begin, const void* end, int* used, int* code) const = 0;

  /// Encodes one code point into [begin, end). On success stores the byte count in
  /// *written and returns nonzero; when the code point is not representable or does
  /// not fit, stores 0 in *written and returns 0.
  virtual int encode(void* begin, void* end, int* written, int code) const = 0;
};

}  // namespace lang

#endif
