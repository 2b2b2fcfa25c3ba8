// Pixel formats: their properties, conversion between every pair (a table of cases),
// palettes, half floats and the block formats.
#include <gr/SurfaceFormat.h>
#include <lang/Exception.h>
#include <lang/String.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using gr::SurfaceFormat;
// Tests gr::SurfaceFormat's pixel conversion, which copyPixels offers as a run of pixels and as a
// rectangle with pitches, along with its byte sizes, names and property tables. Little-endian byte
// builders assemble the inputs and expected outputs. A table of Conversion rows drives one
// parameterised test that prefills the destination and eight guard bytes with a marker and
// compares hex dumps, so both skipped writes and overruns show. Further tests cover half-float
// rounding, four-bit palette round trips, missing palettes throwing before any write, signed
// pitches, DXT block addressing and decoding, memory-usage limits and out-of-range types.
typedef SurfaceFormat SF;
typedef std::vector<uint8_t> Bytes;

namespace {

// Joins the parts in the order given; used to build multi-channel pixels and whole blocks.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Low byte first whatever the host order: le16(0xF800) gives 00 F8.
Bytes le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// memcpy takes the float's bit pattern without breaking aliasing rules, and le32 then fixes the
// byte order, so the bytes match a little-endian 32-bit float surface.
Bytes f32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return le32(u);
}
Bytes repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Two uppercase digits and a space per byte, so a failed comparison prints both dumps byte by
// byte; the 4-byte buffer fits "FF " and its terminator.
std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

// A 16-entry A8R8G8B8 palette whose entry i is 0xFF000000 + i * 0x111111 (grey ramp).
Bytes greyRamp16() {
  Bytes p;
  for (int i = 0; i < 16; ++i) {
    // le32 stores the low byte first, so entry 2, 0xFF222222, sits in memory as 22 22 22 FF.
    const Bytes e = le32(0xFF000000u + uint32_t(i) * 0x111111u);
    p.insert(p.end(), e.begin(), e.end());
  }
  return p;
}

// A 16-entry R8G8B8 palette whose entry i has red i * 0x11, green and blue 0.
Bytes redRamp16() {
  Bytes p;
  // Red is the third byte of each entry, so entry 2 reads 00 00 22.
  for (int i = 0; i < 16; ++i) p.insert(p.end(), {0x00, 0x00, uint8_t(i * 0x11)});
  return p;
}

// DXT blocks used below.
// Colour 0 = 0x001F (blue) is not above colour 1 = 0xF800 (red): three colours and
// transparent black; row 0 uses indices 0, 1, 2, 3.
const Bytes DXT1_THREE = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
// Colour 0 = 0xFFE0 (yellow) above colour 1 = 0x8408 (red 16, green 32, blue 8): four
// colours, row 0 indices 0, 1, 2, 3; rows 1 to 3 index 1.
const Bytes DXT1_FOUR = {0xE0, 0xFF, 0x08, 0x84, 0xE4, 0x55, 0x55, 0x55};
// A solid colour block of white, every index 0.
const Bytes WHITE_BLOCK = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// DXT5 alpha: indices 0..7 in pixels 0..7 and 7..0 in pixels 8..15.
const Bytes DXT5_INDICES = {0x88, 0xC6, 0xFA, 0x77, 0x39, 0x05};

// One table row: a source format and its bytes, converted to a destination format, with the bytes
// expected there. The palette fields default to SURFACE_UNKNOWN and empty, and an empty palette is
// passed as no palette at all.
struct Conversion {
  const char* what;
  SF::SurfaceFormatType src;
  Bytes in;
  SF::SurfaceFormatType dst;
  Bytes out;         // the expected destination bytes
  int width;         // pixels of a run, or of a rectangle's row
  int height;        // 0: the run form; else the rectangle form with packed rows
  SF::SurfaceFormatType srcPalFmt = SF::SURFACE_UNKNOWN;
  Bytes srcPal = {};
  SF::SurfaceFormatType dstPalFmt = SF::SURFACE_UNKNOWN;
  Bytes dstPal = {};
  // Also fills the eight guard bytes; rows that must leave the destination untouched expect
  // Bytes(n, 0xCC).
  uint8_t fill = 0xCC;  // the destination's bytes before the conversion
};

