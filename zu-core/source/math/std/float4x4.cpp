#include <math/float4x4.h>

#include <cmath>
#include <type_traits>

namespace math {

static_assert(sizeof(float4x4) == 16 * sizeof(float) && std::is_trivially_copyable<float4x4>::value,
              "float4x4 must be sixteen plain floats");

float4x4::float4x4()
    : m00(0), m01(0), m02(0), m03(0), m10(0), m11(0), m12(0), m13(0),
      m20(0), m21(0), m22(0), m23(0), m30(0), m31(0), m32(0), m33(0) {}

float4x4::float4x4(float a00, float a01, float a02, float a03,
                   float a10, float a11, float a12, float a13,
                   float a20, float a21, float a22, float a23,
                   float a30, float a31, float a32, float a33)
    : m00(a00), m01(a01), m02(a02), m03(a03),
      m10(a10), m11(a11), m12(a12), m13(a13),
      m20(a20), m21(a21), m22(a22), m23(a23),
      m30(a30), m31(a31), m32(a32), m33(a33) {}

float4x4::float4x4(float d)
    : m00(d), m01(0), m02(0), m03(0), m10(0), m11(d), m12(0), m13(0),
      m20(0), m21(0), m22(d), m23(0), m30(0), m31(0), m32(0), m33(d) {}

float4x4::float4x4(const float3x3& r, const float3& t)
    : m00(r.m00), m01(r.m01), m02(r.m02), m03(t.x),
      m10(r.m10), m11(r.m11), m12(r.m12), m13(t.y),
      m20(r.m20), m21(r.m21), m22(r.m22), m23(t.z),
      m30(0), m31(0), m32(0), m33(1) {}

float4x4 float4x4::operator*(const float4x4& o) const {
  float4x4 r;
  r.m00 = m00 * o.m00 + m01 * o.m10 + m02 * o.m20 + m03 * o.m30;
  r.m01 = m00 * o.m01 + m01 * o.m11 + m02 * o.m21 + m03 * o.m31;
  r.m02 = m00 * o.m02 + m01 * o.m12 + m02 * o.m22 + m03 * o.m32;
  r.m03 = m00 * o.m03 + m01 * o.m13 + m02 * o.m23 + m03 * o.m33;

  r.m10 = m10 * o.m00 + m11 * o.m10 + m12 * o.m20 + m13 * o.m30;
  r.m11 = m10 * o.m01 + m11 * o.m11 + m12 * o.m21 + m13 * o.m31;
  r.m12 = m10 * o.m02 + m11 * o.m12 + m12 * o.m22 + m13 * o.m32;
  r.m13 = m10 * o.m03 + m11 * o.m13 + m12 * o.m23 + m13 * o.m33;

  r.m20 = m20 * o.m00 + m21 * o.m10 + m22 * o.m20 + m23 * o.m30;
  r.m21 = m20 * o.m01 + m21 * o.m11 + m22 * o.m21 + m23 * o.m31;
  r.m22 = m20 * o.m02 + m21 * o.m12 + m22 * o.m22 + m23 * o.m32;
  r.m23 = m20 * o.m03 + m21 * o.m13 + m22 * o.m23 + m23 * o.m33;

  r.m30 = m30 * o.m00 + m31 * o.m10 + m32 * o.m20 + m33 * o.m30;
  r.m31 = m30 * o.m01 + m31 * o.m11 + m32 * o.m21 + m33 * o.m31;
  r.m32 = m30 * o.m02 + m31 * o.m12 + m32 * o.m22 + m33 * o.m32;
  r.m33 = m30 * o.m03 + m31 * o.m13 + m32 * o.m23 + m33 * o.m33;
  return r;
}

float4 float4x4::transform(const float4& v) const {
  return float4(m00 * v.x + m01 * v.y + m02 * v.z + m03 * v.w,
                m10 * v.x + m11 * v.y + m12 * v.z + m13 * v.w,
                m20 * v.x + m21 * v.y + m22 * v.z + m23 * v.w,
                m30 * v.x + m31 * v.y + m32 * v.z + m33 * v.w);
}

float4 float4x4::operator*(const float4& v) const {
  return transform(v);
}

void float4x4::setPerspectiveProjection(float fov, float front, float back, float aspect) {
  // With t = tan(fov/2), x is scaled by 1/t so that the edges of the field of view
  // land on ±1. The front plane is then w = 2·front/m00 wide and h = w/aspect high,
  // and scaling y onto ±1 gives m11 = 2·front/h = m00·aspect. That closed form is
  // used directly: going through w and h would divide 0 by 0 for a front plane at 0.
  // Depth: z' = m22·z + m23 with w' = z maps z = front to 0 and z = back to 1.
  float t = std::tan(fov * 0.5f);
  *this = float4x4();
  m00 = std::fabs(1.f / t);
  m11 = m00 * aspect;
  m22 = back / (back - front);
  m23 = -m22 * front;
  m32 = 1.f;
}

}  // namespace math
