// The device-independent primitive: one block of vertex components and indices, with
// typed access to vertex data, indices, ranges and bounds, bones and triangle order.
#include <gr/DIPrimitive.h>

#include <gr/GraphicsException.h>
#include <gr/SortBuffer.h>
#include <lang/Format.h>
#include <lang/Math.h>
#include <lang/OutOfMemoryException.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace gr {

namespace {

// True for component types the format can describe; an out-of-range type then reads as absent
// instead of indexing m_pointers.
bool isDataType(int type) { return type >= 0 && type < VertexFormat::DATATYPE_COUNT; }

// Vertex data read in chunks of this many elements by the whole-primitive passes.
const int CHUNK = 64;

// Bone numbers a vertex can name: one byte each in the used-bone array, with 255
// left out so that the count of distinct bones fits in a byte.
const int MAX_BONE = 254;

}  // namespace

// Starts with no block; the scale-bias (1, 0, 0, 0) is the value the identity flag stands for, so
// the flag starts true.
DIPrimitive::DIPrimitive()
    : m_positionScaleBias(1.f, 0.f, 0.f, 0.f),
      m_texCoordScaleBias(1.f, 0.f, 0.f, 0.f),
      m_boundMin(),
      m_boundMax(),
      m_boundRadius(0.f),
      m_block(nullptr),
      m_pointers(),
      m_vertices(0),
      m_indices(0),
      m_vertexBegin(0),
      m_vertexEnd(0),
      m_indexBegin(0),
      m_indexEnd(0),
      m_texCoordScaleBiasIdentity(true) {}

DIPrimitive::~DIPrimitive() { empty(); }

// Clears counts, ranges, format and used bones, then frees the block; on an already empty
// primitive it only deletes a null pointer.
void DIPrimitive::empty() {
  m_usedBones.resize(0);
  m_format = VertexFormat();
  m_vertices = 0;
  m_indices = 0;
  m_vertexBegin = 0;
  m_vertexEnd = 0;
  m_indexBegin = 0;
  m_indexEnd = 0;
  deallocate();
}

// Throws unless first to first + count - 1 lies inside 0 to limit - 1, summing in long long; a
// zero count passes for any first. Example: first 10, count 5, limit 12 reports 10 to 14 outside 0
// to 11.
void DIPrimitive::checkElements(int first, int count, int limit, const char* what) {
  if (count == 0) return;
  if (first < 0 || count < 0 || (long long)first + count > limit)
    lang::throwError(GraphicsException(
        lang::Format("Primitive {0} {1} to {2} outside 0 to {3}", what, first, (long long)first + count - 1, limit - 1)));
}

// Indices are stored as 16-bit values, hence the 65535 cap; both counts are checked before the old
// data is released.
void DIPrimitive::setFormat(const VertexFormat& format, int vertices, int indices) {
  if (vertices < 0) lang::throwError(GraphicsException(lang::Format("Primitive vertex count {0} is negative", vertices)));
  if (indices < 0 || indices > 65535)
    lang::throwError(GraphicsException(lang::Format("Primitive index count {0} outside 0 to 65535", indices)));
  // The old block is freed before the new one is allocated, so at most one is held.
  empty();
  m_format = format;
  m_vertices = vertices;
  m_indices = indices;
  m_vertexBegin = 0;
  m_vertexEnd = vertices;
  m_indexBegin = 0;
  m_indexEnd = indices;
  // On a failed allocation the counts just set are cleared again, leaving an empty primitive
  // rather than counts with no storage.
  try {
    allocate(format, vertices, indices);
  } catch (...) {
    empty();
    throw;
  }
}

