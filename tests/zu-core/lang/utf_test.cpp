// UTF conversion, and strings made from and turned into UTF-16 and UTF-32.
#include <lang/String.h>
#include <lang/UTFConverter.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>
#include "support/Messages.h"

namespace {

using lang::String;
using lang::UTFConverter;
using Bytes = std::vector<unsigned char>;

using zutest::text;

// Results of one decode call. The helper below presets used and code to -99, so a case whose
// expected used is 0 proves the converter wrote 0 rather than leaving the field alone.
struct Decoded {
  int ok, used, code;
};

// The converter is built for each call and given the half-open byte range [begin, end). It returns
// its success flag and writes the consumed byte count and the code point through the two pointers.
Decoded decode(UTFConverter::EncodingType enc, const Bytes& bytes) {
  Decoded d{0, -99, -99};
  d.ok = UTFConverter(enc).decode(bytes.data(), bytes.data() + bytes.size(), &d.used, &d.code);
  return d;
}

// Each row gives input bytes, expected success, bytes consumed and code point. For example, C3 A9
// decodes as (0xC3 & 0x1F) << 6 | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9 and consumes 2. The failure
// rows expect one byte consumed, or none for empty input, and they include U+0000, every overlong
// form, the surrogates and values above U+10FFFF.
TEST(UTFConverter, Utf8DecodesScalarValuesOnly) {
  struct Case {
    Bytes bytes;
    int ok, used, code;
  } cases[] = {
      {{0x41}, 1, 1, 0x41},
      {{0xC3, 0xA9}, 1, 2, 0xE9},
      {{0xE2, 0x82, 0xAC, 0x41}, 1, 3, 0x20AC},
      {{0xF0, 0x9F, 0x98, 0x80}, 1, 4, 0x1F600},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 1, 4, 0x10FFFF},
      {{0xEF, 0xBF, 0xBF}, 1, 3, 0xFFFF},
      // Failures skip one byte (none when nothing is available).
      {{}, 0, 0, -99},
      {{0x00}, 0, 1, -99},                    // U+0000
      {{0xC0, 0x80}, 0, 1, -99},              // overlong U+0000
      {{0xC1, 0xBF}, 0, 1, -99},              // overlong U+007F
      {{0xE0, 0x80, 0x80}, 0, 1, -99},        // overlong
      {{0xE0, 0x9F, 0xBF}, 0, 1, -99},        // overlong U+07FF
      {{0xF0, 0x8F, 0xBF, 0xBF}, 0, 1, -99},  // overlong U+FFFF
      {{0xED, 0xA0, 0x80}, 0, 1, -99},        // U+D800
      {{0xED, 0xBF, 0xBF}, 0, 1, -99},        // U+DFFF
      {{0xF4, 0x90, 0x80, 0x80}, 0, 1, -99},  // U+110000
      {{0xF7, 0xBF, 0xBF, 0xBF}, 0, 1, -99},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0, 1, -99},
      {{0x80}, 0, 1, -99},                    // continuation without a lead
      {{0xE4, 0x41, 0x42}, 0, 1, -99},        // bad continuation byte
      {{0xE4, 0xB8}, 0, 1, -99},              // truncated
  };
  for (const Case& c : cases) {
    const Decoded d = decode(UTFConverter::ENCODING_UTF8, c.bytes);
    // Success is compared as a boolean, because decode only has to return nonzero to succeed.
    EXPECT_EQ(d.ok != 0, c.ok != 0) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(d.used, c.used) << ::testing::PrintToString(c.bytes);
    // The code column of a failure row is a placeholder and is never compared.
    if (c.ok) {
      EXPECT_EQ(d.code, c.code) << ::testing::PrintToString(c.bytes);
    }
  }
}

