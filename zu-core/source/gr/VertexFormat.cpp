// Vertex layouts and the conversion of single vertex components to and from float4.

#include <gr/VertexFormat.h>

#include <lang/Math.h>

#include "Half.h"

#include <cassert>
#include <cstring>

namespace gr {

namespace {

// Bytes of one component of a data format and the number of values it holds.
struct FormatInfo {
  uint8_t size;  // bytes of one component
  uint8_t dim;   // values in it
};

// Indexed by the DataFormat value, NONE first; for example SHORT3 holds 3 values of 2 bytes, so 6
// bytes, while PACKED5551 fits 4 values into 2 bytes.
const FormatInfo FORMAT_INFO[VertexFormat::HALF4 + 1] = {
    {0, 0},                        // NONE
    {4, 1},  {2, 1}, {1, 1},       // FLOAT1, SHORT1, BYTE1
    {8, 2},  {4, 2}, {2, 2},       // FLOAT2, SHORT2, BYTE2
    {12, 3}, {6, 3}, {3, 3},       // FLOAT3, SHORT3, BYTE3
    {16, 4}, {8, 4}, {4, 4},       // FLOAT4, SHORT4, BYTE4
    {2, 4},                        // PACKED5551
    {4, 2},  {6, 3}, {8, 4},       // HALF2, HALF3, HALF4
};

// Guards every FORMAT_INFO lookup, so an out-of-range format reports size and dim 0.
inline bool known(int fmt) { return fmt >= 0 && fmt <= VertexFormat::HALF4; }

inline int saturate(float f, int lo, int hi) { return lang::Math::saturateToInt(f, lo, hi); }

enum Storage { STORE_FLOAT, STORE_SHORT, STORE_BYTE, STORE_UBYTE, STORE_PACKED, STORE_HALF };

// BYTE1 to BYTE3 fall to the default and are read as signed bytes, while BYTE4 is unsigned; NONE
// also reaches the default, but getData and setData return before asking.
Storage storageOf(int fmt) {
  switch (fmt) {
    case VertexFormat::FLOAT1:
    case VertexFormat::FLOAT2:
    case VertexFormat::FLOAT3:
    case VertexFormat::FLOAT4: return STORE_FLOAT;
    case VertexFormat::SHORT1:
    case VertexFormat::SHORT2:
    case VertexFormat::SHORT3:
    case VertexFormat::SHORT4: return STORE_SHORT;
    case VertexFormat::BYTE4: return STORE_UBYTE;
    case VertexFormat::PACKED5551: return STORE_PACKED;
    case VertexFormat::HALF2:
    case VertexFormat::HALF3:
    case VertexFormat::HALF4: return STORE_HALF;
    default: return STORE_BYTE;
  }
}

}  // namespace

// Zeroing sets every data type to format 0, the first table entry, which addTextureCoordinate
// treats as a free slot.
VertexFormat::VertexFormat() : m_alignVertex(1), m_alignEach(1) {
  std::memset(m_formats, 0, sizeof m_formats);
}

// Two 4-bit formats share a byte: an even type uses the low nibble and an odd type the high one;
// for example, type 5 goes to byte 2 with shift 4. The other nibble is kept.
void VertexFormat::setDataFormat(int type, DataFormat fmt) {
  assert(fmt >= NONE && fmt < HALF4 && "the format does not fit in a layout");
  uint8_t& b = m_formats[type >> 1];
  const int shift = (type & 1) * 4;
  b = uint8_t((b & ~(0xF << shift)) | (fmt & 0xF) << shift);
}

void VertexFormat::addPosition(DataFormat fmt) { setDataFormat(POSITION, fmt); }

void VertexFormat::addTransformedPosition(DataFormat fmt) {
  setDataFormat(TRANSFORMED_POSITION, fmt);
}

void VertexFormat::addDiffuse(DataFormat fmt) { setDataFormat(DIFFUSE, fmt); }

// Takes the first of the four texture slots still at NONE; when all four are in use, the call does
// nothing.
void VertexFormat::addTextureCoordinate(DataFormat fmt) {
  for (int t = TEXCOORD0; t <= TEXCOORD3; ++t) {
    if (getDataFormat(DataType(t)) == NONE) {
      setDataFormat(t, fmt);
      return;
    }
  }
}

// Must be a power of two, because getDataSizeAligned rounds up with a bit mask rather than a
// division.
void VertexFormat::setAlignEach(int align) {
  assert(align >= 1 && align <= 128 && (align & (align - 1)) == 0);
  m_alignEach = uint8_t(align);
}

VertexFormat::DataFormat VertexFormat::getDataFormat(DataType type) const {
  return DataFormat((m_formats[type >> 1] >> ((type & 1) * 4)) & 0xF);
}

// Each component is rounded up to m_alignEach, then the total is rounded up to m_alignVertex by
// division; FLOAT3 (12) plus BYTE4 (4) with an alignEach of 8 gives 16 + 8 = 24.
int VertexFormat::vertexSize() const {
  int size = 0;
  for (int t = 0; t < DATATYPE_COUNT; ++t) size += getDataSizeAligned(getDataFormat(DataType(t)), m_alignEach);
  const int a = m_alignVertex;
  return (size + a - 1) / a * a;
}

// Only the packed formats are compared, not the alignments.
bool VertexFormat::operator==(const VertexFormat& other) const {
  return std::memcmp(m_formats, other.m_formats, sizeof m_formats) == 0;
}

int VertexFormat::getDataSize(DataFormat fmt) { return known(fmt) ? FORMAT_INFO[fmt].size : 0; }

int VertexFormat::getDataDim(DataFormat fmt) { return known(fmt) ? FORMAT_INFO[fmt].dim : 0; }

// SHORT3 with align 4: (6 + 3) & ~3 = 8.
int VertexFormat::getDataSizeAligned(DataFormat fmt, int align) {
  return (getDataSize(fmt) + align - 1) & ~(align - 1);
}

// Integer values are not normalized, so a short of 300 becomes 300.0; values past dim stay 0.
// Bytes are read little-endian whatever the host order.
void VertexFormat::getData(DataFormat fmt, const void* data, math::float4* v) {
  if (!known(fmt) || fmt == NONE) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  float out[4] = {0.f, 0.f, 0.f, 0.f};
  const int dim = FORMAT_INFO[fmt].dim;
  switch (storageOf(fmt)) {
    case STORE_FLOAT: std::memcpy(out, p, sizeof(float) * dim); break;
    case STORE_SHORT:
      // The cast through int16_t restores the sign, so 0xFFFF gives -1.
      for (int i = 0; i < dim; ++i) out[i] = float(int16_t(uint16_t(p[2 * i] | p[2 * i + 1] << 8)));
      break;
    case STORE_BYTE:
      for (int i = 0; i < dim; ++i) out[i] = float(int8_t(p[i]));
      break;
    case STORE_UBYTE:
      for (int i = 0; i < dim; ++i) out[i] = float(p[i]);
      break;
    case STORE_PACKED: {
      const unsigned w = p[0] | p[1] << 8;
      out[0] = float(w & 31);
      out[1] = float((w >> 5) & 31);
      out[2] = float((w >> 10) & 31);
      out[3] = float(w >> 15);
      break;
    }
    case STORE_HALF:
      for (int i = 0; i < dim; ++i) out[i] = halfToFloat(uint16_t(p[2 * i] | p[2 * i + 1] << 8));
      break;
  }
  *v = math::float4(out[0], out[1], out[2], out[3]);
}

// Integer formats are saturated to their type's range, and values past dim are ignored.
void VertexFormat::setData(DataFormat fmt, void* data, const math::float4& v) {
  if (!known(fmt) || fmt == NONE) return;
  uint8_t* p = static_cast<uint8_t*>(data);
  const float in[4] = {v.x, v.y, v.z, v.w};
  const int dim = FORMAT_INFO[fmt].dim;
  switch (storageOf(fmt)) {
    case STORE_FLOAT: std::memcpy(p, in, sizeof(float) * dim); break;
    case STORE_SHORT:
      for (int i = 0; i < dim; ++i) {
        const uint16_t s = uint16_t(saturate(in[i], -32768, 32767));
        p[2 * i] = uint8_t(s);
        p[2 * i + 1] = uint8_t(s >> 8);
      }
      break;
    case STORE_BYTE:
      for (int i = 0; i < dim; ++i) p[i] = uint8_t(saturate(in[i], -128, 127));
      break;
    case STORE_UBYTE:
      for (int i = 0; i < dim; ++i) p[i] = uint8_t(saturate(in[i], 0, 255));
      break;
    case STORE_PACKED: {
      // Each of x, y and z is saturated to int and keeps only its low 5 bits, so 33 stores 1; w
      // sets the top bit whenever it saturates to anything other than 0.
      const int bigInt = 0x7FFFFFFF;
      unsigned w = 0;
      for (int i = 0; i < 3; ++i) w |= unsigned(saturate(in[i], -bigInt - 1, bigInt) & 31) << (5 * i);
      if (saturate(in[3], -bigInt - 1, bigInt) != 0) w |= 0x8000;
      p[0] = uint8_t(w);
      p[1] = uint8_t(w >> 8);
      break;
    }
    case STORE_HALF:
      for (int i = 0; i < dim; ++i) {
        const uint16_t h = floatToHalf(in[i]);
        p[2 * i] = uint8_t(h);
        p[2 * i + 1] = uint8_t(h >> 8);
      }
      break;
  }
}

// When the formats match, bytes are copied, with a single memmove when both pitches equal the
// size. Otherwise each element goes through a float4, so FLOAT to SHORT saturates. A zero-size
// format with matching formats writes nothing.
void VertexFormat::copyData(void* dst, int dstPitch, DataFormat dstFmt, const void* src,
                            int srcPitch, DataFormat srcFmt, int count) {
  if (count <= 0) return;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  if (dstFmt == srcFmt) {
    const int size = getDataSize(srcFmt);
    if (size == 0) return;
    if (dstPitch == size && srcPitch == size) {
      std::memmove(d, s, size_t(count) * size_t(size));
    } else {
      for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch) std::memmove(d, s, size_t(size));
    }
    return;
  }
  for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch) {
    math::float4 v(0.f, 0.f, 0.f, 0.f);
    getData(srcFmt, s, &v);
    setData(dstFmt, d, v);
  }
}

}  // namespace gr