// Lays out each present component as one contiguous array over all vertices, then the 16-bit
// indices, in a single zeroed block. Example: a component of aligned size 12 over 5 vertices takes
// 60 bytes, and the next starts at offset 60.
void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices) {
  long long offsets[POINTERS] = {};
  long long size = 0;
  for (int type = 0; type < VertexFormat::DATATYPE_COUNT; ++type) {
    const VertexFormat::DataFormat df = format.getDataFormat(VertexFormat::DataType(type));
    // -1 marks a component the format leaves out; its pointer ends up null.
    offsets[type] = -1;
    if (df == VertexFormat::NONE) continue;
    offsets[type] = size;
    size += (long long)VertexFormat::getDataSizeAligned(df, format.alignEach()) * vertices;
  }
  // The indices start at an even offset even when the components are not aligned.
  size = (size + 1) & ~1LL;
  // Example: components ending at byte 61 put the indices at 62; with no indices the index pointer
  // stays null.
  offsets[INDEX_POINTER] = indices > 0 ? size : -1;
  size += 2LL * indices;
  // Sizes are summed in long long and refused above INT_MAX, so huge vertex counts throw instead
  // of wrapping.
  if (size > INT_MAX) lang::throw_OutOfMemoryException();

  // At least one byte is allocated, so even an empty format owns a block; the () zero-fills it, so
  // unwritten components and indices read as zero.
  m_block = new (std::nothrow) uint8_t[size > 0 ? size : 1]();
  if (!m_block) lang::throw_OutOfMemoryException();
  // Only slots up to INDEX_POINTER with an offset get a pointer into the block; the rest stay
  // null.
  for (int i = 0; i < POINTERS; ++i) m_pointers[i] = offsets[i] >= 0 && i <= INDEX_POINTER ? m_block + offsets[i] : nullptr;
}

// Every pointer is nulled too, so none keeps pointing into the freed block.
void DIPrimitive::deallocate() {
  delete[] m_block;
  m_block = nullptr;
  for (uint8_t*& p : m_pointers) p = nullptr;
}

// --------------------------------------------------------------------------------
// Vertex data

void DIPrimitive::getVertexDataPtr(VertexFormat::DataType type, uint8_t** data, int* pitch) {
  *data = isDataType(type) ? m_pointers[type] : nullptr;
  *pitch = *data ? VertexFormat::getDataSizeAligned(m_format.getDataFormat(type), m_format.alignEach()) : 0;
}

// Pitch is always 2 since indices are uint16_t; data is null when the primitive has no indices.
void DIPrimitive::getIndexDataPtr(uint16_t** data, int* pitch) {
  *data = reinterpret_cast<uint16_t*>(m_pointers[INDEX_POINTER]);
  *pitch = 2;
}

// Converts count elements of the caller's format into the stored format from vertex first on; a
// component the format lacks is skipped before the range is even checked.
void DIPrimitive::setVertexData(VertexFormat::DataType type, int first, const void* data,
                                VertexFormat::DataFormat format, int count) {
  uint8_t* array;
  int pitch;
  getVertexDataPtr(type, &array, &pitch);
  if (!array) return;
  checkElements(first, count, m_vertices, "vertices");
  if (count == 0) return;
  // The source stride is the unaligned size of the given format, so input arrays are read tightly
  // packed.
  VertexFormat::copyData(array + (long long)first * pitch, pitch, m_format.getDataFormat(type), data,
                         VertexFormat::getDataSize(format), format, count);
}

// Checks the range first, then converts to float4; an absent component fills the output with zeros
// instead of failing.
void DIPrimitive::getVertexData(VertexFormat::DataType type, int first, math::float4* data, int count) {
  checkElements(first, count, m_vertices, "vertices");
  if (count == 0) return;
  uint8_t* array;
  int pitch;
  getVertexDataPtr(type, &array, &pitch);
  if (!array) {
    std::fill(data, data + count, math::float4(0.f, 0.f, 0.f, 0.f));
    return;
  }
  VertexFormat::copyData(data, sizeof(math::float4), VertexFormat::FLOAT4, array + (long long)first * pitch, pitch,
                         m_format.getDataFormat(type), count);
}

