// The random-value helpers: the unit range, bounds, the order of draws and points
// inside their shapes.
#include <math/RandomUtil.h>
#include <math/float.h>

#include "MathTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using math::float3;
using math::RandomUtil;
using mathtest::near3;

namespace {

const int N = 20000;
const float BELOW_ONE = 0.99999994f;  // the largest float below 1

// The uniform numbers rand() will give after srand(seed). The tests never assume a
// particular generator: they replay its draws to see which draw feeds which coordinate.
std::vector<float> draws(unsigned seed, int n) {
  std::srand(seed);
  std::vector<float> u;
  for (int i = 0; i < n; ++i) u.push_back(RandomUtil::random());
  std::srand(seed);
  return u;
}

// Solves corner + u·e1 + v·e2 = p for (u, v) by least squares; *offPlane is the
// distance of p from the plane of the two edges.
void planeCoordinates(const float3& p, const float3& corner, const float3& e1, const float3& e2, float* u, float* v,
                      float* offPlane) {
  float3 d = p - corner;
  double a = math::dot(e1, e1), b = math::dot(e1, e2), c = math::dot(e2, e2);
  double r1 = math::dot(e1, d), r2 = math::dot(e2, d);
  double det = a * c - b * b;
  *u = float((c * r1 - b * r2) / det);
  *v = float((a * r2 - b * r1) / det);
  *offPlane = math::length(d - e1 * *u - e2 * *v);
}

// Position along the axis from a to b (0 at a, 1 at b) and distance from the axis.
void cylinderCoordinates(const float3& p, const float3& a, const float3& b, float* along, float* radius) {
  float3 axis = b - a;
  *along = math::dot(p - a, axis) / math::dot(axis, axis);
  *radius = math::length(p - a - axis * *along);
}

}  // namespace

class RandomUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { std::srand(20240611u); }
};

// ---- uniform numbers --------------------------------------------------------------

TEST_F(RandomUtilTest, ToUnitStaysBelowOneAtTheTopOfRandsRange) {
  EXPECT_EQ(0.f, RandomUtil::toUnit(0));
  EXPECT_EQ(std::ldexp(1.f, -31), RandomUtil::toUnit(1));
  EXPECT_EQ(0.5f, RandomUtil::toUnit(1 << 30));
  EXPECT_EQ(BELOW_ONE, RandomUtil::toUnit(RAND_MAX));

  // Near 2^31 consecutive inputs share a float; the mapping must still rise and stay below 1.
  float previous = RandomUtil::toUnit(RAND_MAX - 1000);
  for (int r = RAND_MAX - 999;; ++r) {
    float u = RandomUtil::toUnit(r);
    ASSERT_LT(u, 1.f) << r;
    ASSERT_GE(u, previous) << r;
    previous = u;
    if (r == RAND_MAX) break;
  }
}

