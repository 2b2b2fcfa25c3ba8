#ifndef MATH_FLOAT3X4_H
#define MATH_FLOAT3X4_H

#include <math/float3.h>

namespace math {

/// An affine transform as a 3×4 single-precision matrix, stored row after row: a 3×3
/// linear part in columns 0 to 2 and a translation in column 3 (m03, m13, m23). It acts
/// on column vectors. A plain value of twelve floats; a default-constructed matrix is
/// all zeros.
class float3x4 {
 public:
  float m00, m01, m02, m03;
  float m10, m11, m12, m13;
  float m20, m21, m22, m23;

  float3x4();
  /// The twelve elements, row by row.
  float3x4(float a00, float a01, float a02, float a03,
           float a10, float a11, float a12, float a13,
           float a20, float a21, float a22, float a23);
  /// `diagonal` on the diagonal of the linear part, every other element 0 (no
  /// translation); float3x4(1) is the identity transform.
  explicit float3x4(float diagonal);

  /// Stores linear part × v + translation in *out. out may point at v.
  void transform(const float3& v, float3* out) const;
  /// Linear part × v: v as a direction, without the translation.
  float3 rotate(const float3& v) const;
};

}  // namespace math

#endif
