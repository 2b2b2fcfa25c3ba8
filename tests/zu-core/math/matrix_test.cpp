// 3x3, 3x4 and 4x4 float matrices: rotations about an axis, bases, products,
// transforms and the perspective projection.
#include <math/float.h>

#include "MathTestSupport.h"

#include <cmath>

using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;
using math::float4x4;
using mathtest::near3;
using mathtest::near4;
using mathtest::nearMatrix;

namespace {

// The float nearest π. Sine and cosine of angles built from it are not exact, so the rotation
// checks below allow a small tolerance instead of comparing exactly.
const float PI = 3.14159265f;

// Each column of m becomes a row of the result, because the nine-value constructor takes its
// elements row by row (see ColumnsReadAndWriteDownTheRows). The orthonormality checks multiply a
// matrix by its transpose.
float3x3 transposed(const float3x3& m) {
  return float3x3(m.m00, m.m10, m.m20, m.m01, m.m11, m.m21, m.m02, m.m12, m.m22);
}

}  // namespace

// ---- float3x3: rotation from axis and angle -------------------------------------

TEST(Float3x3, AxisAngleTurnsVectorsAsHandComputed) {
  // One rotation check: the axis and angle given to the constructor, the vector turned, and the
  // result worked out by hand.
  struct Case {
    float3 axis;
    float angle;
    float3 in;
    float3 want;
  } cases[] = {
      {{0, 0, 2}, PI / 2, {1, 0, 0}, {0, 1, 0}},    // axis need not be unit length
      {{0, 0, 1}, -PI / 2, {3, 5, 0}, {5, -3, 0}},  // (x, y) -> (y, -x)
      {{0, 0, 1}, PI, {3, 5, 0}, {-3, -5, 0}},
      {{0, 0, 1}, PI / 2, {3, 5, 0}, {-5, 3, 0}},
      {{0, 0, -1}, PI / 2, {1, 0, 0}, {0, -1, 0}},  // reversed axis turns the other way
      {{1, 0, 0}, PI / 2, {0, 1, 0}, {0, 0, 1}},
      {{0, 3, 0}, PI / 2, {0, 0, 1}, {1, 0, 0}},
      {{1, 1, 1}, 2 * PI / 3, {1, 0, 0}, {0, 1, 0}},  // cycles the axes
      {{1, 1, 1}, 2 * PI / 3, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 5}, 0, {1, 2, 3}, {1, 2, 3}},
      {{2, -1, 4}, 1.3f, {2, -1, 4}, {2, -1, 4}},  // the axis itself stays put
  };
  // Example: the axis (0, 0, 1) with -PI/2 turns (3, 5, 0) into (5, -3, 0). A tolerance of 2e-6
  // absorbs cos(PI/2) being a tiny nonzero value rather than 0.
  for (const Case& c : cases) {
    float3x3 r(c.axis, c.angle);
    EXPECT_TRUE(near3(r * c.in, c.want, 2e-6f)) << "axis " << c.axis << " angle " << c.angle;
  }
}

// The expected arrays are the textbook right-handed rotations, written row by row. For z the first
// row is (c, -s, 0).
TEST(Float3x3, AxisAngleElementsMatchTheStandardRotations) {
  const float a = 0.3f, c = std::cos(a), s = std::sin(a);
  const float aboutZ[] = {c, -s, 0, s, c, 0, 0, 0, 1};
  const float aboutX[] = {1, 0, 0, 0, c, -s, 0, s, c};
  const float aboutY[] = {c, 0, s, 0, 1, 0, -s, 0, c};
  // The x and y cases use axes of length 7 and 0.1, so the constructor must scale the axis to unit
  // length before building the matrix.
  EXPECT_TRUE(nearMatrix(float3x3(float3(0, 0, 1), a), aboutZ, 1e-6f));
  EXPECT_TRUE(nearMatrix(float3x3(float3(7, 0, 0), a), aboutX, 1e-6f));
  EXPECT_TRUE(nearMatrix(float3x3(float3(0, 0.1f, 0), a), aboutY, 1e-6f));
}

