#include <math/float3.h>

#include <cfloat>
#include <cmath>

namespace math {

float length(const float3& v) {
  return std::sqrt(dot(v, v));
}

float3 normalize0(const float3& v) {
  // Squares of floats in double neither overflow (3.4e38² is 1.2e77) nor underflow
  // (the smallest denormal squared is 2e-90), so every finite vector gets its true
  // length here; in float, components below about 1e-19 would square to 0 and turn
  // the division into a division by zero.
  double x = v.x, y = v.y, z = v.z;
  double len = std::sqrt(x * x + y * y + z * z);
  if (len < FLT_MIN)
    return float3();
  return float3(float(x / len), float(y / len), float(z / len));
}

}  // namespace math
