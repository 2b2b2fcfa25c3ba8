#ifndef GR_DIPRIMITIVE_H
#define GR_DIPRIMITIVE_H

#include <gr/Primitive.h>
#include <lang/Array.h>
#include <math/float3.h>
#include <math/float4.h>
#include <math/float4x4.h>

#include <cstdint>

namespace gr {

class SortBuffer;

/// A primitive whose vertex and index data live in system memory: typed access to
/// every kind of vertex data, indices, ranges, bounds, bone packing and triangle
/// sorting. A back end derives from it and adds drawing.
///
/// The data is one zero-filled block: for each kind of vertex data the format has,
/// in DataType order, an array of vertices() elements of the kind's component size
/// rounded up to the format's component alignment (its pitch), then indices() 16-bit
/// indices.
///
/// Every element access checks its elements against the counts and throws
/// gr::GraphicsException outside them; index values written must lie below the vertex
/// count. Access to a kind the format lacks writes nothing and reads (0, 0, 0, 0).
class DIPrimitive : public Primitive {
 public:
  /// An empty primitive: no format, no data. Call setFormat before use.
  DIPrimitive();
  ~DIPrimitive() override;

  /// Replaces the layout and capacities, and with them all data: the old block goes
  /// (deallocate), the used bones are forgotten, the ranges become the whole vertex
  /// and index counts, and a new block is made (allocate). Throws
  /// gr::GraphicsException, leaving the primitive as it was, for a negative count or
  /// more than 65535 indices; lang::OutOfMemoryException when the block cannot be
  /// made.
  void setFormat(const VertexFormat& format, int vertices, int indices);
  /// Makes the data block for the stored format and counts.
  virtual void allocate(const VertexFormat& format, int vertices, int indices);
  /// Frees the data block.
  virtual void deallocate();

  void setVertexPositions(int first, const math::float4* data, int count) override;
  void setVertexPositionScaleBias(const math::float4& scaleBias) override;
  void setVertexTransformedPositions(int first, const math::float4* data, int count) override;
  void setVertexNormals(int first, const math::float4* data, int count) override;
  void setVertexDiffuseColors(int first, const math::float4* data, int count) override;
  void setVertexSpecularColors(int first, const math::float4* data, int count) override;
  void setVertexTangents(int first, const math::float4* data, int count) override;
  void setVertexBoneWeights(int first, const math::float4* data, int count) override;
  void setVertexBoneIndices(int first, const math::float4* data, int count) override;
  void setVertexTextureCoordinates(int set, int first, const math::float4* data, int count) override;
  void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) override;
  void setVertexData(VertexFormat::DataType type, int first, const void* data, VertexFormat::DataFormat format,
                     int count) override;
  void setIndexData(int first, const void* data, int size, int count) override;
  void setIndices(int first, const int* data, int count) override;
  /// Collects the bones that some vertex weights above 0 (bone numbers 0 to 254; a
  /// weighted bone outside them throws gr::GraphicsException and changes nothing),
  /// makes them the used-bone array in increasing order and rewrites all four bone
  /// indices of every vertex to positions in that array (0 for a bone not in it).
  /// Nothing without BONE_INDICES.
  void packBones() override;
  /// Throws gr::GraphicsException for more than 255 bones; 0 or less gives none.
  void setUsedBones(const uint8_t* bones, int count) override;

  void getVertexDataPtr(VertexFormat::DataType type, uint8_t** data, int* pitch) override;
  void getIndexDataPtr(uint16_t** data, int* pitch) override;

  void setVertexRangeBegin(int begin) override;
  void setVertexRangeEnd(int end) override;
  /// Index ranges keep the low 16 bits.
  void setIndexRangeBegin(int begin) override;
  void setIndexRangeEnd(int end) override;
  void setBound(const math::float3& boundMin, const math::float3& boundMax, float boundRadius) override;

  int vertexRangeBegin() const override;
  int vertexRangeEnd() const override;
  int indexRangeBegin() const override;
  int indexRangeEnd() const override;
  const uint8_t* usedBoneArray() const override;
  int usedBones() const override;
  int vertices() const override;
  int indices() const override;
  const VertexFormat& vertexFormat() const override;

