// Random-value domains: their types, parameters and the values drawn from them.
#include <math/Domain.h>
#include <math/RandomUtil.h>

#include "MathTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using math::Domain;
using math::float3;
using math::RandomUtil;
using mathtest::near3;

namespace {

// A domain as the particle descriptions spell it: a type word and its parameters.
Domain makeDomain(const char* name, const std::vector<float>& params) {
  // The type is set before the parameters. The EXPECT reports a parameter list whose length
  // differs from the type's count, but every given value is still stored.
  Domain d;
  Domain::DomainType type = Domain::toDomainType(name);
  d.setType(type);
  EXPECT_EQ(size_t(Domain::getParameterCount(type)), params.size()) << name;
  for (size_t i = 0; i < params.size(); ++i) d.setParameter(int(i), params[i]);
  return d;
}

}  // namespace

// Names match only in exact uppercase, with no trimming or prefix matching. Anything else,
// including an empty string and null, yields type 11, which has zero parameters.
TEST(Domain, NamesMapToTypesExactly) {
  struct Case {
    const char* name;
    int type;
    int parameters;
  } cases[] = {
      {"NONE", 0, 0},   {"CONSTANT", 1, 1}, {"RANGE", 2, 2},    {"POINT", 3, 3},
      {"SPHERE", 4, 5}, {"LINE", 5, 6},     {"BOX", 6, 6},      {"CYLINDER", 7, 8},
      {"DISK", 8, 8},   {"RECTANGLE", 9, 9}, {"TRIANGLE", 10, 9},
      {"sphere", 11, 0}, {"Sphere", 11, 0},  {"SPHERES", 11, 0}, {"SPHER", 11, 0},
      {" SPHERE", 11, 0}, {"", 11, 0},       {nullptr, 11, 0},
  };
  for (const Case& c : cases) {
    Domain::DomainType t = Domain::toDomainType(c.name);
    EXPECT_EQ(c.type, int(t)) << (c.name ? c.name : "(null)");
    EXPECT_EQ(c.parameters, Domain::getParameterCount(t)) << (c.name ? c.name : "(null)");
  }
  EXPECT_EQ(Domain::UNKNOWN, Domain::toDomainType("BOGUS"));
  // Type values outside the known range also report zero parameters.
  for (int outside : {-1, 12, 1000}) EXPECT_EQ(0, Domain::getParameterCount(Domain::DomainType(outside)));
}

TEST(Domain, NewDomainAndConstantsDrawFixedValues) {
  // A fixed seed makes the loop repeatable, although these domains should not depend on it.
  std::srand(7);
  Domain none;
  Domain constant = makeDomain("CONSTANT", {5});
  Domain point = makeDomain("POINT", {1, -2, 3});
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(near3(none.getRandomFloat3(), float3(0, 0, 0), 0));
    // CONSTANT puts its one parameter in x and leaves y and z zero. getRandomFloat returns that
    // same x.
    EXPECT_TRUE(near3(constant.getRandomFloat3(), float3(5, 0, 0), 0));
    EXPECT_EQ(5.f, constant.getRandomFloat());
    EXPECT_TRUE(near3(point.getRandomFloat3(), float3(1, -2, 3), 0));
  }
}

TEST(Domain, UnknownTypesDrawZero) {
  for (int type : {11, 12, 42, -1}) {
    Domain d;
    // All MAX_PARAMETERS slots are filled before the type is set, so a zero draw comes from the
    // unknown type itself and not from empty parameters.
    for (int i = 0; i < Domain::MAX_PARAMETERS; ++i) d.setParameter(i, float(i + 1));
    d.setType(Domain::DomainType(type));
    EXPECT_TRUE(near3(d.getRandomFloat3(), float3(0, 0, 0), 0)) << type;
  }
}

TEST(Domain, ParameterIndexOutsideZeroToEightIsIgnored) {
  Domain d = makeDomain("POINT", {1, 2, 3});
  // Index 9 would land on the type field and -1 before the object if they were stored.
  for (int index : {-1, 9, 10, 1000, -1000}) d.setParameter(index, 77.f);
  EXPECT_TRUE(near3(d.getRandomFloat3(), float3(1, 2, 3), 0));

  Domain c = makeDomain("CONSTANT", {5});
  c.setParameter(9, 2.f);
  EXPECT_TRUE(near3(c.getRandomFloat3(), float3(5, 0, 0), 0));
}