void DIPrimitive::setVertexPositions(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::POSITION, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexTransformedPositions(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::TRANSFORMED_POSITION, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexNormals(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::NORMAL, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexDiffuseColors(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DIFFUSE, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexSpecularColors(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::SPECULAR, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexTangents(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::TANGENT, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexBoneWeights(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::BONE_WEIGHTS, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexBoneIndices(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::BONE_INDICES, first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::setVertexTextureCoordinates(int set, int first, const math::float4* data, int count) {
  // Only coordinate sets 0 to 3 exist; any other set is ignored without a range check.
  if (set < 0 || set > 3) return;
  setVertexData(VertexFormat::DataType(VertexFormat::TEXCOORD0 + set), first, data, VertexFormat::FLOAT4, count);
}

void DIPrimitive::getVertexPositions(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::POSITION, first, data, count);
}

void DIPrimitive::getVertexNormals(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::NORMAL, first, data, count);
}

void DIPrimitive::getVertexDiffuseColors(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::DIFFUSE, first, data, count);
}

void DIPrimitive::getVertexSpecularColors(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::SPECULAR, first, data, count);
}

void DIPrimitive::getVertexTangents(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::TANGENT, first, data, count);
}

void DIPrimitive::getVertexBoneWeights(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::BONE_WEIGHTS, first, data, count);
}

void DIPrimitive::getVertexBoneIndices(int first, math::float4* data, int count) {
  getVertexData(VertexFormat::BONE_INDICES, first, data, count);
}

void DIPrimitive::getVertexTextureCoordinates(int set, int first, math::float4* data, int count) {
  // An unknown set still has its range checked and reads as zeros, like an absent component.
  if (set < 0 || set > 3) {
    checkElements(first, count, m_vertices, "vertices");
    std::fill(data, data + (count > 0 ? count : 0), math::float4(0.f, 0.f, 0.f, 0.f));
    return;
  }
  getVertexData(VertexFormat::DataType(VertexFormat::TEXCOORD0 + set), first, data, count);
}

void DIPrimitive::setVertexPositionScaleBias(const math::float4& scaleBias) { m_positionScaleBias = scaleBias; }

void DIPrimitive::setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) {
  m_texCoordScaleBias = scaleBias;
  // The flag, reported by vertexTextureCoordinateScaleBiasIsIdentity, holds only for exactly (1,
  // 0, 0, 0); the position scale-bias keeps no such flag.
  m_texCoordScaleBiasIdentity = scaleBias.x == 1.f && scaleBias.y == 0.f && scaleBias.z == 0.f && scaleBias.w == 0.f;
}

// --------------------------------------------------------------------------------
// Indices

void DIPrimitive::setIndexData(int first, const void* data, int size, int count) {
  // Source elements may be 1, 2 or 4 bytes wide; any other width returns without writing or
  // throwing.
  if (size != 1 && size != 2 && size != 4) return;
  checkElements(first, count, m_indices, "indices");
  if (count <= 0) return;
  uint16_t* indices;
  int pitch;
  getIndexDataPtr(&indices, &pitch);
  const uint8_t* src = static_cast<const uint8_t*>(data);
  // Everything is checked before anything is written, so a bad index changes nothing.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      unsigned int value;
      if (size == 1) {
        value = src[i];
      } else if (size == 2) {
        uint16_t v;
        // memcpy reads the value without assuming the caller's bytes are aligned for uint16_t.
        std::memcpy(&v, src + 2 * i, 2);
        value = v;
      } else {
        uint32_t v;
        std::memcpy(&v, src + 4 * i, 4);
        value = v;
      }
      // Only the low 16 bits are kept: a 4-byte value of 65537 becomes index 1 and is checked as
      // 1.
      value &= 0xFFFF;
      if (pass == 0 && int(value) >= m_vertices)
        lang::throwError(GraphicsException(
            lang::Format("Primitive index {0} refers past the last of {1} vertices", int(value), m_vertices)));
      if (pass == 1) indices[first + i] = uint16_t(value);
    }
  }
}