  void getVertexPositions(int first, math::float4* data, int count) override;
  void getVertexNormals(int first, math::float4* data, int count) override;
  void getVertexDiffuseColors(int first, math::float4* data, int count) override;
  void getVertexSpecularColors(int first, math::float4* data, int count) override;
  void getVertexTangents(int first, math::float4* data, int count) override;
  void getVertexBoneWeights(int first, math::float4* data, int count) override;
  void getVertexBoneIndices(int first, math::float4* data, int count) override;
  void getVertexTextureCoordinates(int set, int first, math::float4* data, int count) override;
  void getVertexData(VertexFormat::DataType type, int first, math::float4* data, int count) override;
  void getIndices(int first, int* data, int count) override;

  bool vertexTextureCoordinateScaleBiasIsIdentity() const override;
  const math::float4& vertexTextureCoordinateScaleBias() const override;
  const math::float4& vertexPositionScaleBias() const override;
  const math::float3& boundMin() const override;
  const math::float3& boundMax() const override;
  float boundRadius() const override;

  /// The midpoint of the smallest box around all vertex positions; (0, 0, 0) without
  /// vertices.
  math::float3 center();

  /// Reorders the index triangles: triangle order[i] moves to place i, for each of the
  /// indices() / 3 triangles. temp holds as many 16-bit values as there are indices.
  /// Throws gr::GraphicsException for an order entry that is no triangle.
  void reorderTriangles(const uint16_t* order, uint16_t* temp);
  /// For each of the first triangles triangles (by index triple, or by three
  /// consecutive vertices without indices), sets order[i] = i and distances[i] to the
  /// squared distance of its centroid, moved by world (or, when bones are given and
  /// the format has BONE_WEIGHTS, skinned with its vertices' first two bones), from
  /// viewPosition. Throws gr::GraphicsException for a triangle or bone outside the
  /// data.
  void getTriangleDistances(const math::float3& viewPosition, const math::float4x4& world,
                            const math::float4x4* bones, int boneCount, uint16_t* order, float* distances,
                            int triangles);
  /// Sorts the index triangles by their distance from the view position: nearest
  /// first, or farthest first.
  void sortFrontToBack(const math::float3& viewPosition, const math::float4x4& world,
                       const math::float4x4* bones, int boneCount, SortBuffer* buffer);
  void sortBackToFront(const math::float3& viewPosition, const math::float4x4& world,
                       const math::float4x4* bones, int boneCount, SortBuffer* buffer);
  /// Sorts the index triangles by their distance from center(): nearest first, or
  /// farthest first.
  void sortInsideOut(SortBuffer* buffer);
  void sortOutsideIn(SortBuffer* buffer);

 protected:
  /// Throws gr::GraphicsException unless first to first + count - 1 lie within 0 to
  /// limit - 1 (count 0 is always within). what names the elements in the message.
  static void checkElements(int first, int count, int limit, const char* what);

 private:
  enum { POINTERS = 16, INDEX_POINTER = 12 };

  math::float4 m_positionScaleBias;   // kept only; (1, 0, 0, 0)
  math::float4 m_texCoordScaleBias;   // (s, bu, bv, 0); (1, 0, 0, 0)
  math::float3 m_boundMin;            // kept only
  math::float3 m_boundMax;
  float m_boundRadius;
  uint8_t* m_block;                   // the data block, owned; null when empty
  uint8_t* m_pointers[POINTERS];      // per data type its array in m_block (or null); 12: the indices
  lang::Array<uint8_t> m_usedBones;   // bone numbers, at most 255
  int m_vertices;                     // vertex capacity
  int m_indices;                      // index capacity, at most 65535
  int m_vertexBegin;                  // the range render draws
  int m_vertexEnd;
  int m_indexBegin;                   // 16 bits
  int m_indexEnd;                     // 16 bits
  VertexFormat m_format;
  bool m_texCoordScaleBiasIdentity;   // m_texCoordScaleBias is (1, 0, 0, 0)

  void empty();
  void sortTriangles(const math::float3& viewPosition, const math::float4x4& world,
                     const math::float4x4* bones, int boneCount, SortBuffer* buffer, bool farthestFirst);

  DIPrimitive(const DIPrimitive&) = delete;
  DIPrimitive& operator=(const DIPrimitive&) = delete;
};

}  // namespace gr

#endif
