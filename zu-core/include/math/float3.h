#ifndef MATH_FLOAT3_H
#define MATH_FLOAT3_H

namespace math {

/// A 3-component single-precision vector (positions, directions, accelerometer
/// readings). A plain value of three floats: no base, no heap storage; a
/// default-constructed vector is (0, 0, 0).
class float3 {
 public:
  float x;
  float y;
  float z;

  float3() : x(0.f), y(0.f), z(0.f) {}
  float3(float x0, float y0, float z0) : x(x0), y(y0), z(z0) {}

  float3 operator+(const float3& o) const { return float3(x + o.x, y + o.y, z + o.z); }
  float3 operator-(const float3& o) const { return float3(x - o.x, y - o.y, z - o.z); }
  float3 operator-() const { return float3(-x, -y, -z); }
  float3 operator*(float s) const { return float3(x * s, y * s, z * s); }
  float3& operator+=(const float3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  float3& operator-=(const float3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  float3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};

inline float3 operator*(float s, const float3& v) { return v * s; }

inline float dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// The right-handed cross product a × b.
inline float3 cross(const float3& a, const float3& b) {
  return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

/// Euclidean length, computed in single precision: components beyond about 1e19 or
/// below about 1e-19 over- or underflow in the squares. normalize0 has no such limit.
float length(const float3& v);

/// The unit vector in the direction of v, or (0, 0, 0) when v's length is below
/// 2^-126 (the smallest normal float). Any finite vector is accepted: the length is
/// taken without intermediate over- or underflow, so a very short or very long vector
/// still gives a unit result.
float3 normalize0(const float3& v);

}  // namespace math

#endif
