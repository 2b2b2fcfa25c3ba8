// Vertex formats: layout and sizes, reading and writing components, and copying
// between formats.
#include <gr/VertexFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using gr::VertexFormat;
typedef VertexFormat VF;
typedef std::vector<uint8_t> Bytes;

namespace {

// The layout test copies exactly 8 bytes out of a VertexFormat and checks each one, so it relies
// on this size.
static_assert(sizeof(VertexFormat) == 8, "a layout is an 8-byte value");

// Returns the float's four bytes in host order, copied with memcpy rather than through a pointer
// cast, for building source data and expected buffers.
Bytes f32(float f) {
  uint8_t b[4];
  std::memcpy(b, &f, 4);
  return Bytes(b, b + 4);
}

// Joins the parts in the order given; an empty list or empty parts add nothing.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

::testing::AssertionResult same4(const math::float4& got, const math::float4& want) {
  const float g[4] = {got.x, got.y, got.z, got.w}, w[4] = {want.x, want.y, want.z, want.w};
  for (int i = 0; i < 4; ++i) {
    // A wanted NaN matches any NaN, since NaN never equals itself; other components must compare
    // equal with ==, under which -0 and 0 match.
    const bool ok = std::isnan(w[i]) ? std::isnan(g[i]) : g[i] == w[i];
    if (!ok)
      return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                           << ") differs from (" << want.x << ", " << want.y << ", " << want.z
                                           << ", " << want.w << ") at " << i;
  }
  return ::testing::AssertionSuccess();
}

TEST(VertexFormat, VertexSizes) {
  VF batch;
  batch.addPosition(VF::FLOAT3);
  batch.addTextureCoordinate(VF::FLOAT2);
  batch.addDiffuse(VF::BYTE4);
  // 12 bytes for FLOAT3, 8 for FLOAT2 and 4 for BYTE4 give 24.
  EXPECT_EQ(24, batch.vertexSize());
  batch.setAlignEach(4);
  EXPECT_EQ(4, batch.alignEach());
  // Each component is already a multiple of 4 bytes, so aligning to 4 adds nothing.
  EXPECT_EQ(24, batch.vertexSize());

  VF odd;
  odd.addPosition(VF::FLOAT3);
  odd.addDiffuse(VF::BYTE3);
  // 12 + 3 = 15 unaligned; at 4 the BYTE3 rounds up to 4, giving 16.
  EXPECT_EQ(15, odd.vertexSize());
  odd.setAlignEach(4);
  EXPECT_EQ(16, odd.vertexSize());

  // Every present component is rounded up on its own.
  VF small;
  small.addPosition(VF::BYTE1);
  small.addTransformedPosition(VF::SHORT3);
  small.addTextureCoordinate(VF::PACKED5551);
  small.addTextureCoordinate(VF::HALF3);
  EXPECT_EQ(1 + 6 + 2 + 6, small.vertexSize());
  small.setAlignEach(8);
  // At 8, the sizes 1, 6, 2 and 6 each round up to 8: four components of 8 bytes.
  EXPECT_EQ(4 * 8, small.vertexSize());

  // An empty format takes no bytes, and the alignment starts at 1, which leaves sizes as they are.
  EXPECT_EQ(0, VF().vertexSize());
  EXPECT_EQ(1, VF().alignEach());
}

// Kind k lives in byte k / 2, in the low nibble for even k and the high nibble for odd k, so bytes
// 0 to 5 have room for twelve kinds and bytes 6 and 7 hold the two alignments.
TEST(VertexFormat, LayoutIsTwoFormatsPerByte) {
  VF f;
  f.addPosition(VF::FLOAT3);          // kind 0: byte 0, low
  f.addDiffuse(VF::BYTE4);            // kind 5: byte 2, high
  f.addTextureCoordinate(VF::FLOAT2); // kind 7: byte 3, high
  // The second texture coordinate takes the next slot, kind 8, because kind 7 is already filled.
  f.addTextureCoordinate(VF::HALF3);  // kind 8: byte 4, low
  uint8_t b[8];
  std::memcpy(b, &f, 8);
  // FLOAT3 is stored as 7 in the low nibble; the high nibble, kind 1, is empty and reads 0.
  EXPECT_EQ(0x07, b[0]);
  EXPECT_EQ(0x00, b[1]);
  // BYTE4 shows as 0xC in the high nibble of byte 2, and in byte 4 HALF3 shows as 0xF in the low
  // nibble.
  EXPECT_EQ(0xC0, b[2]);
  EXPECT_EQ(0x40, b[3]);
  EXPECT_EQ(0x0F, b[4]);
  EXPECT_EQ(0x00, b[5]);
  // Both alignment bytes keep their default of 1 because neither setter was called.
  EXPECT_EQ(1, b[6]) << "vertex alignment";
  EXPECT_EQ(1, b[7]) << "component alignment";

  // A second call for the same kind overwrites its nibble instead of adding a component.
  f.addPosition(VF::SHORT2);
  EXPECT_EQ(VF::SHORT2, f.getDataFormat(VF::POSITION)) << "replaces the earlier format";
  EXPECT_EQ(VF::BYTE4, f.getDataFormat(VF::DIFFUSE));
  EXPECT_EQ(VF::NONE, f.getDataFormat(VF::NORMAL));
}

TEST(VertexFormat, TextureCoordinatesFillFourSetsThenStop) {
  VF f;
  const VF::DataFormat given[5] = {VF::FLOAT2, VF::FLOAT1, VF::SHORT2, VF::HALF2, VF::FLOAT3};
  // Each call takes the next free texture coordinate slot, and the fifth finds none left.
  for (VF::DataFormat d : given) f.addTextureCoordinate(d);
  EXPECT_EQ(VF::FLOAT2, f.getDataFormat(VF::TEXCOORD0));
  EXPECT_EQ(VF::FLOAT1, f.getDataFormat(VF::TEXCOORD1));
  EXPECT_EQ(VF::SHORT2, f.getDataFormat(VF::TEXCOORD2));
  EXPECT_EQ(VF::HALF2, f.getDataFormat(VF::TEXCOORD3));
  EXPECT_EQ(VF::NONE, f.getDataFormat(VF::TANGENT)) << "the fifth call changes nothing";
  // FLOAT2 8 + FLOAT1 4 + SHORT2 4 + HALF2 4 = 20; the dropped FLOAT3 adds none of its 12 bytes.
  EXPECT_EQ(8 + 4 + 4 + 4, f.vertexSize());
}

TEST(VertexFormat, EqualityComparesFormatsOnly) {
  VF a, b;
  a.addPosition(VF::FLOAT3);
  b.addPosition(VF::FLOAT3);
  b.setAlignEach(4);
  // The two differ in alignEach yet compare equal, so only the component formats take part in ==.
  EXPECT_TRUE(a == b);
  b.addTextureCoordinate(VF::FLOAT2);
  EXPECT_FALSE(a == b);
  a.addTextureCoordinate(VF::FLOAT2);
  a.addDiffuse(VF::BYTE4);
  // Both have position and texture coordinate, but a's extra diffuse makes them differ.
  EXPECT_FALSE(a == b);
}

TEST(VertexFormat, SizesAndDimensions) {
  const struct {
    // aligned4 is the size rounded up to a multiple of 4, so SHORT3 goes from 6 bytes to 8.
    // PACKED5551 takes only 2 bytes but has 4 dimensions.
    int fmt, size, dim, aligned4;
  } cases[] = {
      {VF::NONE, 0, 0, 0},      {VF::FLOAT1, 4, 1, 4},     {VF::SHORT1, 2, 1, 4},
      {VF::BYTE1, 1, 1, 4},     {VF::FLOAT2, 8, 2, 8},     {VF::SHORT2, 4, 2, 4},
      {VF::BYTE2, 2, 2, 4},     {VF::FLOAT3, 12, 3, 12},   {VF::SHORT3, 6, 3, 8},
      {VF::BYTE3, 3, 3, 4},     {VF::FLOAT4, 16, 4, 16},   {VF::SHORT4, 8, 4, 8},
      {VF::BYTE4, 4, 4, 4},     {VF::PACKED5551, 2, 4, 4}, {VF::HALF2, 4, 2, 4},
      {VF::HALF3, 6, 3, 8},     {VF::HALF4, 8, 4, 8},      {17, 0, 0, 0},
      {-1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // 17 and -1 lie outside the listed formats and, like NONE, give 0 for size, dimension and
    // aligned size.
    const VF::DataFormat f = VF::DataFormat(c.fmt);
    EXPECT_EQ(c.size, VF::getDataSize(f)) << c.fmt;
    EXPECT_EQ(c.dim, VF::getDataDim(f)) << c.fmt;
    EXPECT_EQ(c.aligned4, VF::getDataSizeAligned(f, 4)) << c.fmt;
    EXPECT_EQ(c.size, VF::getDataSizeAligned(f, 1)) << c.fmt;
  }
}

// setData: the bytes written, with a guard after the component that must stay.
TEST(VertexFormat, WritingComponents) {
  // The NaN inputs expect 0 for both the SHORT4 and the BYTE4 cases.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // SHORT4: 40000 saturates to 0x7FFF, -40000 to 0x8000, and -2.9 truncates to -2 (0xFFFE).
  // PACKED5551 {1, 2, 3, -1} puts x in bits 0-4, y from bit 5, z from bit 10 and a nonzero w as
  // bit 15: 1 | 0x40 | 0xC00 | 0x8000 = 0x8C41, stored low byte first. 33 keeps only its low five
  // bits, 1. HALF3 rounds 65520 to infinity, 0x7C00.
  const struct {
    const char* what;
    VF::DataFormat fmt;
    math::float4 in;
    Bytes out;
  } cases[] = {
      {"floats copied, only the stored ones", VF::FLOAT2, {1.5f, -2.f, 3.f, 4.f}, cat({f32(1.5f), f32(-2.f)})},
      {"SHORT2 keeps the sign", VF::SHORT2, {-1.f, 300.f, 0, 0}, {0xFF, 0xFF, 0x2C, 0x01}},
      {"SHORT saturates and truncates toward zero", VF::SHORT4, {40000.f, -40000.f, -2.9f, nan},
       {0xFF, 0x7F, 0x00, 0x80, 0xFE, 0xFF, 0x00, 0x00}},
      {"BYTE1 saturates to 127", VF::BYTE1, {300.f, 0, 0, 0}, {0x7F}},
      {"BYTE3 signed range", VF::BYTE3, {-1.9f, -300.f, 127.9f, 0}, {0xFF, 0x80, 0x7F}},
      {"BYTE4 colours 0..255", VF::BYTE4, {300.f, -5.f, 254.9f, nan}, {0xFF, 0x00, 0xFE, 0x00}},
      {"PACKED5551 low five bits and the w flag", VF::PACKED5551, {1.f, 2.f, 3.f, -1.f}, {0x41, 0x8C}},
      {"PACKED5551 truncates w toward zero", VF::PACKED5551, {33.f, 31.9f, 0.f, 0.5f}, {0xE1, 0x03}},
      {"HALF3", VF::HALF3, {1.f, -2.f, 65520.f, 0}, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x7C}},
      {"NONE writes nothing", VF::NONE, {1.f, 1.f, 1.f, 1.f}, {}},
      {"unknown formats write nothing", VF::DataFormat(40), {1.f, 1.f, 1.f, 1.f}, {}},
  };
  for (const auto& c : cases) {
    // Four 0xCC guard bytes follow the expected output. Any write past the component's size, or
    // any write at all for NONE and unknown formats, changes them.
    Bytes buf(c.out.size() + 4, 0xCC);
    VF::setData(c.fmt, buf.data(), c.in);
    EXPECT_EQ(cat({c.out, Bytes(4, 0xCC)}), buf) << c.what;
  }
}

TEST(VertexFormat, ReadingComponents) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // HALF4 reads 0x0001 as the smallest subnormal, 2^-24, and 0x7E00 as a NaN, which is why same4
  // does the comparing. PACKED5551 reads its top bit as w = 1, so 0xFFFF gives 31, 31, 31, 1.
  const struct {
    const char* what;
    VF::DataFormat fmt;
    Bytes in;
    math::float4 out;
  } cases[] = {
      {"FLOAT2 clears z and w", VF::FLOAT2, cat({f32(1.5f), f32(-2.f)}), {1.5f, -2.f, 0, 0}},
      {"FLOAT4", VF::FLOAT4, cat({f32(1), f32(2), f32(3), f32(4)}), {1, 2, 3, 4}},
      {"SHORT2 signed", VF::SHORT2, {0xFF, 0xFF, 0x2C, 0x01}, {-1.f, 300.f, 0, 0}},
      {"BYTE3 signed", VF::BYTE3, {0x80, 0x7F, 0xFF}, {-128.f, 127.f, -1.f, 0}},
      {"BYTE4 colours unsigned", VF::BYTE4, {0xFF, 0x80, 0x00, 0x01}, {255.f, 128.f, 0.f, 1.f}},
      {"PACKED5551 all ones", VF::PACKED5551, {0xFF, 0xFF}, {31.f, 31.f, 31.f, 1.f}},
      {"PACKED5551 fields", VF::PACKED5551, {0x41, 0x0C}, {1.f, 2.f, 3.f, 0.f}},
      {"HALF4 subnormal, infinity, NaN", VF::HALF4, {0x01, 0x00, 0x00, 0xFC, 0x00, 0x7E, 0x00, 0x38},
       {0x1p-24f, -inf, nan, 0.5f}},
  };
  for (const auto& c : cases) {
    // Starting at 9 shows which components getData writes: FLOAT2 must set z and w to 0 rather
    // than leave them alone.
    math::float4 v(9.f, 9.f, 9.f, 9.f);
    VF::getData(c.fmt, c.in.data(), &v);
    EXPECT_TRUE(same4(v, c.out)) << c.what;
  }
  const uint8_t any[4] = {1, 2, 3, 4};
  math::float4 v(9.f, 8.f, 7.f, 6.f);
  // Unlike FLOAT2, which clears the components it does not store, NONE and an unknown format leave
  // v exactly as it was.
  VF::getData(VF::NONE, any, &v);
  VF::getData(VF::DataFormat(17), any, &v);
  EXPECT_TRUE(same4(v, math::float4(9.f, 8.f, 7.f, 6.f))) << "left unchanged";
}

