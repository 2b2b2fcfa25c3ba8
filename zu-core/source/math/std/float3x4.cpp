/*
 * A 3x4 affine matrix: columns 0-2 hold the linear part and column 3 the translation. transform
 * applies both to a point, and rotate applies only the linear part.
 */
#include <math/float3x4.h>

namespace math {

float3x4::float3x4()
    : m00(0), m01(0), m02(0), m03(0), m10(0), m11(0), m12(0), m13(0), m20(0), m21(0), m22(0), m23(0) {}

float3x4::float3x4(float a00, float a01, float a02, float a03,
                   float a10, float a11, float a12, float a13,
                   float a20, float a21, float a22, float a23)
    : m00(a00), m01(a01), m02(a02), m03(a03),
      m10(a10), m11(a11), m12(a12), m13(a13),
      m20(a20), m21(a21), m22(a22), m23(a23) {}

// A translation of zero, so d = 1 gives the identity.
float3x4::float3x4(float d)
    : m00(d), m01(0), m02(0), m03(0), m10(0), m11(d), m12(0), m13(0), m20(0), m21(0), m22(d), m23(0) {}

void float3x4::transform(const float3& v, float3* out) const {
  // v is read in full before *out is written, so out may alias v.
  float x = m00 * v.x + m01 * v.y + m02 * v.z + m03;
  float y = m10 * v.x + m11 * v.y + m12 * v.z + m13;
  float z = m20 * v.x + m21 * v.y + m22 * v.z + m23;
  out->x = x;
  out->y = y;
  out->z = z;
}

// The translation column is skipped: with m03 = 5 on the identity, (1, 0, 0) stays (1, 0, 0) here,
// but transform gives (6, 0, 0).
float3 float3x4::rotate(const float3& v) const {
  return float3(m00 * v.x + m01 * v.y + m02 * v.z,
                m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z);
}

}  // namespace math