// A surrogate pair combines as 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00). For D83D DE00
// that is 0x10000 + 0xF400 + 0x200 = 0x1F600. A bad pair consumes one 2-byte unit, while an odd
// trailing byte or a short UTF-32 unit consumes nothing. ASCII decoding accepts 0xE9 unchanged.
TEST(UTFConverter, Utf16PairsOnlyMatchingSurrogates) {
  struct Case {
    UTFConverter::EncodingType enc;
    Bytes bytes;
    int ok, used, code;
  } cases[] = {
      {UTFConverter::ENCODING_UTF16LE, {0x41, 0x00}, 1, 2, 0x41},
      {UTFConverter::ENCODING_UTF16BE, {0x00, 0x41}, 1, 2, 0x41},
      {UTFConverter::ENCODING_UTF16LE, {0x3D, 0xD8, 0x00, 0xDE}, 1, 4, 0x1F600},
      {UTFConverter::ENCODING_UTF16BE, {0xD8, 0x3D, 0xDE, 0x00}, 1, 4, 0x1F600},
      {UTFConverter::ENCODING_UTF16LE, {0x41}, 0, 0, 0},
      {UTFConverter::ENCODING_UTF16LE, {0x3D, 0xD8}, 0, 2, 0},              // pair cut short
      {UTFConverter::ENCODING_UTF16LE, {0x3D, 0xD8, 0x41, 0x00}, 0, 2, 0},  // high then 'A'
      {UTFConverter::ENCODING_UTF16LE, {0x00, 0xDE, 0x41, 0x00}, 0, 2, 0},  // lone low
      {UTFConverter::ENCODING_UTF32LE, {0x00, 0xF6, 0x01, 0x00}, 1, 4, 0x1F600},
      {UTFConverter::ENCODING_UTF32BE, {0x00, 0x01, 0xF6, 0x00}, 1, 4, 0x1F600},
      {UTFConverter::ENCODING_UTF32LE, {0x00, 0xF6, 0x01}, 0, 0, 0},
      {UTFConverter::ENCODING_ASCII, {0xE9}, 1, 1, 0xE9},
      {UTFConverter::ENCODING_ASCII, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.enc, c.bytes);
    EXPECT_EQ(d.ok != 0, c.ok != 0) << c.enc << " " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(d.used, c.used) << c.enc << " " << ::testing::PrintToString(c.bytes);
    if (c.ok) {
      EXPECT_EQ(d.code, c.code);
    }
  }
  // UTF-32 values pass through unchecked; they are read as unsigned 32-bit values.
  EXPECT_EQ(unsigned(decode(UTFConverter::ENCODING_UTF32BE, {0xFF, 0xFF, 0xFF, 0xFF}).code), 0xFFFFFFFFu);
}

// The machine-order encodings ENCODING_UTF16 and ENCODING_UTF32 report their little-endian forms,
// while an explicit big-endian type is kept as given.
TEST(UTFConverter, MachineOrderTypesAreStoredAsLittleEndian) {
  EXPECT_EQ(UTFConverter(UTFConverter::ENCODING_UTF16).encoding(), UTFConverter::ENCODING_UTF16LE);
  EXPECT_EQ(UTFConverter(UTFConverter::ENCODING_UTF32).encoding(), UTFConverter::ENCODING_UTF32LE);
  EXPECT_EQ(UTFConverter(UTFConverter::ENCODING_UTF16BE).encoding(), UTFConverter::ENCODING_UTF16BE);

  // An unknown type converts nothing and leaves *used alone.
  const UTFConverter none(static_cast<UTFConverter::EncodingType>(9));
  const unsigned char byte = 'a';
  unsigned char out[8];
  // Presetting used and written to -7 makes an untouched output detectable.
  int used = -7, code = 0, written = -7;
  EXPECT_EQ(none.decode(&byte, &byte + 1, &used, &code), 0);
  EXPECT_EQ(used, -7);
  EXPECT_EQ(none.encode(out, out + 8, &written, 'a'), 0);
}

