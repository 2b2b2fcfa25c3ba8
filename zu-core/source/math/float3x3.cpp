#include <math/float3x3.h>

#include <cmath>

namespace math {

float3x3::float3x3() : m00(0), m01(0), m02(0), m10(0), m11(0), m12(0), m20(0), m21(0), m22(0) {}

float3x3::float3x3(float a00, float a01, float a02,
                   float a10, float a11, float a12,
                   float a20, float a21, float a22)
    : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}

float3x3::float3x3(const float3& axis, float angle) {
  // Through the unit quaternion (x, y, z, w) = (axis·sin h, cos h) with h = angle/2.
  // normalize0 turns a zero (or denormal) axis into (0, 0, 0); the quaternion is then
  // (0, 0, 0, cos h) and every term below except the diagonal's 1 vanishes, which is
  // the identity: no rotation about no axis, and no division by zero.
  float h = angle * 0.5f;
  float s = std::sin(h);
  float3 a = normalize0(axis);
  float x = a.x * s, y = a.y * s, z = a.z * s;
  float w = std::cos(h);

  m00 = 1.f - 2.f * (y * y + z * z);
  m01 = 2.f * (x * y - w * z);
  m02 = 2.f * (x * z + w * y);
  m10 = 2.f * (x * y + w * z);
  m11 = 1.f - 2.f * (x * x + z * z);
  m12 = 2.f * (y * z - w * x);
  m20 = 2.f * (x * z - w * y);
  m21 = 2.f * (y * z + w * x);
  m22 = 1.f - 2.f * (x * x + y * y);
}

float3x3 float3x3::operator*(const float3x3& o) const {
  return float3x3(m00 * o.m00 + m01 * o.m10 + m02 * o.m20,
                  m00 * o.m01 + m01 * o.m11 + m02 * o.m21,
                  m00 * o.m02 + m01 * o.m12 + m02 * o.m22,

                  m10 * o.m00 + m11 * o.m10 + m12 * o.m20,
                  m10 * o.m01 + m11 * o.m11 + m12 * o.m21,
                  m10 * o.m02 + m11 * o.m12 + m12 * o.m22,

                  m20 * o.m00 + m21 * o.m10 + m22 * o.m20,
                  m20 * o.m01 + m21 * o.m11 + m22 * o.m21,
                  m20 * o.m02 + m21 * o.m12 + m22 * o.m22);
}

float3 float3x3::operator*(const float3& v) const {
  return float3(m00 * v.x + m01 * v.y + m02 * v.z,
                m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z);
}

float3 float3x3::getColumn(int col) const {
  switch (col) {
    case 0: return float3(m00, m10, m20);
    case 1: return float3(m01, m11, m21);
    default: return float3(m02, m12, m22);
  }
}

void float3x3::setColumn(int col, const float3& v) {
  switch (col) {
    case 0: m00 = v.x; m10 = v.y; m20 = v.z; break;
    case 1: m01 = v.x; m11 = v.y; m21 = v.z; break;
    default: m02 = v.x; m12 = v.y; m22 = v.z; break;
  }
}

float3x3 float3x3::generateOrthonormalBasisFromZ(const float3& z, const float3& hint) {
  // A candidate nearly parallel to z gives a cross product too short to normalise
  // reliably; 1e-10 on the squared length (1e-5 on the length) leaves about four
  // significant digits in the direction of X.
  const float3 candidates[4] = {hint, float3(1, 0, 0), float3(0, 0, 1), float3(0, 1, 0)};
  for (const float3& c : candidates) {
    float3 x = cross(c, z);
    float len2 = dot(x, x);
    if (len2 >= 1e-10f) {
      float len = std::sqrt(len2);
      x = float3(x.x / len, x.y / len, x.z / len);
      float3x3 m;
      m.setColumn(0, x);
      m.setColumn(1, cross(z, x));
      m.setColumn(2, z);
      return m;
    }
  }
  // Only a zero (or vanishingly short) z gets here; it has no direction to build on.
  return float3x3(1, 0, 0, 0, 1, 0, 0, 0, 1);
}

float3x3 float3x3::generateOrthonormalBasisFromZ(const float3& z) {
  return generateOrthonormalBasisFromZ(z, float3(0, 1, 0));
}

}  // namespace math
