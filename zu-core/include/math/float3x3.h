#ifndef MATH_FLOAT3X3_H
#define MATH_FLOAT3X3_H

#include <math/float3.h>

namespace math {

/// A 3×3 single-precision matrix, stored row after row (mRC is row R, column C).
/// Matrices act on column vectors: a transformed vector is the matrix times the
/// vector. A plain value of nine floats; a default-constructed matrix is all zeros.
class float3x3 {
 public:
  float m00, m01, m02;
  float m10, m11, m12;
  float m20, m21, m22;

  float3x3();
  /// The nine elements, row by row.
  float3x3(float a00, float a01, float a02,
           float a10, float a11, float a12,
           float a20, float a21, float a22);

  /// The rotation by `angle` radians about `axis`, which need not be of unit length.
  /// A positive angle turns counter-clockwise when looking down the axis towards the
  /// origin: about (0, 0, 1), (1, 0, 0) goes to (cos angle, sin angle, 0).
  /// An axis shorter than 2^-126 (in particular the zero axis) gives the identity.
  float3x3(const float3& axis, float angle);

  /// The matrix product this × o.
  float3x3 operator*(const float3x3& o) const;
  /// The matrix times the column vector v.
  float3 operator*(const float3& v) const;

  /// Column 0, 1 or 2 as a vector. Other indices are not allowed.
  float3 getColumn(int col) const;
  /// Replaces column 0, 1 or 2. Other indices are not allowed.
  void setColumn(int col, const float3& v);

  /// A matrix whose columns X, Y, Z form a right-handed orthonormal basis with Z = z.
  /// X is built from the first of `hint`, (1, 0, 0), (0, 0, 1), (0, 1, 0) that is not
  /// (nearly) parallel to z; Y = z × X. z is used unchanged, so pass a unit vector.
  /// A candidate fits when the squared length of candidate × z is at least 1e-10.
  /// When none fits (z = (0, 0, 0), or z so short that every such product is smaller)
  /// the result is the standard basis, the identity, instead.
  static float3x3 generateOrthonormalBasisFromZ(const float3& z, const float3& hint);
  /// As above with the hint (0, 1, 0).
  static float3x3 generateOrthonormalBasisFromZ(const float3& z);
};

}  // namespace math

#endif
