#ifndef GR_VERTEXFORMAT_H
#define GR_VERTEXFORMAT_H

#include <math/float4.h>

#include <cstdint>

namespace gr {

/// The layout of one vertex: the storage format of each of twelve kinds of vertex
/// data, laid out in DataType order, and the alignments of components and of the
/// whole vertex. A plain 8-byte value, copied byte for byte.
///
/// The static functions convert single components between their stored form and a
/// math::float4. Multi-byte values are little-endian; a component's values are stored
/// one after the other (x, y, z, w). Component pointers need no alignment.
class VertexFormat {
 public:
  /// The kinds of vertex data, in the order they are laid out in a vertex.
  enum DataType : int32_t {
    POSITION = 0,              // model-space position
    TRANSFORMED_POSITION = 1,  // already transformed position
    BONE_WEIGHTS = 2,          // skinning weights
    BONE_INDICES = 3,          // skinning bone numbers
    NORMAL = 4,
    DIFFUSE = 5,               // diffuse colour
    SPECULAR = 6,              // specular colour
    TEXCOORD0 = 7,             // texture-coordinate sets 0 to 3
    TEXCOORD1 = 8,
    TEXCOORD2 = 9,
    TEXCOORD3 = 10,
    TANGENT = 11,
    /// The number of kinds; not a kind.
    DATATYPE_COUNT = 12
  };

  /// The storage of one component. Only NONE to HALF3 fit in a layout (4 bits per
  /// kind); HALF4 serves the conversions only.
  enum DataFormat : int32_t {
    NONE = 0,         // absent
    FLOAT1 = 1,       // 32-bit floats
    SHORT1 = 2,       // signed 16-bit integers
    BYTE1 = 3,        // signed 8-bit integers
    FLOAT2 = 4,
    SHORT2 = 5,
    BYTE2 = 6,
    FLOAT3 = 7,
    SHORT3 = 8,
    BYTE3 = 9,
    FLOAT4 = 10,
    SHORT4 = 11,
    BYTE4 = 12,       // four unsigned 8-bit integers 0 to 255 (colours)
    PACKED5551 = 13,  // one 16-bit word: x bits 0-4, y 5-9, z 10-14, w bit 15
    HALF2 = 14,       // IEEE 754 half-precision floats
    HALF3 = 15,
    HALF4 = 16
  };

  /// Every kind NONE, both alignments 1.
  VertexFormat();

  /// Set the format of POSITION, TRANSFORMED_POSITION or DIFFUSE, replacing an
  /// earlier one. The format must fit in a layout (not HALF4 or above).
  void addPosition(DataFormat fmt);
  void addTransformedPosition(DataFormat fmt);
  void addDiffuse(DataFormat fmt);
  /// Sets the first of TEXCOORD0 to TEXCOORD3 that is still NONE; once all four are
  /// set, the layout stays unchanged.
  void addTextureCoordinate(DataFormat fmt);

  /// The alignment, in bytes (a power of two, 1 to 128), to which every present
  /// component's size is rounded up.
  void setAlignEach(int align);
  int alignEach() const { return m_alignEach; }

  /// The format of a kind of data; NONE when absent.
  DataFormat getDataFormat(DataType type) const;

  /// Bytes of one vertex: the components' sizes, each rounded up to the component
  /// alignment, summed and rounded up to the vertex alignment.
  int vertexSize() const;

  /// True when all twelve formats are equal; the alignments are not compared.
  bool operator==(const VertexFormat& other) const;

  /// Bytes and number of values of one component; 0 for NONE and values above HALF4.
  static int getDataSize(DataFormat fmt);
  static int getDataDim(DataFormat fmt);
  /// getDataSize rounded up to a multiple of align, a power of two.
  static int getDataSizeAligned(DataFormat fmt, int align);

  /// Reads the component at data into *v: the stored values become x, y, z, w in
  /// order, the rest 0. Integers are read exactly (BYTE4 as 0 to 255, the other
  /// integer formats signed); PACKED5551 gives whole numbers 0 to 31 and w 0 or 1.
  /// For NONE and values above HALF4 *v is left unchanged.
  static void getData(DataFormat fmt, const void* data, math::float4* v);
  /// Writes the values of v that the format stores into the component at data.
  /// Integers are truncated toward zero and saturate: SHORT to -32768..32767, BYTE1 to
  /// BYTE3 to -128..127, BYTE4 to 0..255; NaN stores 0. PACKED5551 stores the low 5
  /// bits of x, y and z and sets bit 15 when w is not 0. Half values round the first
  /// dropped bit up, overflow to infinity and flush magnitudes below 2^-24 to +0.
  /// Nothing is written for NONE and values above HALF4.
  static void setData(DataFormat fmt, void* data, const math::float4& v);
  /// Converts count components from src (srcFmt, srcPitch bytes apart) to dst (dstFmt,
  /// dstPitch bytes apart). Equal formats are copied byte for byte, leaving the bytes
  /// between components untouched; other pairs go through a float4 cleared to 0.
  static void copyData(void* dst, int dstPitch, DataFormat dstFmt, const void* src,
                       int srcPitch, DataFormat srcFmt, int count);

 private:
  void setDataFormat(int type, DataFormat fmt);

  uint8_t m_formats[6];  // kind 2k in the low nibble of byte k, 2k + 1 in the high
  uint8_t m_alignVertex; // the vertex size is rounded up to a multiple of it
  uint8_t m_alignEach;   // each present component's size is rounded up to it
};

}  // namespace gr

#endif