// Expected bytes follow the rule named in each what text. For "R5G6B5 mixed", 0x8204 splits into
// red 16, green 16 and blue 4. Shifted left by 3, 2 and 3 they become 0x80, 0x40 and 0x20, stored
// blue, green, red, alpha as 20 40 80 FF. Going the other way, 0x80FF4020 narrows to red 0xFF >> 3
// = 31, green 0x40 >> 2 = 16 and blue 0x20 >> 3 = 4, which pack to 0xFA04.
const Conversion CONVERSIONS[] = {
    // Widening by shifts alone, missing channels at full value.
    {"R5G6B5 white keeps low bits clear", SF::SURFACE_R5G6B5, le16(0xFFFF), SF::SURFACE_A8R8G8B8,
     {0xF8, 0xFC, 0xF8, 0xFF}, 1, 0},
    {"R5G6B5 mixed", SF::SURFACE_R5G6B5, le16(0x8204), SF::SURFACE_A8R8G8B8, {0x20, 0x40, 0x80, 0xFF}, 1, 0},
    {"A8R8G8B8 to R5G6B5", SF::SURFACE_A8R8G8B8, le32(0x80FF4020), SF::SURFACE_R5G6B5, le16(0xFA04), 1, 0},
    {"A8R8G8B8 to R4G4B4A4 puts alpha low", SF::SURFACE_A8R8G8B8, le32(0x80FF4020), SF::SURFACE_R4G4B4A4,
     le16(0xF428), 1, 0},
    {"A1R5G5B5 alpha bit is 0x80", SF::SURFACE_A1R5G5B5, le16(0xFFFF), SF::SURFACE_A8R8G8B8,
     {0xF8, 0xF8, 0xF8, 0x80}, 1, 0},
    {"R6G6B6", SF::SURFACE_R6G6B6, le32(0x3FFFF), SF::SURFACE_A8R8G8B8, {0xFC, 0xFC, 0xFC, 0xFF}, 1, 0},
    {"L8 fills red, green and blue", SF::SURFACE_L8, {0x7B}, SF::SURFACE_A8R8G8B8, {0x7B, 0x7B, 0x7B, 0xFF}, 1, 0},
    {"A8L8", SF::SURFACE_A8L8, le16(0x407B), SF::SURFACE_A8R8G8B8, {0x7B, 0x7B, 0x7B, 0x40}, 1, 0},
    {"A8 gives white", SF::SURFACE_A8, {0x7F}, SF::SURFACE_A8R8G8B8, {0xFF, 0xFF, 0xFF, 0x7F}, 1, 0},
    {"into L8 the last overlapping channel (blue) wins", SF::SURFACE_A8R8G8B8, le32(0x80FF4020), SF::SURFACE_L8,
     {0x20}, 1, 0},
    {"R8G8B8 to X8R8G8B8 sets X", SF::SURFACE_R8G8B8, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, SF::SURFACE_X8R8G8B8,
     {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0xFF}, 2, 0},
    {"R8G8B8 to B8G8R8 swaps", SF::SURFACE_R8G8B8, {0x01, 0x02, 0x03}, SF::SURFACE_B8G8R8, {0x03, 0x02, 0x01}, 1, 0},
    {"X8R8G8B8 alpha becomes opaque", SF::SURFACE_X8R8G8B8, le32(0x00112233), SF::SURFACE_A8B8G8R8,
     {0x11, 0x22, 0x33, 0xFF}, 1, 0},

    // Float formats.
    {"A8R8G8B8 to A32B32G32R32F", SF::SURFACE_A8R8G8B8, le32(0x80FF4020), SF::SURFACE_A32B32G32R32F,
     cat({f32(1.0f), f32(0.2509804f), f32(0.1254902f), f32(0.5019608f)}), 1, 0},
    {"R8G8B8 to float has opaque alpha", SF::SURFACE_R8G8B8, {0x00, 0x00, 0xFF}, SF::SURFACE_A32B32G32R32F,
     cat({f32(1.0f), f32(0.f), f32(0.f), f32(1.0f)}), 1, 0},
    {"A8R8G8B8 to A16B16G16R16F", SF::SURFACE_A8R8G8B8, le32(0x80FF0000), SF::SURFACE_A16B16G16R16F,
     cat({le16(0x3C00), le16(0), le16(0), le16(0x3804)}), 1, 0},
    {"A8R8G8B8 to G32R32F stores two channels", SF::SURFACE_A8R8G8B8, le32(0x80FF0000), SF::SURFACE_G32R32F,
     cat({f32(1.0f), f32(0.f)}), 1, 0},
    {"float to integer clamps and truncates, NaN gives 0", SF::SURFACE_A32B32G32R32F,
     cat({f32(1.5f), f32(-0.5f), f32(0.5f), f32(std::numeric_limits<float>::quiet_NaN())}), SF::SURFACE_A8R8G8B8,
     {0x7F, 0x00, 0xFF, 0x00}, 1, 0},
    {"R16F lacks green and blue (0) and alpha (1)", SF::SURFACE_R16F, le16(0x3800), SF::SURFACE_A8R8G8B8,
     {0x00, 0x00, 0x7F, 0xFF}, 1, 0},
    {"G32R32F to A32B32G32R32F", SF::SURFACE_G32R32F, cat({f32(2.5f), f32(-3.f)}), SF::SURFACE_A32B32G32R32F,
     cat({f32(2.5f), f32(-3.f), f32(0.f), f32(1.f)}), 1, 0},

    // Palettes.
    {"P4 reads the high nibble first", SF::SURFACE_P4, {0x12}, SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF111111), le32(0xFF222222)}), 2, 0, SF::SURFACE_A8R8G8B8, greyRamp16()},
    {"P8 through an X8B8G8R8 palette", SF::SURFACE_P8, {0x01, 0x00}, SF::SURFACE_A8R8G8B8,
     {0x33, 0x22, 0x11, 0xFF, 0x03, 0x02, 0x01, 0xFF}, 2, 0, SF::SURFACE_X8B8G8R8,
     cat({{0x01, 0x02, 0x03, 0x00, 0x11, 0x22, 0x33, 0x00}, Bytes(254 * 4)})},
    {"P4 destination puts the first pixel high", SF::SURFACE_A8R8G8B8, cat({le32(0xFF111111), le32(0xFF222222)}),
     SF::SURFACE_P4, {0x12}, 2, 0, SF::SURFACE_UNKNOWN, {}, SF::SURFACE_A8R8G8B8, greyRamp16()},
    {"an odd P4 destination run keeps the other nibble", SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF111111), le32(0xFF222222), le32(0xFF333333)}), SF::SURFACE_P4, {0x12, 0x3C}, 3, 0,
     SF::SURFACE_UNKNOWN, {}, SF::SURFACE_A8R8G8B8, greyRamp16()},
    {"nearest entry, the lower index on a tie", SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF000014), le32(0xFF00001F), le32(0xFF000000)}), SF::SURFACE_P8, {0x00, 0x01, 0x03}, 3, 0,
     SF::SURFACE_UNKNOWN, {}, SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF00000A), le32(0xFF00001E), le32(0xFF000064), le32(0xFF000000), le32(0xFF000000),
          repeat(le32(0xFFFFFFFF), 251)})},
    {"float source into a palette", SF::SURFACE_R32F, f32(0.1334f), SF::SURFACE_P4, {0x2C}, 1, 0,
     SF::SURFACE_UNKNOWN, {}, SF::SURFACE_R8G8B8, redRamp16()},

    // Equal types copy bytes; block formats convert to nothing.
    {"equal P4 copies the odd run's last byte", SF::SURFACE_P4, {0x12, 0x34}, SF::SURFACE_P4, {0x12, 0x34}, 3, 0},
    {"equal DXT1 run copies nothing", SF::SURFACE_DXT1, WHITE_BLOCK, SF::SURFACE_DXT1, Bytes(8, 0xCC), 16, 0},
    {"DXT1 to DXT3 writes nothing", SF::SURFACE_DXT1, WHITE_BLOCK, SF::SURFACE_DXT3, Bytes(16, 0xCC), 16, 0},
    {"integer to DXT1 writes nothing", SF::SURFACE_A8R8G8B8, le32(0xFFFFFFFF), SF::SURFACE_DXT1, Bytes(8, 0xCC), 1,
     0},
    {"PVRTC rectangle writes nothing", SF::SURFACE_RGBA_PVRTC_GL_4BPP, Bytes(32, 0x55), SF::SURFACE_A8R8G8B8,
     Bytes(16, 0xCC), 4, 1},

    // DXT blocks.
    {"DXT1 three colours and transparent black", SF::SURFACE_DXT1, DXT1_THREE, SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF0000FF), le32(0xFFFF0000), le32(0xFF7F007F), le32(0x00000000)}), 4, 1},
    {"DXT1 four colours, floor(c x 255 / max) widening", SF::SURFACE_DXT1, DXT1_FOUR, SF::SURFACE_A8R8G8B8,
     cat({le32(0xFFFFFF00), le32(0xFF838141), le32(0xFFD6D516), le32(0xFFACAB2B),
          repeat(le32(0xFF838141), 4)}),
     4, 2},
    {"DXT1 into P4 packs nibbles", SF::SURFACE_DXT1, DXT1_THREE, SF::SURFACE_P4, {0x01, 0x23}, 4, 1,
     SF::SURFACE_UNKNOWN, {}, SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF0000FF), le32(0xFFFF0000), le32(0xFF7F007F), le32(0x00000000), repeat(le32(0xFFFFFFFF), 12)})},
    {"DXT1 partial block", SF::SURFACE_DXT1, DXT1_THREE, SF::SURFACE_A8R8G8B8,
     cat({le32(0xFF0000FF), le32(0xFFFF0000), le32(0xFF7F007F)}), 3, 1},
    {"DXT3 4-bit alpha per row", SF::SURFACE_DXT3, cat({{0x0F, 0x18, 0x21, 0x43, 0, 0, 0, 0}, WHITE_BLOCK}),
     SF::SURFACE_A8R8G8B8,
     cat({le32(0xFFFFFFFF), le32(0x00FFFFFF), le32(0x88FFFFFF), le32(0x11FFFFFF), le32(0x11FFFFFF),
          le32(0x22FFFFFF), le32(0x33FFFFFF), le32(0x44FFFFFF)}),
     4, 2},
    {"DXT5 eight alpha levels", SF::SURFACE_DXT5, cat({{200, 100}, DXT5_INDICES, WHITE_BLOCK}), SF::SURFACE_A8,
     {200, 100, 186, 171, 157, 143, 129, 114, 114, 129, 143, 157, 171, 186, 100, 200}, 4, 4},
    {"DXT5 six alpha levels with 0 and 255", SF::SURFACE_DXT5, cat({{50, 150}, DXT5_INDICES, WHITE_BLOCK}),
     SF::SURFACE_A8, {50, 150, 70, 90, 110, 130, 0, 255, 255, 0, 130, 110, 90, 70, 150, 50}, 4, 4},
    {"DXT5 alpha joins the block colour", SF::SURFACE_DXT5, cat({{200, 100}, DXT5_INDICES, DXT1_FOUR}),
     SF::SURFACE_A8R8G8B8, cat({le32(0xC8FFFF00), le32(0x64838141), le32(0xBAD6D516), le32(0xABACAB2B)}), 4, 1},
};