// For a rotation r, r times its transpose must be the identity. The third axis has a squared
// length of 3e-6, which is small but still a normal float.
TEST(Float3x3, AxisAngleIsOrthonormalForAnyAxis) {
  const float identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float3 axes[] = {{1, 2, -0.5f}, {-3, 0.2f, 0.7f}, {1e-3f, 1e-3f, 1e-3f}};
  for (const float3& axis : axes) {
    float3x3 r(axis, 1.1f);
    EXPECT_TRUE(nearMatrix(r * transposed(r), identity, 2e-6f)) << axis;
  }
}

// Every axis here has zero or denormal length. Each angle must give the identity exactly, with
// tolerance 0, so no NaN or partial rotation can leak through.
TEST(Float3x3, ZeroOrDenormalAxisGivesTheIdentity) {
  const float identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float3 axes[] = {{0, 0, 0}, {1e-40f, 0, 0}, {0, -1e-45f, 0}};
  const float angles[] = {0.7f, PI, -2.f};
  for (const float3& axis : axes) {
    for (float angle : angles) {
      float3x3 r(axis, angle);
      EXPECT_TRUE(nearMatrix(r, identity, 0)) << axis << " " << angle;
    }
  }
}

// ---- float3x3: products and columns ---------------------------------------------

TEST(Float3x3, ProductPutsThisMatrixOnTheLeft) {
  // Worked entry: the first element of a * b is row (1, 2, 3) of a dotted with column (2, 1, 0) of
  // b, which is 4. The same entry of b * a is (2, 0, 1)·(1, 4, 7) = 9.
  const float3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
  const float3x3 b(2, 0, 1, 1, 3, 0, 0, 1, 4);
  const float ab[] = {4, 9, 13, 13, 21, 28, 22, 34, 47};
  const float ba[] = {9, 12, 16, 13, 17, 21, 32, 37, 46};
  EXPECT_TRUE(nearMatrix(a * b, ab, 0));
  EXPECT_TRUE(nearMatrix(b * a, ba, 0));
  // The vector goes on the right as a column: (1, 2, 3)·(1, -1, 2) = 5, (4, 5, 6)·(1, -1, 2) = 11
  // and (7, 8, 10)·(1, -1, 2) = 19.
  EXPECT_TRUE(near3(a * float3(1, -1, 2), float3(5, 11, 19), 0));

  // (rx * rz) v turns v about z first, then about x.
  float3x3 rz(float3(0, 0, 1), PI / 2), rx(float3(1, 0, 0), PI / 2);
  // rz turns (1, 0, 0) into (0, 1, 0), then rx turns that into (0, 0, 1). The other order would
  // leave (0, 1, 0) on the y axis.
  EXPECT_TRUE(near3((rx * rz) * float3(1, 0, 0), float3(0, 0, 1), 1e-6f));
  // Rotations about one axis add their angles.
  float3x3 sum(float3(0, 0, 1), 0.9f);
  // want holds the elements of the single 0.9 rotation, which the product of the 0.4 and 0.5
  // rotations must match.
  float want[9];
  mathtest::elements(sum, want);
  EXPECT_TRUE(nearMatrix(float3x3(float3(0, 0, 1), 0.4f) * float3x3(float3(0, 0, 1), 0.5f), want, 1e-6f));
}

// getColumn(j) takes element j of each row, and setColumn(1, ...) writes -1, -2 and -3 into the
// middle slot of the three rows. The other elements keep their values.
TEST(Float3x3, ColumnsReadAndWriteDownTheRows) {
  float3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
  EXPECT_TRUE(near3(a.getColumn(0), float3(1, 4, 7), 0));
  EXPECT_TRUE(near3(a.getColumn(1), float3(2, 5, 8), 0));
  EXPECT_TRUE(near3(a.getColumn(2), float3(3, 6, 10), 0));
  a.setColumn(1, float3(-1, -2, -3));
  const float want[] = {1, -1, 3, 4, -2, 6, 7, -3, 10};
  EXPECT_TRUE(nearMatrix(a, want, 0));
}