// Each of the five encodings must encode every code point, report the expected size, decode it
// back exactly, and refuse it when the buffer is one byte short.
TEST(UTFConverter, EveryEncodingRoundTripsScalarValues) {
  const UTFConverter::EncodingType encodings[] = {
      UTFConverter::ENCODING_UTF8,    UTFConverter::ENCODING_UTF16BE, UTFConverter::ENCODING_UTF16LE,
      UTFConverter::ENCODING_UTF32BE, UTFConverter::ENCODING_UTF32LE};
  // The code points sit on both sides of each length boundary: 0x7F/0x80 and 0x7FF/0x800 for
  // UTF-8, 0xFFFF/0x10000 where UTF-8 goes to four bytes and UTF-16 to a pair, 0xD7FF/0xE000
  // around the surrogate gap, and the maximum 0x10FFFF.
  const int codes[] = {0x01, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  // Row i holds the sizes for codes[i], and the columns follow the order of encodings. For
  // example, 0x10000 takes four bytes in every encoding, since UTF-16 needs a surrogate pair.
  const int sizes[][5] = {{1, 2, 2, 4, 4}, {1, 2, 2, 4, 4}, {2, 2, 2, 4, 4},  {2, 2, 2, 4, 4},
                          {3, 2, 2, 4, 4}, {3, 2, 2, 4, 4}, {3, 2, 2, 4, 4},  {3, 2, 2, 4, 4},
                          {3, 2, 2, 4, 4}, {4, 4, 4, 4, 4}, {4, 4, 4, 4, 4}, {4, 4, 4, 4, 4}};
  for (int e = 0; e < 5; ++e) {
    const UTFConverter conv(encodings[e]);
    for (int i = 0; i < 12; ++i) {
      unsigned char buf[8];
      int written = 0;
      ASSERT_TRUE(conv.encode(buf, buf + sizeof(buf), &written, codes[i])) << encodings[e] << " " << codes[i];
      EXPECT_EQ(written, sizes[i][e]) << encodings[e] << " " << codes[i];
      int used = 0, code = 0;
      // Only the written bytes are offered, so used must equal written.
      ASSERT_TRUE(conv.decode(buf, buf + written, &used, &code));
      EXPECT_EQ(used, written);
      EXPECT_EQ(code, codes[i]);
      // One byte less of room is not enough.
      EXPECT_FALSE(conv.encode(buf, buf + written - 1, &written, codes[i]));
      EXPECT_EQ(written, 0);
    }
  }
}

// Each row names a value its encoding cannot hold: ASCII above 0x7F or negative, UTF-8 zero,
// surrogates, out-of-range or negative values, and UTF-16 a lone low surrogate, 0x110000 or a
// negative value. written starts at -1 so the test can see encode clear it.
TEST(UTFConverter, EncodingRefusesWhatTheTargetCannotHold) {
  struct Case {
    UTFConverter::EncodingType enc;
    int code;
  } cases[] = {
      {UTFConverter::ENCODING_ASCII, 0x80},    {UTFConverter::ENCODING_ASCII, -1},
      {UTFConverter::ENCODING_UTF8, 0},        {UTFConverter::ENCODING_UTF8, 0xD800},
      {UTFConverter::ENCODING_UTF8, 0xDFFF},   {UTFConverter::ENCODING_UTF8, 0x110000},
      {UTFConverter::ENCODING_UTF8, -1},       {UTFConverter::ENCODING_UTF16LE, 0xDC00},
      {UTFConverter::ENCODING_UTF16LE, 0x110000}, {UTFConverter::ENCODING_UTF16BE, -1},
  };
  for (const Case& c : cases) {
    unsigned char buf[8];
    int written = -1;
    EXPECT_FALSE(UTFConverter(c.enc).encode(buf, buf + sizeof(buf), &written, c.code)) << c.enc << " " << c.code;
    EXPECT_EQ(written, 0);
  }
  unsigned char buf[4];
  int written = 0;
  // UTF-32 encoding does no range check, so -1 is written as four 0xFF bytes.
  EXPECT_TRUE(UTFConverter(UTFConverter::ENCODING_UTF32LE).encode(buf, buf + 4, &written, -1));
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

String fromBytes(UTFConverter::EncodingType enc, const Bytes& bytes) {
  return String(bytes.data(), int(bytes.size()), UTFConverter(enc));
}

// The decoded string is read back as UTF-8. A failed UTF-8 sequence is dropped one byte at a time:
// in 41 E4 42 43, E4 lacks its continuations and is skipped, then B and C decode, giving "ABC".
// NUL is dropped too. A UTF-32 surrogate or 0x110000 is removed here even though the raw UTF-32
// decode passes such values through.
TEST(String, DecodingDropsWhatDoesNotFormText) {
  struct Case {
    UTFConverter::EncodingType enc;
    Bytes bytes;
    std::string utf8;
  } cases[] = {
      {UTFConverter::ENCODING_UTF8, {0x41, 0xFF, 0x42}, "AB"},
      {UTFConverter::ENCODING_UTF8, {0x41, 0x00, 0x42, 0xC0, 0x80}, "AB"},
      {UTFConverter::ENCODING_UTF8, {0x41, 0xE4, 0x42, 0x43}, "ABC"},
      {UTFConverter::ENCODING_UTF8, {0xED, 0xA0, 0x80}, ""},
      {UTFConverter::ENCODING_ASCII, {0x41, 0x00, 0xE9}, "A\xC3\xA9"},
      {UTFConverter::ENCODING_UTF16LE, {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, "AB"},
      // A failed unit is skipped whole: stepping one byte would read the rest out of step.
      {UTFConverter::ENCODING_UTF16LE, {0x3D, 0xD8, 0x41, 0x00}, "A"},
      {UTFConverter::ENCODING_UTF16BE, {0xDC, 0x00, 0x00, 0x42}, "B"},
      {UTFConverter::ENCODING_UTF16BE, {0x00, 0xE9, 0x00}, "\xC3\xA9"},
      {UTFConverter::ENCODING_UTF32LE, {0x00, 0xD8, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00}, "C"},
      {UTFConverter::ENCODING_UTF32LE, {0x00, 0x00, 0x11, 0x00}, ""},
  };
  for (const Case& c : cases) {
    const String s = fromBytes(c.enc, c.bytes);
    EXPECT_EQ(text(s), c.utf8) << c.enc << " " << ::testing::PrintToString(c.bytes);
    // A string has data exactly when its decoded text is non-empty.
    EXPECT_EQ(s.hasData(), !c.utf8.empty());
  }
  // Allocation reports -1 for a zero length and for a null source.
  EXPECT_EQ(lang::allocateString("abc", 0, UTFConverter(UTFConverter::ENCODING_UTF8)), -1);
  EXPECT_EQ(lang::allocateString(nullptr, 3, UTFConverter(UTFConverter::ENCODING_UTF8)), -1);
}

TEST(String, Utf16InAndOut) {
  const short smiley[] = {short(0xD83D), short(0xDE00), 0};
  // fromUTF16 reads shorts up to the zero terminator. The pair D83D DE00 becomes the four UTF-8
  // bytes of U+1F600.
  const String s = String::fromUTF16(smiley);
  EXPECT_EQ(Bytes(s.data(), s.data() + s.length()), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
  const short empty[] = {0};
  EXPECT_FALSE(String::fromUTF16(empty).hasData());

  short buf[8];
  // Filling with 0x2A shows which elements getUTF16 leaves untouched.
  for (short& u : buf) u = 0x2A;
  // The capacity of 4 includes the terminator, so three units are stored and counted, and buf[4]
  // keeps its 0x2A.
  EXPECT_EQ(String("hello").getUTF16(buf, 4), 3);
  EXPECT_EQ(std::vector<short>(buf, buf + 5), (std::vector<short>{'h', 'e', 'l', 0, 0x2A}));
  EXPECT_EQ(String("hello").getUTF16(buf, 6), 5);
  EXPECT_EQ(std::vector<short>(buf, buf + 6), (std::vector<short>{'h', 'e', 'l', 'l', 'o', 0}));
  // The result counts UTF-16 units, so the surrogate pair adds two and '!' one, giving 3.
  EXPECT_EQ(String("\xF0\x9F\x98\x80!").getUTF16(buf, 8), 3);
  EXPECT_EQ(std::vector<short>(buf, buf + 4), (std::vector<short>{short(0xD83D), short(0xDE00), '!', 0}));
  // An empty string with room for one unit still writes the terminator.
  EXPECT_EQ(String().getUTF16(buf, 1), 0);
  EXPECT_EQ(buf[0], 0);
}

TEST(String, GetBytesReturnsTheWholeLengthAndStoresWhatFits) {
  const String s("a\xC3\xA9z\xFF");  // the stray 0xFF is not UTF-8 and is skipped
  UTFConverter utf8(UTFConverter::ENCODING_UTF8);
  UTFConverter ascii(UTFConverter::ENCODING_ASCII);
  UTFConverter utf32(UTFConverter::ENCODING_UTF32BE);
  unsigned char buf[16];
  std::fill(buf, buf + 16, 0x2A);
  // The stray 0xFF was dropped when s was built, so the UTF-8 copy is 4 bytes.
  EXPECT_EQ(s.getBytes(buf, 16, utf8), 4);
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{'a', 0xC3, 0xA9, 'z'}));
  // é cannot be encoded as ASCII, so it is left out rather than failing the whole call.
  EXPECT_EQ(s.getBytes(buf, 16, ascii), 2);  // é is not ASCII
  EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{'a', 'z'}));
  std::fill(buf, buf + 16, 0x2A);
  // The return value is the full UTF-32 length, three characters times four bytes, or 12, even
  // though only 6 bytes of room were given. Index 6 keeps its 0x2A, so nothing is written past the
  // limit.
  EXPECT_EQ(s.getBytes(buf, 6, utf32), 12);
  EXPECT_EQ(Bytes(buf, buf + 7), (Bytes{0, 0, 0, 'a', 0, 0, 0x2A}));
}

}  // namespace