// Lets gtest print a failing row by its what text instead of its raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.what; }

class SurfaceConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(SurfaceConversion, GivesTheExpectedBytes) {
  const Conversion& c = GetParam();
  const SF dst(c.dst);
  // Guard bytes after the expected output catch writes past the run.
  Bytes out(c.out.size() + 8, c.fill);
  // An empty palette vector is passed as nullptr rather than as a pointer into an empty vector.
  const void* srcPal = c.srcPal.empty() ? nullptr : c.srcPal.data();
  const void* dstPal = c.dstPal.empty() ? nullptr : c.dstPal.data();
  // Height 0 picks the run form: width pixels from one packed source.
  if (c.height == 0) {
    dst.copyPixels(out.data(), c.dstPalFmt, dstPal, c.src, c.in.data(), c.srcPalFmt, srcPal, c.width);
  } else {
    // Rows are packed, so the destination pitch is the expected size divided by the height: DXT1
    // four colours, 32 bytes in 2 rows, gives 16, which is four A8R8G8B8 pixels.
    const int rowBytes = int(c.out.size()) / c.height;
    // getMemoryUsage(width, 1) is one source row, or one row of blocks for a block format: for the
    // 4-wide DXT1 rows that is one 8-byte block, whatever the height.
    const int srcPitch = int(SF(c.src).getMemoryUsage(c.width, 1));
    dst.copyPixels(out.data(), rowBytes, c.dstPalFmt, dstPal, c.src, c.in.data(), srcPitch, c.srcPalFmt, srcPal,
                   c.width, c.height);
  }
  // Appending the fill to the expected bytes makes the comparison cover the guard bytes too.
  EXPECT_EQ(hex(cat({c.out, Bytes(8, c.fill)})), hex(out));
}