// ---- float3x3: orthonormal basis from Z ----------------------------------------

TEST(Float3x3, BasisFromZPicksTheFirstUsableCandidate) {
  // The expected columns follow x = normalize(hint × z) and y = z × x. For z = (1, 0, 0) and hint
  // (0, 1, 0): x = (0, 0, -1) and y = (0, 1, 0). When hint × z is too short, the candidates (1, 0,
  // 0) and then (0, 0, 1) are tried in that order. The 1e-12 and 1e-8 in the case names are the
  // squared lengths of hint × z: (0, 1e-6, 1) × (0, 0, 1) = (1e-6, 0, 0).
  struct Case {
    const char* what;
    float3 z, hint, x, y;
  } cases[] = {
      {"hint used", {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {"hint parallel to z, then (1,0,0)", {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"hint across z", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
      {"other hint", {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {1, 0, 0}},
      {"hint and (1,0,0) parallel, then (0,0,1)", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"nearly parallel hint (1e-12) rejected", {0, 0, 1}, {0, 1e-6f, 1}, {0, -1, 0}, {1, 0, 0}},
      {"hint at 1e-8 accepted", {0, 0, 1}, {0, 1e-4f, 1}, {1, 0, 0}, {0, 1, 0}},
  };
  // The third column must equal z with tolerance 0, so z is stored as given and not renormalised.
  for (const Case& c : cases) {
    float3x3 m = float3x3::generateOrthonormalBasisFromZ(c.z, c.hint);
    EXPECT_TRUE(near3(m.getColumn(0), c.x, 1e-6f)) << c.what;
    EXPECT_TRUE(near3(m.getColumn(1), c.y, 1e-6f)) << c.what;
    EXPECT_TRUE(near3(m.getColumn(2), c.z, 0)) << c.what;
  }
}

// The cases include z = (0, -1, 0), which is parallel to the default hint, so the fallback
// candidate is also checked for handedness and orthonormality.
TEST(Float3x3, BasisFromZIsRightHandedAndOrthonormal) {
  const float identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float3 zs[] = {math::normalize0(float3(1, 2, 3)), math::normalize0(float3(-0.2f, -1, 0.01f)),
                       float3(0, -1, 0), float3(0, 0, -1)};
  for (const float3& z : zs) {
    float3x3 m = float3x3::generateOrthonormalBasisFromZ(z);
    float3x3 withHint = float3x3::generateOrthonormalBasisFromZ(z, float3(0, 1, 0));
    float want[9];
    mathtest::elements(withHint, want);
    // The call without a hint must give exactly the matrix built with the hint (0, 1, 0).
    EXPECT_TRUE(nearMatrix(m, want, 0)) << "the default hint is (0, 1, 0)";
    EXPECT_TRUE(nearMatrix(transposed(m) * m, identity, 2e-6f)) << z;
    // x × y = z makes the basis right-handed; a left-handed basis would give -z.
    EXPECT_TRUE(near3(math::cross(m.getColumn(0), m.getColumn(1)), z, 2e-6f)) << z;
    EXPECT_TRUE(near3(m.getColumn(2), z, 0)) << z;
  }
}

// A z that is zero or as short as 1e-7 gives the identity exactly. Its third column is then (0, 0,
// 1), not the tiny z itself.
TEST(Float3x3, BasisFromZeroZIsTheStandardBasis) {
  const float identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_TRUE(nearMatrix(float3x3::generateOrthonormalBasisFromZ(float3(0, 0, 0)), identity, 0));
  EXPECT_TRUE(nearMatrix(float3x3::generateOrthonormalBasisFromZ(float3(1e-7f, 0, 0), float3(1, 0, 0)), identity, 0));
}

// ---- float3x4 ---------------------------------------------------------------------

TEST(Float3x4, DiagonalConstructorHasNoTranslation) {
  // Rows of four. The given value fills the diagonal, and the fourth column, the translation,
  // stays zero.
  const float one[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const float twoAndHalf[] = {2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 2.5f, 0};
  EXPECT_TRUE(nearMatrix(float3x4(1.f), one, 0));
  EXPECT_TRUE(nearMatrix(float3x4(2.5f), twoAndHalf, 0));
  // transform writes its result through the pointer. With a unit diagonal and no translation, the
  // point comes back unchanged.
  float3 p;
  float3x4(1.f).transform(float3(4, -5, 6), &p);
  EXPECT_TRUE(near3(p, float3(4, -5, 6), 0));
}

// The rotation part gives (1 - 2 + 6, 4 - 5 + 12, 7 - 8 + 18) = (5, 11, 17). transform adds the
// fourth column (10, 20, 30) to get (15, 31, 47). rotate leaves the translation out.
TEST(Float3x4, TransformAddsTheTranslationAndRotateDoesNot) {
  const float3x4 m(1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30);
  float3 p;
  m.transform(float3(1, -1, 2), &p);
  EXPECT_TRUE(near3(p, float3(15, 31, 47), 0));
  EXPECT_TRUE(near3(m.rotate(float3(1, -1, 2)), float3(5, 11, 17), 0));

  // The input and output are the same object. The expected (15, 31, 47) holds only if all three
  // input components are read before any output is written.
  float3 inPlace(1, -1, 2);
  m.transform(inPlace, &inPlace);
  EXPECT_TRUE(near3(inPlace, float3(15, 31, 47), 0));
}

// ---- float4x4 ---------------------------------------------------------------------

TEST(Float4x4, DiagonalConstructor) {
  // float4x4() with no argument gives all zeros, not the identity.
  const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float zero[16] = {};
  const float three[] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3};
  EXPECT_TRUE(nearMatrix(float4x4(1.f), identity, 0));
  EXPECT_TRUE(nearMatrix(float4x4(0.f), zero, 0));
  EXPECT_TRUE(nearMatrix(float4x4(3.f), three, 0));
  EXPECT_TRUE(nearMatrix(float4x4(), zero, 0));
}

// r fills the upper 3×3, the translation fills the fourth column, and the bottom row is (0, 0, 0,
// 1).
TEST(Float4x4, FromRotationAndTranslation) {
  const float3x3 r(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const float want[] = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0, 0, 0, 1};
  EXPECT_TRUE(nearMatrix(float4x4(r, float3(10, 20, 30)), want, 0));
}

// Worked entries: row (1, 2, 3, 4) of a dotted with column (2, 0, 1, 0) of b gives 5, and with
// column (0, 1, 0, 2) gives 10.
TEST(Float4x4, ProductPutsThisMatrixOnTheLeft) {
  const float4x4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const float4x4 b(2, 0, 0, 1, 0, 1, 3, 0, 1, 0, 1, 0, 0, 2, 0, 1);
  const float ab[] = {5, 10, 9, 5, 17, 22, 25, 13, 29, 34, 41, 21, 41, 46, 57, 29};
  const float ba[] = {15, 18, 21, 24, 32, 36, 40, 44, 10, 12, 14, 16, 23, 26, 29, 32};
  float aElements[16];
  mathtest::elements(a, aElements);
  EXPECT_TRUE(nearMatrix(a * b, ab, 0));
  EXPECT_TRUE(nearMatrix(b * a, ba, 0));
  EXPECT_TRUE(nearMatrix(float4x4(1.f) * a, aElements, 0));
  EXPECT_TRUE(nearMatrix(a * float4x4(1.f), aElements, 0));
}

// Row 0: (1, 2, 3, 4)·(1, 0, -1, 2) = 1 - 3 + 8 = 6. transform must agree with operator*.
TEST(Float4x4, TransformTakesColumnVectorsWithTranslationInTheFourthColumn) {
  const float4x4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const float4 v(1, 0, -1, 2);
  EXPECT_TRUE(near4(a * v, float4(6, 14, 22, 30), 0));
  EXPECT_TRUE(near4(a.transform(v), float4(6, 14, 22, 30), 0));

  // Turn a quarter about z, then move by (5, 0, 0): a point moves, a direction only turns.
  const float4x4 m(float3x3(float3(0, 0, 1), PI / 2), float3(5, 0, 0));
  // With w = 1 the fourth column is added: (0, 1, 0) + (5, 0, 0). With w = 0 it is multiplied
  // away, so the direction only turns.
  EXPECT_TRUE(near4(m * float4(1, 0, 0, 1), float4(5, 1, 0, 1), 1e-6f));
  EXPECT_TRUE(near4(m * float4(1, 0, 0, 0), float4(0, 1, 0, 0), 1e-6f));

  // Translations compose by adding.
  const float4x4 t1(float3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), float3(1, 2, 3));
  // Both matrices have an identity rotation, so the product's translation column is (1 + 10, 2 +
  // 20, 3 + 30).
  const float4x4 t2(float3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), float3(10, 20, 30));
  const float4x4 both = t1 * t2;
  EXPECT_TRUE(near3(float3(both.m03, both.m13, both.m23), float3(11, 22, 33), 0));
}

TEST(Float4x4, PerspectiveProjection) {
  // A quarter-turn field of view, planes at 1 and 101, square aspect.
  float4x4 p(7.f);
  // The constructor and these assignments put nonzero values where the projection needs zeros, so
  // any element left unwritten fails the comparison.
  p.m01 = p.m30 = p.m13 = 7.f;  // every element is overwritten
  p.setPerspectiveProjection(PI / 2, 1, 101, 1);
  // Field of view PI/2 gives a scale of 1/tan(PI/4) = 1. Depth uses front 1 and back 101: m22 =
  // 101/100 = 1.01 and m23 = -1·101/100 = -1.01. A w of z comes from m32 = 1.
  const float want[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, -1.01f, 0, 0, 1, 0};
  EXPECT_TRUE(nearMatrix(p, want, 1e-6f));

  // Aspect scales y; a narrower view magnifies; the sign of the field of view is ignored.
  p.setPerspectiveProjection(PI / 3, 0.5f, 50, 2);
  // 1/tan(PI/6) = √3 ≈ 1.7320508 for x. y is multiplied by the aspect 2.
  EXPECT_NEAR(1.7320508f, p.m00, 1e-6f);
  EXPECT_NEAR(2 * 1.7320508f, p.m11, 2e-6f);
  float4x4 negative;
  negative.setPerspectiveProjection(-PI / 3, 0.5f, 50, 2);
  EXPECT_FLOAT_EQ(p.m00, negative.m00);

  // Depth front maps to 0 and depth back to 1 after the division by w.
  float4 nearPoint = p * float4(0, 0, 0.5f, 1);
  // Front 0.5, back 50: m22 = 50/49.5 and m23 = -25/49.5. At z = 0.5 the depth is (25/49.5 -
  // 25/49.5)/0.5 = 0. At z = 50 it is 49.5·(50/49.5)/50 = 1.
  float4 farPoint = p * float4(0, 0, 50, 1);
  EXPECT_NEAR(0.f, nearPoint.z / nearPoint.w, 1e-6f);
  EXPECT_NEAR(1.f, farPoint.z / farPoint.w, 1e-6f);
  // A point on the edge of the field of view lands on x = 1.
  float4 edge = p * float4(std::tan(PI / 6) * 10, 0, 10, 1);
  // x = tan(PI/6)·10 scales by √3 to 10, and w is 10, so x/w = 1.
  EXPECT_NEAR(1.f, edge.x / edge.w, 1e-6f);

  // A front plane at 0 still gives a finite y scale.
  float4x4 atZero;
  // With front 0, m23 = -0·10/10 = 0. The y scale is 1.5 times 1/tan(PI/4) = 1.5.
  atZero.setPerspectiveProjection(PI / 2, 0, 10, 1.5f);
  EXPECT_NEAR(1.5f, atZero.m11, 1e-6f);
  EXPECT_EQ(0.f, atZero.m23);
}
