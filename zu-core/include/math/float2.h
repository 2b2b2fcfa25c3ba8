#ifndef MATH_FLOAT2_H
#define MATH_FLOAT2_H

namespace math {

/// A 2-component single-precision vector. A plain value: no base, no heap storage;
/// a default-constructed vector is (0, 0).
class float2 {
 public:
  float x;
  float y;

  float2() : x(0.f), y(0.f) {}
  float2(float x0, float y0) : x(x0), y(y0) {}

  float2 operator+(const float2& o) const { return float2(x + o.x, y + o.y); }
  float2 operator-(const float2& o) const { return float2(x - o.x, y - o.y); }
  float2 operator-() const { return float2(-x, -y); }
  float2 operator*(float s) const { return float2(x * s, y * s); }
  float2& operator+=(const float2& o) { x += o.x; y += o.y; return *this; }
  float2& operator-=(const float2& o) { x -= o.x; y -= o.y; return *this; }
  float2& operator*=(float s) { x *= s; y *= s; return *this; }
};

inline float2 operator*(float s, const float2& v) { return v * s; }

}  // namespace math

#endif
