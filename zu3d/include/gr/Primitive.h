#ifndef GR_PRIMITIVE_H
#define GR_PRIMITIVE_H

#include <gr/ContextObject.h>
#include <gr/VertexFormat.h>
#include <math/float3.h>
#include <math/float4.h>

#include <cstdint>

namespace gr {

class Shader;

/// A batch of vertices, optionally with 16-bit indices, drawn as points, lines or
/// triangles with one shader.
///
/// Vertex data is read and written per kind (gr::VertexFormat::DataType) as float4
/// values, converted to and from the stored format. Element numbers and ranges must
/// lie within the primitive's vertex and index counts; the implementations of this
/// system throw gr::GraphicsException for accesses outside them.
///
/// Writers lock the primitive with LOCK_WRITE (gr::ContextObject::Lock) while they
/// write, so that an implementation that keeps a copy on the device can refresh it
/// when the lock ends.
class Primitive : public ContextObject {
 public:
  enum PrimType {
    PRIM_POINTS = 0,
    PRIM_LINES = 1,
    PRIM_LINESTRIP = 2,
    PRIM_TRIANGLES = 3,
    PRIM_TRIANGLESTRIP = 4,
    PRIM_TRIANGLEFAN = 5
  };

  /// The shader render draws with; the primitive holds a counted reference.
  virtual void setShader(Shader* shader) = 0;
  /// Nothing in the base.
  virtual void setPerspectiveCorrection(int enabled);
  /// Nothing in the base.
  virtual void setOpacity(int opacity);

  // Typed vertex writes: count values from data go to elements first to
  // first + count - 1. A kind the format lacks is ignored.
  virtual void setVertexPositions(int first, const math::float4* data, int count) = 0;
  /// Kept and returned only.
  virtual void setVertexPositionScaleBias(const math::float4& scaleBias) = 0;
  virtual void setVertexTransformedPositions(int first, const math::float4* data, int count) = 0;
  virtual void setVertexNormals(int first, const math::float4* data, int count) = 0;
  virtual void setVertexDiffuseColors(int first, const math::float4* data, int count) = 0;
  virtual void setVertexSpecularColors(int first, const math::float4* data, int count) = 0;
  virtual void setVertexTangents(int first, const math::float4* data, int count) = 0;
  virtual void setVertexBoneWeights(int first, const math::float4* data, int count) = 0;
  virtual void setVertexBoneIndices(int first, const math::float4* data, int count) = 0;
  /// set is the texture-coordinate set, 0 to 3.
  virtual void setVertexTextureCoordinates(int set, int first, const math::float4* data, int count) = 0;
  /// (s, bu, bv, 0): a texture coordinate (u, v) is drawn as (s * u + bu, s * v + bv).
  virtual void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) = 0;
  /// Writes count components of format, packed at their size, from data.
  virtual void setVertexData(VertexFormat::DataType type, int first, const void* data,
                             VertexFormat::DataFormat format, int count) = 0;
  /// Writes count indices of size bytes each (1, 2, or 4, of which the low 16 bits
  /// are kept) from position first on; other sizes write nothing.
  virtual void setIndexData(int first, const void* data, int size, int count) = 0;
  /// Writes the low 16 bits of count ints.
  virtual void setIndices(int first, const int* data, int count) = 0;
  /// Renumbers the bone indices to the bones actually weighted (see usedBoneArray).
  virtual void packBones() = 0;
  /// Replaces the used-bone array by a copy of count bytes (at most 255).
  virtual void setUsedBones(const uint8_t* bones, int count) = 0;

  /// Draws the vertex (or index) range with the shader.
  virtual void render() = 0;
  /// Nothing in the base.
  virtual void setWireframeColor(int color);

  /// The array of one kind of vertex data and the byte distance between its
  /// elements; null and 0 when the format lacks the kind. The pointer stays valid
  /// until the primitive is reallocated or destroyed.
  virtual void getVertexDataPtr(VertexFormat::DataType type, uint8_t** data, int* pitch) = 0;
  /// The 16-bit index array and 2; null when there are no indices.
  virtual void getIndexDataPtr(uint16_t** data, int* pitch) = 0;

  virtual void setVertexRangeBegin(int begin) = 0;
  virtual void setVertexRangeEnd(int end) = 0;
  virtual void setIndexRangeBegin(int begin) = 0;
  virtual void setIndexRangeEnd(int end) = 0;
  /// Kept and returned only.
  virtual void setBound(const math::float3& boundMin, const math::float3& boundMax, float boundRadius) = 0;

  virtual int vertexRangeBegin() const = 0;
  virtual int vertexRangeEnd() const = 0;
  virtual int indexRangeBegin() const = 0;
  virtual int indexRangeEnd() const = 0;
  /// The bones the vertices are weighted with, usedBones() of them; null when none.
  virtual const uint8_t* usedBoneArray() const = 0;
  virtual PrimType type() const = 0;
  virtual int usedBones() const = 0;
  virtual Shader* shader() const = 0;
  /// Vertex and index capacity.
  virtual int vertices() const = 0;
  virtual int indices() const = 0;
  virtual const VertexFormat& vertexFormat() const = 0;

  // Typed vertex reads, the counterparts of the writes above.
  virtual void getVertexPositions(int first, math::float4* data, int count) = 0;
  virtual void getVertexNormals(int first, math::float4* data, int count) = 0;
  virtual void getVertexDiffuseColors(int first, math::float4* data, int count) = 0;
  virtual void getVertexSpecularColors(int first, math::float4* data, int count) = 0;
  virtual void getVertexTangents(int first, math::float4* data, int count) = 0;
  virtual void getVertexBoneWeights(int first, math::float4* data, int count) = 0;
  virtual void getVertexBoneIndices(int first, math::float4* data, int count) = 0;
  virtual void getVertexTextureCoordinates(int set, int first, math::float4* data, int count) = 0;
  virtual void getVertexData(VertexFormat::DataType type, int first, math::float4* data, int count) = 0;
  /// Reads count indices as non-negative ints.
  virtual void getIndices(int first, int* data, int count) = 0;

  virtual bool vertexTextureCoordinateScaleBiasIsIdentity() const = 0;
  virtual const math::float4& vertexTextureCoordinateScaleBias() const = 0;
  virtual const math::float4& vertexPositionScaleBias() const = 0;
  virtual const math::float3& boundMin() const = 0;
  virtual const math::float3& boundMax() const = 0;
  virtual float boundRadius() const = 0;

 protected:
  Primitive();
  ~Primitive() override;
};

}  // namespace gr

#endif