// Same low-16-bit rule as setIndexData, with every value checked before any is written: -1 becomes
// 65535, which fails unless there are more than 65535 vertices.
void DIPrimitive::setIndices(int first, const int* data, int count) {
  checkElements(first, count, m_indices, "indices");
  if (count <= 0) return;
  for (int i = 0; i < count; ++i)
    if (int(data[i] & 0xFFFF) >= m_vertices)
      lang::throwError(GraphicsException(
          lang::Format("Primitive index {0} refers past the last of {1} vertices", int(data[i] & 0xFFFF), m_vertices)));
  uint16_t* indices;
  int pitch;
  getIndexDataPtr(&indices, &pitch);
  for (int i = 0; i < count; ++i) indices[first + i] = uint16_t(data[i] & 0xFFFF);
}

// Stored indices come out as ints from 0 to 65535.
void DIPrimitive::getIndices(int first, int* data, int count) {
  checkElements(first, count, m_indices, "indices");
  if (count <= 0) return;
  uint16_t* indices;
  int pitch;
  getIndexDataPtr(&indices, &pitch);
  for (int i = 0; i < count; ++i) data[i] = indices[first + i];
}

// --------------------------------------------------------------------------------
// Ranges, bounds and plain values

void DIPrimitive::setVertexRangeBegin(int begin) { m_vertexBegin = begin; }
void DIPrimitive::setVertexRangeEnd(int end) { m_vertexEnd = end; }
// Index range values are kept to 16 bits, so 65536 stores as 0; vertex range values are stored as
// given, unchecked.
void DIPrimitive::setIndexRangeBegin(int begin) { m_indexBegin = begin & 0xFFFF; }
void DIPrimitive::setIndexRangeEnd(int end) { m_indexEnd = end & 0xFFFF; }
int DIPrimitive::vertexRangeBegin() const { return m_vertexBegin; }
int DIPrimitive::vertexRangeEnd() const { return m_vertexEnd; }
int DIPrimitive::indexRangeBegin() const { return m_indexBegin; }
int DIPrimitive::indexRangeEnd() const { return m_indexEnd; }

// Stored as given; nothing here derives the bound from the vertices.
void DIPrimitive::setBound(const math::float3& boundMin, const math::float3& boundMax, float boundRadius) {
  m_boundMin = boundMin;
  m_boundMax = boundMax;
  m_boundRadius = boundRadius;
}

const math::float3& DIPrimitive::boundMin() const { return m_boundMin; }
const math::float3& DIPrimitive::boundMax() const { return m_boundMax; }
float DIPrimitive::boundRadius() const { return m_boundRadius; }
int DIPrimitive::vertices() const { return m_vertices; }
int DIPrimitive::indices() const { return m_indices; }
const VertexFormat& DIPrimitive::vertexFormat() const { return m_format; }
bool DIPrimitive::vertexTextureCoordinateScaleBiasIsIdentity() const { return m_texCoordScaleBiasIdentity; }
const math::float4& DIPrimitive::vertexTextureCoordinateScaleBias() const { return m_texCoordScaleBias; }
const math::float4& DIPrimitive::vertexPositionScaleBias() const { return m_positionScaleBias; }

// --------------------------------------------------------------------------------
// Bones

void DIPrimitive::setUsedBones(const uint8_t* bones, int count) {
  // More than 255 throws; zero or a negative count clears the list without reading bones.
  if (count > 255)
    lang::throwError(GraphicsException(lang::Format("Used bone count {0} outside 0 to 255", count)));
  if (count <= 0) {
    m_usedBones.resize(0);
    return;
  }
  m_usedBones.resize(count);
  std::memcpy(m_usedBones.data(), bones, size_t(count));
}

// Null when no bones are listed.
const uint8_t* DIPrimitive::usedBoneArray() const { return m_usedBones.size() > 0 ? m_usedBones.data() : nullptr; }

