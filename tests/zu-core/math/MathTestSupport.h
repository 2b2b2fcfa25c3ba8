/*
 * Gives gtest assertions that compare float vectors and matrices against expected values within an
 * absolute tolerance. The stream operators let failure messages print vectors. near3 and near4
 * check every component separately. For matrices, elements flattens each shape into a row-major
 * array, and nearMatrix compares that array with a plain expected array, naming the first element
 * that is out of range.
 */
#ifndef TESTS_ZU_CORE_MATH_MATHTESTSUPPORT_H
#define TESTS_ZU_CORE_MATH_MATHTESTSUPPORT_H

#include <math/float.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace math {

// This is declared in namespace math so that argument-dependent lookup finds it when a float3 is
// streamed into a failure message.
inline std::ostream& operator<<(std::ostream& os, const float3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, const float4& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

}  // namespace math

namespace mathtest {

inline ::testing::AssertionResult near3(const math::float3& got, const math::float3& want, float tol) {
  // Each component must lie within tol inclusive, so a tol of 0 demands exact equality, and a NaN
  // component always fails.
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within " << tol << " of " << want;
}

inline ::testing::AssertionResult near4(const math::float4& got, const math::float4& want, float tol) {
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol &&
      std::fabs(got.w - want.w) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within " << tol << " of " << want;
}

// Row-major element lists, so that matrices of every shape compare the same way.
inline void elements(const math::float3x3& m, float* e) {
  const float v[] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
  for (int i = 0; i < 9; ++i) e[i] = v[i];
}
// A float3x4 has three rows of four, flattened as m00 to m03, then m10 to m13, then m20 to m23.
inline void elements(const math::float3x4& m, float* e) {
  const float v[] = {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21, m.m22, m.m23};
  for (int i = 0; i < 12; ++i) e[i] = v[i];
}
inline void elements(const math::float4x4& m, float* e) {
  const float v[] = {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                     m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33};
  for (int i = 0; i < 16; ++i) e[i] = v[i];
}

// N is deduced from the expected array and must match the count that elements writes for M (9, 12
// or 16). Otherwise e is overrun or partly unset.
template <class M, int N>
::testing::AssertionResult nearMatrix(const M& got, const float (&want)[N], float tol) {
  float e[N];
  elements(got, e);
  for (int i = 0; i < N; ++i) {
    // Written as a negated <=, so a NaN on either side counts as a mismatch.
    if (!(std::fabs(e[i] - want[i]) <= tol))
      return ::testing::AssertionFailure() << "element " << i << " (row-major) is " << e[i] << ", want " << want[i];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mathtest

#endif