// Each random type draws exactly what RandomUtil draws from the parameters in their
// documented roles (same seed, same result), and every draw lies inside the shape.
TEST(Domain, RandomTypesDrawFromTheirShapes) {
  // The names give the parameter indexes each point comes from, matching how the cases below lay
  // out their parameter lists.
  const float3 p012(1, -2, 0.5f), p345(-3, 4, 2.5f), p678(0.5f, 1, -1);
  const float eps = 1e-4f;
  struct Case {
    const char* name;
    std::vector<float> params;
    std::function<float3()> same;             // the RandomUtil draw it must equal
    std::function<bool(const float3&)> inside;
  } cases[] = {
      {"RANGE", {-3, 5}, [] { return float3(RandomUtil::getRandom(-3, 5), 0, 0); },
       [](const float3& p) { return p.x >= -3 && p.x <= 5 && p.y == 0 && p.z == 0; }},
      {"SPHERE", {1, -2, 0.5f, 3, 1}, [&] { return p012 + RandomUtil::getPointInSphere(3, 1); },
       [&](const float3& p) {
         // Parameters 3 and 4 (3 and 1) are passed to getPointInSphere in that order, and the
         // check accepts distances from the centre between 1 and 3.
         float r = math::length(p - p012);
         return r >= 1 - eps && r <= 3 + eps;
       }},
      {"LINE", {1, -2, 0.5f, -3, 4, 2.5f}, [&] { return RandomUtil::getPointOnLine(p012, p345); },
       [&](const float3& p) {
         float3 axis = p345 - p012;
         // t is the projection of the point onto the segment, measured in segment lengths. The
         // point counts as on the line when t lies in [0, 1] and its perpendicular offset is below
         // eps.
         float t = math::dot(p - p012, axis) / math::dot(axis, axis);
         return t >= -eps && t <= 1 + eps && math::length(p - p012 - axis * t) < eps;
       }},
      {"BOX", {1, -2, 0.5f, -3, 4, 2.5f}, [&] { return RandomUtil::getPointInBox(p012, p345); },
       [](const float3& p) { return p.x >= -3 && p.x <= 1 && p.y >= -2 && p.y <= 4 && p.z >= 0.5f && p.z <= 2.5f; }},
      {"CYLINDER", {1, -2, 0.5f, -3, 4, 2.5f, 2, 0.5f},
       [&] { return RandomUtil::getPointInCylinder(p012, p345, 2, 0.5f); },
       [&](const float3& p) {
         float3 axis = p345 - p012;
         float t = math::dot(p - p012, axis) / math::dot(axis, axis);
         // The radial distance from the axis must lie between parameter 7 (0.5) and parameter 6
         // (2).
         float r = math::length(p - p012 - axis * t);
         return t >= -eps && t <= 1 + eps && r >= 0.5f - eps && r <= 2 + eps;
       }},
      {"DISK", {1, -2, 0.5f, -3, 4, 2.5f, 2, 0.5f},
       [&] { return RandomUtil::getPointOnDisk(p012, p345, 2, 0.5f); },
       [&](const float3& p) {
         float3 q = p - p012;
         float r = math::length(q);
         // p345 serves as the disk's normal, so the offset from the centre must be perpendicular
         // to it, at a radius between 0.5 and 2.
         return std::fabs(math::dot(q, math::normalize0(p345))) < eps && r >= 0.5f - eps && r <= 2 + eps;
       }},
      {"RECTANGLE", {1, -2, 0.5f, -3, 4, 2.5f, 0.5f, 1, -1},
       [&] { return RandomUtil::getPointOnRectangle(p012, p345, p678); },
       [&](const float3& p) {
         // The two edges here are orthogonal, so the coordinates are plain projections.
         float3 q = p - p012;
         // With orthogonal edges, u and v are the fractions along each edge. The residual check
         // confirms that the point lies in their plane.
         float u = math::dot(q, p345) / math::dot(p345, p345), v = math::dot(q, p678) / math::dot(p678, p678);
         return u >= -eps && u <= 1 + eps && v >= -eps && v <= 1 + eps &&
                math::length(q - p345 * u - p678 * v) < eps;
       }},
      {"TRIANGLE", {1, -2, 0.5f, -3, 4, 2.5f, 0.5f, 1, -1},
       [&] { return RandomUtil::getPointOnTriangle(p012, p345, p678); },
       [&](const float3& p) {
         float3 q = p - p012;
         float u = math::dot(q, p345) / math::dot(p345, p345), v = math::dot(q, p678) / math::dot(p678, p678);
         // The triangle is the half of the rectangle where u + v is at most 1.
         return u >= -eps && v >= -eps && u + v <= 1 + eps && math::length(q - p345 * u - p678 * v) < eps;
       }},
  };
  // The dot product is -3*0.5 + 4*1 + 2.5*(-1) = -1.5 + 4 - 2.5 = 0, and each term is exact in
  // float.
  ASSERT_EQ(0.f, math::dot(p345, p678)) << "the rectangle and triangle checks assume orthogonal edges";

  for (const Case& c : cases) {
    Domain d = makeDomain(c.name, c.params);
    // Reseeding before each draw gives the domain the same rand sequence as the reference call, so
    // its results must match exactly, with tolerance 0. getRandomFloat must equal the x of that
    // draw.
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::srand(seed);
      float3 want = c.same();
      std::srand(seed);
      EXPECT_TRUE(near3(d.getRandomFloat3(), want, 0)) << c.name << " seed " << seed;
      std::srand(seed);
      EXPECT_EQ(want.x, d.getRandomFloat()) << c.name << " seed " << seed;
    }
    // ASSERT stops at the first draw outside the shape, so one bad draw does not print thousands
    // of failures.
    for (int i = 0; i < 5000; ++i) {
      float3 p = d.getRandomFloat3();
      ASSERT_TRUE(c.inside(p)) << c.name << " drew " << p;
    }
  }
}