int DIPrimitive::usedBones() const { return m_usedBones.size(); }

// Renumbers bone indices so the weighted bones become 0, 1, 2 and so on in ascending bone order,
// recording the original numbers with setUsedBones. Example: weighted bones 3 and 7 get positions
// 0 and 1, the used list is {3, 7}, and a vertex naming 7 then names 1.
void DIPrimitive::packBones() {
  // Without a bone index component nothing is packed and the used-bone list stays as it was.
  if (m_format.getDataFormat(VertexFormat::BONE_INDICES) == VertexFormat::NONE) return;

  // First pass: which bones carry weight. A bad bone number stops everything before
  // any vertex is rewritten.
  bool used[MAX_BONE + 1] = {};
  math::float4 bones[CHUNK], weights[CHUNK];
  for (int first = 0; first < m_vertices; first += CHUNK) {
    const int n = std::min(CHUNK, m_vertices - first);
    getVertexBoneIndices(first, bones, n);
    getVertexBoneWeights(first, weights, n);
    for (int v = 0; v < n; ++v) {
      const float w[4] = {weights[v].x, weights[v].y, weights[v].z, weights[v].w};
      const float b[4] = {bones[v].x, bones[v].y, bones[v].z, bones[v].w};
      for (int k = 0; k < 4; ++k) {
        // Only weights above zero count; written this way, NaN weights are skipped too.
        if (!(w[k] > 0.f)) continue;
        const int bone = lang::Math::saturateToInt(b[k]);
        if (bone < 0 || bone > MAX_BONE)
          lang::throwError(GraphicsException(
              lang::Format("Bone number {0} of vertex {1} outside 0 to {2}", b[k], first + v, MAX_BONE)));
        used[bone] = true;
      }
    }
  }

  // position maps an original bone number to its packed number; packed lists the originals in
  // packed order.
  uint8_t position[MAX_BONE + 1] = {};
  uint8_t packed[MAX_BONE + 1];
  int count = 0;
  for (int bone = 0; bone <= MAX_BONE; ++bone)
    if (used[bone]) {
      position[bone] = uint8_t(count);
      packed[count++] = uint8_t(bone);
    }
  // count can reach 255, bones 0 to 254, which is the most setUsedBones accepts.
  setUsedBones(packed, count);

  // Second pass rewrites indices only, leaving weights as they are; a bone with no weight
  // anywhere, including an out-of-range bone on a zero weight, is written as 0.
  for (int first = 0; first < m_vertices; first += CHUNK) {
    const int n = std::min(CHUNK, m_vertices - first);
    getVertexBoneIndices(first, bones, n);
    for (int v = 0; v < n; ++v) {
      float* b[4] = {&bones[v].x, &bones[v].y, &bones[v].z, &bones[v].w};
      for (int k = 0; k < 4; ++k) {
        const int bone = lang::Math::saturateToInt(*b[k]);
        *b[k] = bone >= 0 && bone <= MAX_BONE && used[bone] ? float(position[bone]) : 0.f;
      }
    }
    setVertexBoneIndices(first, bones, n);
  }
}

// --------------------------------------------------------------------------------
// Triangle order