INSTANTIATE_TEST_SUITE_P(Table, SurfaceConversion, ::testing::ValuesIn(CONVERSIONS),
                         [](const ::testing::TestParamInfo<Conversion>& info) {
                           // gtest names may hold only letters, digits and underscores. The index
                           // prefix keeps names distinct, and every other character becomes an
                           // underscore: row 8 is named 8_A8_gives_white.
                           std::string name = std::to_string(info.index) + "_";
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Half precision through R32F <-> R16F: rounding, overflow, subnormals, NaN.
TEST(SurfaceFormatHalf, SingleToHalfRoundsAsDocumented) {
  const struct {
    float in;
    uint16_t out;
  } cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {1.0f + 0x1p-11f, 0x3C01},          // first dropped bit set: rounds up
      {1.0f + 0x1p-12f, 0x3C00},          // below it: truncated
      {65504.f, 0x7BFF},                  // largest finite half
      {65519.f, 0x7BFF},
      {65520.f, 0x7C00},                  // rounds up into infinity
      {-1e6f, 0xFC00},
      {std::numeric_limits<float>::infinity(), 0x7C00},
      {0x1p-14f, 0x0400},                 // smallest normal
      {0x1p-24f, 0x0001},                 // smallest subnormal
      {0x1.8p-24f, 0x0002},               // subnormal rounding up
      {0x1.ffcp-15f, 0x0400},             // subnormal rounding up into the normals
      {0x1p-25f, 0x0000},                 // below the smallest subnormal
      {-0x1p-25f, 0x0000},                // ... gives +0 whatever the sign
  };
  // Each case converts one R32F pixel into one R16F pixel; neither side has a palette, so SF() and
  // nullptr fill those places.
  const SF half(SF::SURFACE_R16F);
  for (const auto& c : cases) {
    uint8_t out[2];
    half.copyPixels(out, SF(), nullptr, SF::SURFACE_R32F, &c.in, SF(), nullptr, 1);
    // The half is rebuilt from its two bytes, low byte first.
    EXPECT_EQ(c.out, out[0] | out[1] << 8) << c.in;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  uint8_t out[2];
  half.copyPixels(out, SF(), nullptr, SF::SURFACE_R32F, &nan, SF(), nullptr, 1);
  const int h = out[0] | out[1] << 8;
  // An exponent of all ones with a non-zero mantissa is a half NaN; infinity, 0x7C00, would pass
  // this first check but not the second.
  EXPECT_EQ(0x7C00, h & 0x7C00);
  EXPECT_NE(0, h & 0x3FF) << "NaN stays NaN";
}

TEST(SurfaceFormatHalf, HalfToSingleIsExact) {
  const struct {
    uint16_t in;
    float out;
  } cases[] = {
      {0x3C00, 1.f}, {0xC000, -2.f}, {0x7BFF, 65504.f}, {0x0001, 0x1p-24f}, {0x03FF, 0x3FFp-24f},
      {0x8200, -0x1p-15f}, {0x7C00, std::numeric_limits<float>::infinity()},
  };
  // Every half value, subnormals included, is exactly representable as a float, so results are
  // compared with EXPECT_EQ and no tolerance.
  const SF single(SF::SURFACE_R32F);
  for (const auto& c : cases) {
    float out = 0;
    single.copyPixels(&out, SF(), nullptr, SF::SURFACE_R16F, &c.in, SF(), nullptr, 1);
    EXPECT_EQ(c.out, out) << std::hex << c.in;
  }
  // 0x7E00 is a quiet half NaN: all exponent bits and the top mantissa bit set.
  const uint16_t nan = 0x7E00;
  float out = 0;
  single.copyPixels(&out, SF(), nullptr, SF::SURFACE_R16F, &nan, SF(), nullptr, 1);
  EXPECT_TRUE(std::isnan(out));
}

TEST(SurfaceFormat, FourBitSurfacesWrittenByTheEngineReadBackUnchanged) {
  // 601 pixels: an odd run that crosses the converter's internal chunks.
  const int n = 601;
  const Bytes pal = greyRamp16();
  Bytes colours;
  for (int i = 0; i < n; ++i) {
    // Pixel i takes grey entry (i * 7) % 16, which visits all 16 entries because 7 and 16 share no
    // factor; pixel 3 is entry 5, 0xFF555555.
    const Bytes e = le32(0xFF000000u + uint32_t((i * 7) % 16) * 0x111111u);
    colours.insert(colours.end(), e.begin(), e.end());
  }
  // 601 pixels need 301 bytes, and the last byte holds one pixel in its high nibble; prefilling
  // 0xEE lets the check below see that the low nibble stays 0xE.
  Bytes indices((n + 1) / 2, 0xEE);
  SF(SF::SURFACE_P4).copyPixels(indices.data(), SF::SURFACE_A8R8G8B8, pal.data(), SF::SURFACE_A8R8G8B8,
                                colours.data(), SF(), nullptr, n);
  EXPECT_EQ(0x0E, indices.back() & 0x0F) << "the nibble after the last pixel is kept";

  Bytes back(colours.size());
  // Each colour is exactly a palette entry, so the nearest-entry lookup finds it, and reading back
  // through the same palette reproduces every pixel.
  SF(SF::SURFACE_A8R8G8B8).copyPixels(back.data(), SF(), nullptr, SF::SURFACE_P4, indices.data(),
                                      SF::SURFACE_A8R8G8B8, pal.data(), n);
  EXPECT_EQ(colours, back);
}

TEST(SurfaceFormat, MissingPalettesThrowBeforeWriting) {
  const Bytes argb = le32(0xFF102030);
  Bytes out(4, 0xCC);
  // P8 output from A8R8G8B8 needs a destination palette to search; the palette format is given but
  // its pointer is null.
  try {
    SF(SF::SURFACE_P8).copyPixels(out.data(), SF::SURFACE_A8R8G8B8, nullptr, SF::SURFACE_A8R8G8B8, argb.data(), SF(),
                                  nullptr, 1);
    ADD_FAILURE() << "no exception";
  } catch (const lang::Exception& e) {
    EXPECT_EQ("Cannot convert pixels from A8R8G8B8 to P8: the destination palette is missing",
              zutest::message(e));
  }
  // The throw must come before any byte is written.
  EXPECT_EQ(Bytes(4, 0xCC), out);

  // The rectangle form, from DXT1, throws before its first row too.
  Bytes rect(8, 0xCC);
  // Destination pitch 2 holds four P4 pixels per row, so all 8 bytes would be written if the
  // conversion ran.
  EXPECT_THROW(SF(SF::SURFACE_P4).copyPixels(rect.data(), 2, SF::SURFACE_A8R8G8B8, nullptr, SF::SURFACE_DXT1,
                                             WHITE_BLOCK.data(), 8, SF(), nullptr, 4, 4),
               lang::Exception);
  EXPECT_EQ(Bytes(8, 0xCC), rect);

  // The mirror case: P8 indices with no source palette to look them up in.
  EXPECT_THROW(SF(SF::SURFACE_A8R8G8B8).copyPixels(out.data(), SF(), nullptr, SF::SURFACE_P8, argb.data(),
                                                   SF::SURFACE_A8R8G8B8, nullptr, 1),
               lang::Exception);
  EXPECT_EQ(Bytes(4, 0xCC), out);

  // Equal types need no palette: the indices are copied.
  SF(SF::SURFACE_P8).copyPixels(out.data(), SF(), nullptr, SF::SURFACE_P8, argb.data(), SF(), nullptr, 4);
  // Four P8 pixels copy four bytes, which are the bytes of argb.
  EXPECT_EQ(argb, out);
}

TEST(SurfaceFormat, SourcesWithoutPixelBytesReadNothing) {
  // UNKNOWN, and a type beyond the table, have 0 bits per pixel: a run of them holds no
  // bytes, so nothing may be read from the source (the sanitizer checks the empty block).
  // Every channel is missing and comes out full.
  for (const SF src : {SF(), SF(SF::SurfaceFormatType(1000))}) {
    // A zero-length array allocation is valid but has no readable bytes, so any read from it is
    // out of bounds for the sanitizer.
    std::unique_ptr<uint8_t[]> none(new uint8_t[0]);
    Bytes out(8 * 4, 0xCC);
    SF(SF::SURFACE_A8R8G8B8).copyPixels(out.data(), SF(), nullptr, src, none.get(), SF(), nullptr, 8);
    EXPECT_EQ(Bytes(8 * 4, 0xFF), out) << src.type();
  }
}

TEST(SurfaceFormat, RectanglesFollowThePitches) {
  // 2x2 R5G6B5 with 2 padding bytes per source row into A8R8G8B8 with 4 per row.
  const Bytes src = cat({le16(0xF800), le16(0x07E0), {0xAA, 0xAA}, le16(0x001F), le16(0xFFFF), {0xAA, 0xAA}});
  Bytes out(2 * 12, 0xCC);
  SF(SF::SURFACE_A8R8G8B8).copyPixels(out.data(), 12, SF(), nullptr, SF::SURFACE_R5G6B5, src.data(), 6, SF(), nullptr,
                                      2, 2);
  const Bytes pad(4, 0xCC);
  // Red 31 widens by shift to 0xF8, so pure R5G6B5 red becomes 0xFFF80000; the 4 pad bytes of each
  // 12-byte destination row stay 0xCC.
  EXPECT_EQ(hex(cat({le32(0xFFF80000), le32(0xFF00FC00), pad, le32(0xFF0000F8), le32(0xFFF8FCF8), pad})), hex(out));

  // Bottom-up: a negative destination pitch from the last row's address.
  Bytes flipped(2 * 8, 0xCC);
  // Rows are written at start, then start - 8: source row 0 lands at offset 8 and row 1 at offset
  // 0, so the rows appear swapped.
  SF(SF::SURFACE_A8R8G8B8).copyPixels(flipped.data() + 8, -8, SF(), nullptr, SF::SURFACE_R5G6B5, src.data(), 6, SF(),
                                      nullptr, 2, 2);
  EXPECT_EQ(hex(cat({le32(0xFF0000F8), le32(0xFFF8FCF8), le32(0xFFF80000), le32(0xFF00FC00)})), hex(flipped));
}

TEST(SurfaceFormat, DXTBlocksAreAddressedByRowOfBlocks) {
  // A 6x5 DXT1 surface: 2x2 blocks, each a different solid colour, into A8B8G8R8 with
  // 4 spare bytes per row.
  const uint16_t solid[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  Bytes blocks;
  // Each 8-byte block holds colour 0 = c, colour 1 = 0 and all indices 0, so every pixel of the
  // block is c.
  for (uint16_t c : solid) blocks = cat({blocks, le16(c), le16(0), Bytes(4, 0)});
  // Six 4-byte pixels plus 4 spare bytes make 28.
  const int pitch = 6 * 4 + 4;
  Bytes out(5 * pitch, 0xCC);
  // Width 6 needs two blocks per row of blocks, 16 bytes; height 5 needs two rows of blocks, the
  // lower one mostly outside the surface.
  SF(SF::SURFACE_A8B8G8R8).copyPixels(out.data(), pitch, SF(), nullptr, SF::SURFACE_DXT1, blocks.data(), 16, SF(),
                                      nullptr, 6, 5);
  // A8B8G8R8 keeps red in the low byte. Unlike the shift widening above, block colours widen red
  // 31 to the full 0xFF.
  const uint32_t abgr[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      uint32_t got;
      std::memcpy(&got, &out[y * pitch + x * 4], 4);
      // Pixel (x, y) lies in block (x / 4, y / 4), counted along the row of blocks: pixel (5, 4)
      // is block 3, white.
      EXPECT_EQ(abgr[(y / 4) * 2 + x / 4], got) << x << "," << y;
    }
    // The four spare bytes at the end of each row must stay untouched.
    EXPECT_EQ(Bytes(4, 0xCC), Bytes(out.begin() + y * pitch + 24, out.begin() + (y + 1) * pitch));
  }
}

TEST(SurfaceFormat, BlockColours) {
  uint32_t c[4];
  gr::getBlockColorsA8R8G8B8(reinterpret_cast<const gr::DXTColBlock*>(DXT1_FOUR.data()), c);
  EXPECT_EQ(0xFFFFFF00u, c[0]);
  EXPECT_EQ(0xFF838141u, c[1]) << "16 * 255 / 31 = 131, 32 * 255 / 63 = 129, 8 * 255 / 31 = 65";
  // The interpolated colours match (2 × near + far + 1) / 3 per channel. The red of c[2] is (2 ×
  // 255 + 131 + 1) / 3 = 214 = 0xD6, and the red of c[3] is (255 + 2 × 131 + 1) / 3 = 172 = 0xAC.
  EXPECT_EQ(0xFFD6D516u, c[2]);
  EXPECT_EQ(0xFFACAB2Bu, c[3]);
  // Equal colours use the three-colour mode.
  const Bytes equal = {0x00, 0x80, 0x00, 0x80, 0, 0, 0, 0};
  gr::getBlockColorsA8R8G8B8(reinterpret_cast<const gr::DXTColBlock*>(equal.data()), c);
  // Both colours are 0x8000, red 16, which widens to 0x83; c[2] equals that colour and c[3] is
  // transparent black, the three-colour layout.
  EXPECT_EQ(0xFF830000u, c[2]);
  EXPECT_EQ(0u, c[3]);
}

TEST(SurfaceFormat, MemoryUsage) {
  const struct {
    SF::SurfaceFormatType type;
    int w, h;
    int64_t bytes;
  } cases[] = {
      {SF::SURFACE_DXT1, 1, 1, 8},
      {SF::SURFACE_DXT3, 1, 1, 16},
      {SF::SURFACE_DXT5, 1, 1, 16},
      {SF::SURFACE_RGB_PVRTC_GL_2BPP, 1, 1, 32},
      {SF::SURFACE_RGBA_PVRTC_GL_2BPP, 1, 1, 32},
      {SF::SURFACE_RGB_PVRTC_GL_4BPP, 1, 1, 32},
      {SF::SURFACE_RGBA_PVRTC_GL_4BPP, 1, 1, 32},
      {SF::SURFACE_ETC1_RGB_4BPP, 1, 1, 8},
      {SF::SURFACE_DXT1, 5, 9, 2 * 3 * 8},
      {SF::SURFACE_DXT5, 8, 4, 2 * 16},
      {SF::SURFACE_RGB_PVRTC_GL_2BPP, 17, 9, 17 * 9 * 2 / 8},
      {SF::SURFACE_RGB_PVRTC_GL_4BPP, 12, 4, 12 * 8 * 4 / 8},
      {SF::SURFACE_ETC1_RGB_4BPP, 6, 2, 6 * 4 * 4 / 8},
      {SF::SURFACE_P4, 3, 1, 1},
      {SF::SURFACE_R8G8B8, 3, 2, 18},
      {SF::SURFACE_A32B32G32R32F, 2, 2, 64},
      {SF::SURFACE_UNKNOWN, 10, 10, 0},
      {SF::SURFACE_A8R8G8B8, 65536, 65536, int64_t(1) << 34},  // beyond 32 bits
      {SF::SURFACE_A32B32G32R32F, 0x7FFFFFFF, 0x7FFFFFFF, INT64_MAX},  // beyond 64: saturates
      {SF::SURFACE_A8R8G8B8, 0, 100, 0},
  };
  // Block formats round each side up to whole blocks: DXT1 5x9 is 2 × 3 blocks of 8 bytes, 48. One
  // pixel still costs a whole block, and a 1x1 PVRTC surface takes 32 bytes.
  for (const auto& c : cases)
    EXPECT_EQ(c.bytes, SF(c.type).getMemoryUsage(c.w, c.h)) << SF(c.type).toString() << " " << c.w << "x" << c.h;
}

TEST(SurfaceFormat, TablesAndProperties) {
  for (int t = 0; t < SF::SURFACE_LAST; ++t) {
    // Row t of FORMATDESC starts with t, so a type indexes its own row.
    EXPECT_EQ(uint32_t(t), gr::FORMATDESC[t][0]) << "row " << t;
    // FORMAT_NAMES and toString must agree for every type below SURFACE_LAST.
    EXPECT_STREQ(gr::FORMAT_NAMES[t], SF(SF::SurfaceFormatType(t)).toString());
  }
  EXPECT_STREQ("UNKNOWN", SF().toString());
  EXPECT_STREQ("A8R8G8B8", SF(SF::SURFACE_A8R8G8B8).toString());
  EXPECT_STREQ("ETC1_RGB_4BPP", SF(SF::SURFACE_ETC1_RGB_4BPP).toString());
  EXPECT_STREQ("D24S8", SF(SF::SURFACE_D24S8).toString());
  // The first six rows of HDR_INFO name R16F and the five types after it, in order.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SF::SURFACE_R16F + i, gr::HDR_INFO[i][0]);

  // Block formats report 0 bits per pixel; their size comes from getMemoryUsage instead.
  EXPECT_EQ(0, SF(SF::SURFACE_DXT1).bitsPerPixel());
  EXPECT_EQ(4, SF(SF::SURFACE_P4).bitsPerPixel());
  EXPECT_EQ(128, SF(SF::SURFACE_A32B32G32R32F).bitsPerPixel());

  EXPECT_TRUE(SF(SF::SURFACE_A8R8G8B8).hasAlpha());
  EXPECT_TRUE(SF(SF::SURFACE_R5G5B5A1).hasAlpha());
  EXPECT_FALSE(SF(SF::SURFACE_X8R8G8B8).hasAlpha());
  EXPECT_FALSE(SF(SF::SURFACE_P8).hasAlpha());
  // DXT1 counts as having alpha, which its three-colour mode with transparent black allows.
  EXPECT_TRUE(SF(SF::SURFACE_DXT1).hasAlpha());
  EXPECT_TRUE(SF(SF::SURFACE_DXT5).hasAlpha());
  EXPECT_TRUE(SF(SF::SURFACE_RGBA_PVRTC_GL_2BPP).hasAlpha());
  EXPECT_FALSE(SF(SF::SURFACE_RGB_PVRTC_GL_4BPP).hasAlpha());
  EXPECT_FALSE(SF(SF::SURFACE_ETC1_RGB_4BPP).hasAlpha());
  EXPECT_FALSE(SF(SF::SURFACE_A16B16G16R16F).hasAlpha()) << "float formats have no masks";

  // An out-of-range type behaves as UNKNOWN instead of reading past the tables.
  const SF bad(SF::SurfaceFormatType(1000));
  EXPECT_STREQ("UNKNOWN", bad.toString());
  // Zero bits per pixel also makes its memory usage 0, as with UNKNOWN.
  EXPECT_EQ(0, bad.bitsPerPixel());
  EXPECT_EQ(0, bad.getMemoryUsage(4, 4));
}

}  // namespace
