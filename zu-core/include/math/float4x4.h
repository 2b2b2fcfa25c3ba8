#ifndef MATH_FLOAT4X4_H
#define MATH_FLOAT4X4_H

#include <math/float3.h>
#include <math/float3x3.h>
#include <math/float4.h>

namespace math {

/// A 4×4 single-precision matrix, stored row after row (mRC is row R, column C), with
/// the translation of an affine transform in the fourth column (m03, m13, m23). It acts
/// on column vectors; OpenGL, which reads columns, is handed its transpose. A plain
/// value of sixteen floats (64 bytes, which the GL state cache compares bytewise); a
/// default-constructed matrix is all zeros.
class float4x4 {
 public:
  float m00, m01, m02, m03;
  float m10, m11, m12, m13;
  float m20, m21, m22, m23;
  float m30, m31, m32, m33;

  float4x4();
  /// The sixteen elements, row by row.
  float4x4(float a00, float a01, float a02, float a03,
           float a10, float a11, float a12, float a13,
           float a20, float a21, float a22, float a23,
           float a30, float a31, float a32, float a33);
  /// `diagonal` on all four diagonal elements (m33 included), every other element 0:
  /// float4x4(1) is the identity, float4x4(0) the zero matrix.
  explicit float4x4(float diagonal);
  /// Rows 0 to 2 are rot's rows followed by translation's x, y and z; row 3 is
  /// (0, 0, 0, 1).
  float4x4(const float3x3& rot, const float3& translation);

  /// The matrix product this × o.
  float4x4 operator*(const float4x4& o) const;
  /// The matrix times the column vector v; the same as transform.
  float4 operator*(const float4& v) const;
  /// The matrix times the column vector v.
  float4 transform(const float4& v) const;

  /// Overwrites all sixteen elements with a perspective projection: `fov` is the
  /// horizontal field of view in radians, `front` and `back` the distances of the
  /// front and back planes along +z (they must differ), `aspect` the width divided by
  /// the height. After the division by w, depth `front` maps to 0 and depth `back`
  /// to 1.
  void setPerspectiveProjection(float fov, float front, float back, float aspect);
};

}  // namespace math

#endif
