/*
 * Checks the float2, float3 and float4 vector types against hand-worked values: zero default
 * construction, component-wise arithmetic and compound assignment, dot and cross products, and
 * length. The xyz() of a float4 must alias its storage rather than copy it. normalize0 must give a
 * unit vector even where the squares of the components underflow or overflow in float, and the
 * zero vector for a zero or denormal length, with finite components in every case.
 */
#include <math/float.h>

#include "MathTestSupport.h"

#include <cfloat>
#include <cmath>

using math::float2;
using math::float3;
using math::float4;
using mathtest::near3;

TEST(Vector, DefaultConstructedVectorsAreZero) {
  float2 a;
  float3 b;
  float4 c;
  EXPECT_TRUE(a.x == 0 && a.y == 0);
  EXPECT_TRUE(near3(b, float3(0, 0, 0), 0));
  EXPECT_TRUE(mathtest::near4(c, float4(0, 0, 0, 0), 0));
}

TEST(Vector, Float3ArithmeticMatchesHandValues) {
  const float3 a(1, 2, 3), b(4, -5, 6);
  EXPECT_TRUE(near3(a + b, float3(5, -3, 9), 0));
  EXPECT_TRUE(near3(a - b, float3(-3, 7, -3), 0));
  EXPECT_TRUE(near3(-a, float3(-1, -2, -3), 0));
  EXPECT_TRUE(near3(a * 2.f, float3(2, 4, 6), 0));
  EXPECT_TRUE(near3(0.5f * b, float3(2, -2.5f, 3), 0));
  // 1·4 + 2·(-5) + 3·6 = 12.
  EXPECT_EQ(12.f, math::dot(a, b));
  // (2·6 - 3·(-5), 3·4 - 1·6, 1·(-5) - 2·4) = (27, 6, -13). Swapping the operands negates the
  // result.
  EXPECT_TRUE(near3(math::cross(a, b), float3(27, 6, -13), 0));
  EXPECT_TRUE(near3(math::cross(b, a), float3(-27, -6, 13), 0));
  EXPECT_TRUE(near3(math::cross(float3(1, 0, 0), float3(0, 1, 0)), float3(0, 0, 1), 0)) << "right-handed";
  EXPECT_EQ(5.f, math::length(float3(3, 0, 4)));
  EXPECT_EQ(13.f, math::length(float3(-3, 4, -12)));

  // (1, 2, 3) + (4, -5, 6) - (1, 1, 1) = (4, -4, 8), then doubled to (8, -8, 16).
  float3 c = a;
  c += b;
  c -= float3(1, 1, 1);
  c *= 2.f;
  EXPECT_TRUE(near3(c, float3(8, -8, 16), 0));
}

TEST(Vector, Float2AndFloat4Arithmetic) {
  // (1, 2) + (6, -8) - (0.5, 0) = (6.5, -6).
  float2 p = float2(1, 2) + float2(3, -4) * 2.f - float2(0.5f, 0);
  EXPECT_EQ(6.5f, p.x);
  EXPECT_EQ(-6.f, p.y);

  float4 q = float4(1, 2, 3, 4) - 2.f * float4(0, 1, 0, 1) + float4(1, 1, 1, 1);
  EXPECT_TRUE(mathtest::near4(q, float4(2, 1, 4, 3), 0));
}

TEST(Vector, Float4FromFloat3AndXyzView) {
  float4 v(float3(1, 2, 3), 4);
  EXPECT_TRUE(mathtest::near4(v, float4(1, 2, 3, 4), 0));

  // v.z is written after xyz was taken, and the change shows through it, so xyz refers into v.
  const float3& xyz = v.xyz();
  EXPECT_EQ(static_cast<const void*>(&v.x), static_cast<const void*>(&xyz.x)) << "a view, not a copy";
  EXPECT_TRUE(near3(xyz, float3(1, 2, 3), 0));
  v.z = -7;
  EXPECT_EQ(-7.f, xyz.z);
}

// (1e-20)² = 1e-40 is below the smallest normal float, yet the result must still be the unit
// vector. A length of 1e-39, which is itself denormal, must give zero. (3e38)² overflows in float,
// yet the result must be (r, 0, r).
TEST(Vector, Normalize0) {
  const float r = std::sqrt(0.5f);
  struct Case {
    const char* what;
    float3 in;
    float3 want;
  } cases[] = {
      {"worked example", {3, 0, 4}, {0.6f, 0, 0.8f}},
      {"zero vector", {0, 0, 0}, {0, 0, 0}},
      {"negative axis", {0, -2, 0}, {0, -1, 0}},
      {"squares underflow in float", {1e-20f, 0, 0}, {1, 0, 0}},
      {"tiny diagonal", {1e-30f, 1e-30f, 0}, {r, r, 0}},
      {"exactly the smallest normal length", {FLT_MIN, 0, 0}, {1, 0, 0}},
      {"denormal length, below the smallest normal", {1e-39f, 0, 0}, {0, 0, 0}},
      {"squares overflow in float", {3e38f, 0, 3e38f}, {r, 0, r}},
      {"large", {0, 1e20f, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    float3 got = math::normalize0(c.in);
    EXPECT_TRUE(near3(got, c.want, 1e-6f)) << c.what;
    // No case may yield an infinity or NaN, including the zero and denormal inputs.
    EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << c.what;
  }
}