TEST_F(RandomUtilTest, RandomCoversZeroToOneButNeverOne) {
  float lo = 1, hi = 0;
  for (int i = 0; i < 10 * N; ++i) {
    float u = RandomUtil::random();
    ASSERT_GE(u, 0.f);
    ASSERT_LT(u, 1.f);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
}

TEST_F(RandomUtilTest, GetRandomStaysBetweenItsBounds) {
  // The far bound is included: min + (max - min) × u can round up to it.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(2.f, RandomUtil::getRandom(2, 2));
  for (int i = 0; i < N; ++i) {
    float x = RandomUtil::getRandom(-3, 5);
    ASSERT_TRUE(x >= -3 && x <= 5) << x;
    float y = RandomUtil::getRandom(5, -3);  // reversed bounds
    ASSERT_TRUE(y >= -3 && y <= 5) << y;
  }
}

// ---- which draw feeds which coordinate ---------------------------------------------

TEST_F(RandomUtilTest, DrawsFeedTheCoordinatesInOrder) {
  const float3 a(1, 2, 3), b(5, -2, 11), e1(2, 0, 1), e2(0, 3, -1);

  std::vector<float> u = draws(1, 3);
  float3 box = RandomUtil::getPointInBox(a, b);
  EXPECT_TRUE(near3(box, float3(1 + 4 * u[0], 2 - 4 * u[1], 3 + 8 * u[2]), 1e-5f)) << "x, then y, then z";

  u = draws(2, 1);
  EXPECT_TRUE(near3(RandomUtil::getPointOnLine(a, b), a + (b - a) * u[0], 1e-5f));

  u = draws(3, 2);
  EXPECT_TRUE(near3(RandomUtil::getPointOnRectangle(a, e1, e2), a + e1 * u[0] + e2 * u[1], 1e-5f));

  u = draws(4, 3);
  float3 s = RandomUtil::getPointInSphere(3, 1);
  float r = 1 + 2 * u[2] * u[2] * u[2];
  EXPECT_NEAR(r, math::length(s), 1e-5f) << "third draw: radius, cubed";
  EXPECT_NEAR((2 * u[0] - 1) * r, s.z, 1e-5f) << "first draw: height";
  EXPECT_NEAR(6.2831855f * u[1], std::atan2(s.y, s.x) + (s.y < 0 ? 6.2831855f : 0), 1e-4f) << "second: angle";

  float along, radius;
  u = draws(5, 3);
  cylinderCoordinates(RandomUtil::getPointInCylinder(a, b, 4, 2), a, b, &along, &radius);
  EXPECT_NEAR(2 + 2 * u[0] * u[0], radius, 1e-4f) << "first draw: radius, squared";
  EXPECT_NEAR(u[2], along, 1e-5f) << "third draw: along the axis";

  u = draws(6, 2);
  float3 d = RandomUtil::getPointOnDisk(a, b, 0.5f, 2.5f);
  EXPECT_NEAR(2.5f - 2 * u[0] * u[0], math::length(d - a), 1e-5f) << "first draw: radius, squared";
}

TEST_F(RandomUtilTest, TriangleFoldsTheFarHalfOfTheSquare) {
  const float3 a(1, 2, 3), e1(2, 0, 1), e2(0, 3, -1);
  bool folded = false, unfolded = false;
  for (unsigned seed = 1; seed < 200 && !(folded && unfolded); ++seed) {
    std::vector<float> u = draws(seed, 2);
    float3 p = RandomUtil::getPointOnTriangle(a, e1, e2);
    if (u[0] + u[1] >= 1) {
      folded = true;
      EXPECT_TRUE(near3(p, a + e1 * (1 - u[0]) + e2 * (1 - u[1]), 1e-5f)) << seed;
    } else {
      unfolded = true;
      EXPECT_TRUE(near3(p, a + e1 * u[0] + e2 * u[1], 1e-5f)) << seed;
    }
  }
  EXPECT_TRUE(folded && unfolded);
}

// ---- every point inside its shape ----------------------------------------------------

TEST_F(RandomUtilTest, PointsStayInsideTheirShapes) {
  const float3 a(1, -2, 0.5f), b(-3, 4, 2.5f), e1(2, 0, 1), e2(-1, 3, 0.5f);
  const float eps = 1e-4f;
  for (int i = 0; i < N; ++i) {
    float3 p = RandomUtil::getPointInBox(a, b);
    ASSERT_TRUE(p.x <= 1 && p.x >= -3 && p.y >= -2 && p.y <= 4 && p.z >= 0.5f && p.z <= 2.5f) << p;

    p = RandomUtil::getPointOnLine(a, b);
    float along, radius;
    cylinderCoordinates(p, a, b, &along, &radius);
    ASSERT_TRUE(along >= -eps && along < 1 + eps && radius < eps) << p;

    float u, v, off;
    planeCoordinates(RandomUtil::getPointOnRectangle(a, e1, e2), a, e1, e2, &u, &v, &off);
    ASSERT_TRUE(u >= -eps && u < 1 + eps && v >= -eps && v < 1 + eps && off < eps) << u << " " << v;

    planeCoordinates(RandomUtil::getPointOnTriangle(a, e1, e2), a, e1, e2, &u, &v, &off);
    ASSERT_TRUE(u >= -eps && v >= -eps && u + v <= 1 + eps && off < eps) << u << " " << v;

    float len = math::length(RandomUtil::getPointInSphere(1, 3));  // radii in either order
    ASSERT_TRUE(len >= 1 - eps && len <= 3 + eps) << len;

    cylinderCoordinates(RandomUtil::getPointInCylinder(a, b, 0.5f, 2), a, b, &along, &radius);
    ASSERT_TRUE(along >= -eps && along < 1 + eps && radius >= 0.5f - eps && radius <= 2 + eps)
        << along << " " << radius;

    const float3 n(1, 1, -2);
    float3 q = RandomUtil::getPointOnDisk(a, n, 2, 0.5f) - a;
    ASSERT_LT(std::fabs(math::dot(q, math::normalize0(n))), eps) << q;
    ASSERT_TRUE(math::length(q) >= 0.5f - eps && math::length(q) <= 2 + eps) << q;
  }
}

TEST_F(RandomUtilTest, RadiiGatherTowardsTheSecondRadius) {
  // The sphere's radius takes the cube of a uniform draw (mean 1/4 of the way from r2 to
  // r1); cylinder and disk take its square (mean 1/3). A cube or square root would put
  // the mean at 3/4 or 2/3, a plain uniform radius at 1/2.
  const float3 a(0, 0, 0), b(0, 0, 1);
  double sphere = 0, cylinder = 0, disk = 0;
  for (int i = 0; i < N; ++i) {
    sphere += (math::length(RandomUtil::getPointInSphere(5, 1)) - 1) / 4;
    float along, radius;
    cylinderCoordinates(RandomUtil::getPointInCylinder(a, b, 5, 1), a, b, &along, &radius);
    cylinder += (radius - 1) / 4;
    disk += (math::length(RandomUtil::getPointOnDisk(a, b, 5, 1)) - 1) / 4;
  }
  EXPECT_NEAR(0.25, sphere / N, 0.02);
  EXPECT_NEAR(1 / 3.0, cylinder / N, 0.02);
  EXPECT_NEAR(1 / 3.0, disk / N, 0.02);
}

TEST_F(RandomUtilTest, ZeroAxisCylinderAndZeroNormalDiskLieInTheXYPlane) {
  const float3 c(1, 2, 3);
  for (int i = 0; i < 1000; ++i) {
    float3 p = RandomUtil::getPointInCylinder(c, c, 2, 1) - c;
    ASSERT_EQ(0.f, p.z) << p;
    ASSERT_TRUE(math::length(p) >= 1 - 1e-5f && math::length(p) <= 2 + 1e-5f) << p;

    float3 q = RandomUtil::getPointOnDisk(c, float3(0, 0, 0), 2, 1) - c;
    ASSERT_EQ(0.f, q.z) << q;
    ASSERT_TRUE(math::length(q) >= 1 - 1e-5f && math::length(q) <= 2 + 1e-5f) << q;
  }
}