math::float3 DIPrimitive::center() {
  // Starting at the float extremes lets the first position set both bounds; with no vertices the
  // result is the midpoint of MAX and -MAX, which is 0.
  float lo[3] = {lang::Float::MAX_VALUE, lang::Float::MAX_VALUE, lang::Float::MAX_VALUE};
  float hi[3] = {-lang::Float::MAX_VALUE, -lang::Float::MAX_VALUE, -lang::Float::MAX_VALUE};
  math::float4 p[CHUNK];
  for (int first = 0; first < m_vertices; first += CHUNK) {
    const int n = std::min(CHUNK, m_vertices - first);
    getVertexPositions(first, p, n);
    for (int v = 0; v < n; ++v) {
      const float c[3] = {p[v].x, p[v].y, p[v].z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    }
  }
  // Halved before adding, so that positions near the float limit cannot overflow.
  return math::float3(lo[0] * .5f + hi[0] * .5f, lo[1] * .5f + hi[1] * .5f, lo[2] * .5f + hi[2] * .5f);
}

// order names the triangle to place at each position, and temp needs room for all whole-triangle
// indices. Example: order {2, 0, 1} moves triangle 2's three indices first; a trailing index count
// not divisible by three stays in place.
void DIPrimitive::reorderTriangles(const uint16_t* order, uint16_t* temp) {
  if (m_indices < 1) return;
  const int triangles = m_indices / 3;
  uint16_t* indices;
  int pitch;
  getIndexDataPtr(&indices, &pitch);
  for (int i = 0; i < triangles; ++i) {
    // Triangle numbers come from uint16_t, so only the upper limit needs checking.
    const int t = order[i];
    if (t >= triangles)
      lang::throwError(GraphicsException(lang::Format("Triangle {0} outside 0 to {1}", t, triangles - 1)));
    temp[3 * i] = indices[3 * t];
    temp[3 * i + 1] = indices[3 * t + 1];
    temp[3 * i + 2] = indices[3 * t + 2];
  }
  // Copied back in one step after gathering, since gathering in place would overwrite triangles
  // not yet read.
  std::memcpy(indices, temp, sizeof(uint16_t) * 3 * size_t(triangles));
}

// Fills order with 0 to triangles - 1 and distances with each centroid's squared distance from
// viewPosition; indexed primitives take vertices from the index list, others use three consecutive
// vertices per triangle.
void DIPrimitive::getTriangleDistances(const math::float3& viewPosition, const math::float4x4& world,
                                       const math::float4x4* bones, int boneCount, uint16_t* order,
                                       float* distances, int triangles) {
  if (triangles <= 0) return;
  const bool indexed = m_indices > 0;
  // The product is taken in long long and compared against the indices, or against the vertices
  // when there are none.
  if (3LL * triangles > (indexed ? m_indices : m_vertices))
    lang::throwError(GraphicsException(lang::Format("Triangle count {0} exceeds the primitive", triangles)));
  // Skinning needs a bone array, a positive bone count and a bone weight component; otherwise
  // positions go through world instead.
  const bool skinned =
      bones && boneCount > 0 && m_format.getDataFormat(VertexFormat::BONE_WEIGHTS) != VertexFormat::NONE;
  uint16_t* indices;
  int pitch;
  getIndexDataPtr(&indices, &pitch);
  const math::float4 view(viewPosition, 1.f);

  for (int i = 0; i < triangles; ++i) {
    float sum[3] = {0.f, 0.f, 0.f};
    for (int k = 0; k < 3; ++k) {
      const int vertex = indexed ? indices[3 * i + k] : 3 * i + k;
      if (vertex >= m_vertices)
        lang::throwError(GraphicsException(
            lang::Format("Primitive index {0} refers past the last of {1} vertices", vertex, m_vertices)));
      math::float4 p;
      getVertexPositions(vertex, &p, 1);
      if (skinned) {
        // Blend of the first two bones, by the first weight. The bone matrices are
        // read as sixteen floats in storage order with the translation in the
        // fourth row.
        math::float4 w, b;
        getVertexBoneWeights(vertex, &w, 1);
        getVertexBoneIndices(vertex, &b, 1);
        const int i0 = lang::Math::saturateToInt(b.x);
        const int i1 = lang::Math::saturateToInt(b.y);
        if (i0 < 0 || i0 >= boneCount || i1 < 0 || i1 >= boneCount)
          lang::throwError(GraphicsException(
              lang::Format("Bone number {0} or {1} of vertex {2} outside 0 to {3}", b.x, b.y, vertex, boneCount - 1)));
        const math::float4x4& m0 = bones[i0];
        const math::float4x4& m1 = bones[i1];
        const float a[3] = {m0.m00 * p.x + m0.m01 * p.y + m0.m02 * p.z + m0.m30,
                            m0.m10 * p.x + m0.m11 * p.y + m0.m12 * p.z + m0.m31,
                            m0.m20 * p.x + m0.m21 * p.y + m0.m22 * p.z + m0.m32};
        const float c[3] = {m1.m00 * p.x + m1.m01 * p.y + m1.m02 * p.z + m1.m30,
                            m1.m10 * p.x + m1.m11 * p.y + m1.m12 * p.z + m1.m31,
                            m1.m20 * p.x + m1.m21 * p.y + m1.m22 * p.z + m1.m32};
        // Example: weight 0.75 gives three quarters of the first bone's result plus one quarter of
        // the second; further weights and bones are ignored.
        for (int j = 0; j < 3; ++j) sum[j] += w.x * a[j] + (1.f - w.x) * c[j];
      } else {
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
      }
    }
    const float third = 0.33333334f;
    math::float4 centroid(sum[0] * third, sum[1] * third, sum[2] * third, 1.f);
    // Skinned centroids stay as the bone matrices left them, without the world transform.
    if (!skinned) centroid = world.transform(centroid);
    const math::float4 d = centroid - view;
    order[i] = uint16_t(i);
    // d.w is 0 whenever the centroid's w stays 1; no square root is taken, because squared
    // distances sort in the same order.
    distances[i] = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
  }
}

// The buffer's first triangles shorts hold the order, the shorts after them are the scratch
// reorderTriangles copies through, and the floats hold the distances.
void DIPrimitive::sortTriangles(const math::float3& viewPosition, const math::float4x4& world,
                                const math::float4x4* bones, int boneCount, SortBuffer* buffer,
                                bool farthestFirst) {
  // With no indices triangles is 0, so nothing is measured or reordered and non-indexed primitives
  // keep their order.
  const int triangles = m_indices / 3;
  buffer->reset(m_indices + triangles, triangles);
  uint16_t* order = buffer->shorts();
  uint16_t* temp = order + triangles;
  const float* distances = buffer->floats();
  getTriangleDistances(viewPosition, world, bones, boneCount, order, buffer->floats(), triangles);
  // NaN distances sort after every number in either direction, which keeps the
  // comparison a strict weak order.
  std::sort(order, order + triangles, [distances, farthestFirst](uint16_t a, uint16_t b) {
    const float da = distances[a], db = distances[b];
    if (std::isnan(da)) return false;
    if (std::isnan(db)) return true;
    // std::sort is not stable, so triangles at equal distance may end up in any order.
    return farthestFirst ? da > db : da < db;
  });
  reorderTriangles(order, temp);
}

// Front to back puts the nearest triangles first; back to front below puts the farthest first.
void DIPrimitive::sortFrontToBack(const math::float3& viewPosition, const math::float4x4& world,
                                  const math::float4x4* bones, int boneCount, SortBuffer* buffer) {
  sortTriangles(viewPosition, world, bones, boneCount, buffer, false);
}

void DIPrimitive::sortBackToFront(const math::float3& viewPosition, const math::float4x4& world,
                                  const math::float4x4* bones, int boneCount, SortBuffer* buffer) {
  sortTriangles(viewPosition, world, bones, boneCount, buffer, true);
}

void DIPrimitive::sortInsideOut(SortBuffer* buffer) {
  // Sorts by distance from the middle of the position bounds, with an identity world and no bones;
  // inside-out puts the triangles nearest that middle first.
  sortTriangles(center(), math::float4x4(1.f), nullptr, 0, buffer, false);
}

void DIPrimitive::sortOutsideIn(SortBuffer* buffer) {
  // Outside-in puts the triangles farthest from the middle first.
  sortTriangles(center(), math::float4x4(1.f), nullptr, 0, buffer, true);
}

}  // namespace gr
