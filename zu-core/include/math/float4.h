#ifndef MATH_FLOAT4_H
#define MATH_FLOAT4_H

#include <math/float3.h>

namespace math {

/// A 4-component single-precision vector (homogeneous points, colours, vertex data,
/// shader parameters). A plain value of four floats with x, y, z laid out exactly as
/// in a float3; a default-constructed vector is (0, 0, 0, 0).
class float4 {
 public:
  float x;
  float y;
  float z;
  float w;

  float4() : x(0.f), y(0.f), z(0.f), w(0.f) {}
  float4(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}
  /// x, y, z from v and w from w0.
  float4(const float3& v, float w0);

  /// The first three components as a float3: a view of this vector's own storage,
  /// valid as long as this vector is.
  const float3& xyz() const { return *reinterpret_cast<const float3*>(this); }

  float4 operator+(const float4& o) const { return float4(x + o.x, y + o.y, z + o.z, w + o.w); }
  float4 operator-(const float4& o) const { return float4(x - o.x, y - o.y, z - o.z, w - o.w); }
  float4 operator*(float s) const { return float4(x * s, y * s, z * s, w * s); }
};

inline float4 operator*(float s, const float4& v) { return v * s; }

}  // namespace math

#endif