TEST(VertexFormat, HalfAndFloatRoundTrip) {
  // Each value is exact in half precision: 2^-14 is the smallest normal half and 65504 the largest
  // finite one, so the round trip must give them back unchanged.
  const math::float4 in(0.25f, -1024.f, 0x1p-14f, 65504.f);
  uint8_t half[8];
  VF::setData(VF::HALF4, half, in);
  math::float4 out;
  VF::getData(VF::HALF4, half, &out);
  EXPECT_TRUE(same4(out, in));
}

TEST(VertexFormat, CopyingEqualFormatsLeavesTheGapsAlone) {
  // Three FLOAT2 components 12 bytes apart into a buffer 16 bytes apart.
  Bytes src;
  // Each source component is the two floats i and -i, followed by 4 filler bytes of 0xAB that must
  // never reach dst.
  for (int i = 0; i < 3; ++i) src = cat({src, f32(float(i)), f32(float(-i)), Bytes(4, 0xAB)});
  Bytes dst(3 * 16, 0xCC);
  VF::copyData(dst.data(), 16, VF::FLOAT2, src.data(), 12, VF::FLOAT2, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cat({f32(float(i)), f32(float(-i))}), Bytes(dst.begin() + 16 * i, dst.begin() + 16 * i + 8));
    // Only the 8 bytes of each FLOAT2 are written, and the other 8 bytes of each 16-byte slot keep
    // 0xCC.
    EXPECT_EQ(Bytes(8, 0xCC), Bytes(dst.begin() + 16 * i + 8, dst.begin() + 16 * i + 16)) << i;
  }

  // Packed components go in one copy.
  const Bytes packed = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes out(10, 0xCC);
  // The pitch equals the 4-byte size, so the two components fill bytes 0 to 7 and bytes 8 and 9
  // stay 0xCC.
  VF::copyData(out.data(), 4, VF::BYTE4, packed.data(), 4, VF::BYTE4, 2);
  EXPECT_EQ(cat({packed, {0xCC, 0xCC}}), out);
}

