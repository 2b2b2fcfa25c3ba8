#include <math/RandomUtil.h>

#include <math/float3x3.h>

#include <cmath>
#include <cstdlib>

namespace math {

// The conversion below assumes rand()'s full range is 0 to 2^31 - 1.
static_assert(RAND_MAX == 0x7fffffff, "RandomUtil expects RAND_MAX to be 2^31 - 1");

namespace {

const float TWO_PI = 6.2831855f;
// The largest float below 1 (1 - 2^-24).
const float BELOW_ONE = 0.99999994f;

}  // namespace

float RandomUtil::toUnit(int r) {
  // A float holds 24 significant bits, so converting r rounds it to a multiple of
  // 2^7 near the top of the range; the 64 values from 2^31 - 64 up round to 2^31
  // itself, which would give exactly 1.
  float u = float(r) * 4.656613e-10f;  // 2^-31
  return u < 1.f ? u : BELOW_ONE;
}

float RandomUtil::random() {
  return toUnit(std::rand());
}

float RandomUtil::getRandom(float min, float max) {
  return min + (max - min) * random();
}

float3 RandomUtil::getPointOnLine(const float3& a, const float3& b) {
  return a + (b - a) * random();
}

// In the functions below every draw is a statement of its own: the order of
// evaluation of function arguments is unspecified, and the draws must feed the
// coordinates in the documented order.

float3 RandomUtil::getPointInBox(const float3& min, const float3& max) {
  float x = getRandom(min.x, max.x);
  float y = getRandom(min.y, max.y);
  float z = getRandom(min.z, max.z);
  return float3(x, y, z);
}

float3 RandomUtil::getPointOnRectangle(const float3& corner, const float3& edge1, const float3& edge2) {
  float u = random();
  float v = random();
  return corner + edge1 * u + edge2 * v;
}

float3 RandomUtil::getPointOnTriangle(const float3& corner, const float3& edge1, const float3& edge2) {
  // Points of the square beyond the diagonal u + v = 1 are mirrored through its
  // centre onto the triangle, which keeps the distribution uniform.
  float u = random();
  float v = random();
  if (u + v >= 1.f) {
    u = 1.f - u;
    v = 1.f - v;
  }
  return corner + edge1 * u + edge2 * v;
}

float3 RandomUtil::getPointInSphere(float r1, float r2) {
  // A uniform height z on [-1, 1) and a uniform angle give a uniform direction (the
  // sphere's area above any height is linear in it). The radius takes w cubed, not
  // its cube root, so the points are not uniform in volume but crowd towards r2;
  // the particle effects are tuned to that look.
  float u = random();
  float v = random();
  float w = random();
  float z = 2.f * u - 1.f;
  float t = std::sqrt(1.f - z * z);
  float phi = TWO_PI * v;
  float r = r2 + (r1 - r2) * (w * w * w);
  return float3(t * std::cos(phi) * r, t * std::sin(phi) * r, z * r);
}

float3 RandomUtil::getPointInCylinder(const float3& a, const float3& b, float r1, float r2) {
  // A zero axis (a == b) gets the standard basis from generateOrthonormalBasisFromZ.
  float3 axis = b - a;
  float3x3 basis = float3x3::generateOrthonormalBasisFromZ(normalize0(axis), float3(0, 1, 0));
  float3 xAxis = basis.getColumn(0);
  float3 yAxis = basis.getColumn(1);
  float u = random();
  float v = random();
  float w = random();
  float r = r2 + (r1 - r2) * (u * u);
  float phi = TWO_PI * v;
  return a + axis * w + xAxis * (r * std::cos(phi)) + yAxis * (r * std::sin(phi));
}

float3 RandomUtil::getPointOnDisk(const float3& centre, const float3& normal, float r1, float r2) {
  float3x3 basis = float3x3::generateOrthonormalBasisFromZ(normalize0(normal));
  float3 xAxis = basis.getColumn(0);
  float3 yAxis = basis.getColumn(1);
  float u = random();
  float v = random();
  float r = r2 + (r1 - r2) * (u * u);
  float phi = TWO_PI * v;
  return centre + xAxis * (r * std::cos(phi)) + yAxis * (r * std::sin(phi));
}

}  // namespace math