TEST(VertexFormat, CopyingConvertsThroughAClearedFloat4) {
  // FLOAT3 positions packed at 12 bytes into SHORT4 at a pitch of 10: w is 0 because
  // the float4 starts cleared, and the 2 bytes after each component stay.
  const Bytes src = cat({f32(1.f), f32(-2.f), f32(70000.f), f32(4.f), f32(5.f), f32(6.f)});
  Bytes dst(20, 0xCC);
  // 1, -2 and 70000 become 0x0001, 0xFFFE and the saturated 0x7FFF; the second vertex gives 4, 5,
  // 6 and 0.
  VF::copyData(dst.data(), 10, VF::SHORT4, src.data(), 12, VF::FLOAT3, 2);
  const Bytes want = {0x01, 0x00, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xCC, 0xCC,
                      0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x00, 0x00, 0xCC, 0xCC};
  EXPECT_EQ(want, dst);

  // BYTE4 colours to floats and back.
  const Bytes colour = {0x10, 0x80, 0xFF, 0x00};
  uint8_t floats[16];
  VF::copyData(floats, 16, VF::FLOAT4, colour.data(), 4, VF::BYTE4, 1);
  Bytes back(4, 0);
  VF::copyData(back.data(), 4, VF::BYTE4, floats, 16, VF::FLOAT4, 1);
  // 0x80 survives as 128 both ways because BYTE4 reads and writes 0..255, not a signed range.
  EXPECT_EQ(colour, back);

  Bytes untouched(4, 0xCC);
  // The colour buffer is passed as a FLOAT4 source although it holds only 4 of the 16 bytes one
  // component needs; with a count of 0 nothing is read from it.
  VF::copyData(untouched.data(), 4, VF::BYTE4, colour.data(), 4, VF::FLOAT4, 0);
  EXPECT_EQ(Bytes(4, 0xCC), untouched) << "a count of 0 copies nothing";
}

}  // namespace
