#ifndef MATH_RANDOMUTIL_H
#define MATH_RANDOMUTIL_H

#include <math/float3.h>

namespace math {

/// Uniform random numbers and random points on or in simple shapes.
///
/// Every uniform number is one call of the C library's rand(); an operation that needs
/// several makes its calls in the order its comment gives, so that the draws feed the
/// coordinates in a fixed order. The generator state is the C library's single one
/// (seeded with srand): main thread only.
class RandomUtil {
 public:
  /// A uniform float in [0, 1). Never returns 1.
  static float random();

  /// Maps one rand() result (0 to RAND_MAX = 2^31 - 1) to [0, 1): r × 2^-31, with
  /// the few top values that round up to 1 in single precision held at the largest
  /// float below 1.
  static float toUnit(int r);

  /// min + (max - min) × u: a value between the two bounds (either may be the larger);
  /// min itself when they are equal.
  static float getRandom(float min, float max);

  /// a + (b - a) × u: a point on the segment from a to b.
  static float3 getPointOnLine(const float3& a, const float3& b);

  /// A point in the axis-aligned box between the corners min and max; three draws,
  /// for x, then y, then z.
  static float3 getPointInBox(const float3& min, const float3& max);

  /// Draws u then v: corner + u × edge1 + v × edge2, a point on the parallelogram
  /// spanned by the two edges.
  static float3 getPointOnRectangle(const float3& corner, const float3& edge1, const float3& edge2);

  /// Draws u then v, folded to (1 - u, 1 - v) when u + v >= 1: corner + u × edge1 +
  /// v × edge2, a point on the triangle spanned by the two edges.
  static float3 getPointOnTriangle(const float3& corner, const float3& edge1, const float3& edge2);

  /// A point centred on the origin at a distance between r2 and r1 (in either order);
  /// draws u (height), v (angle), w (radius). The radius is r2 + (r1 - r2) × w³, so
  /// the points gather towards r2: this is not a uniform volume distribution.
  static float3 getPointInSphere(float r1, float r2);

  /// A point in the cylinder around the axis from a to b, at a distance from the axis
  /// between r2 and r1; draws u (radius), v (angle), w (position along the axis). The
  /// radius is r2 + (r1 - r2) × u², gathering towards r2. With a == b the cross
  /// section lies in the plane z = a.z (its axes are the standard x and y).
  static float3 getPointInCylinder(const float3& a, const float3& b, float r1, float r2);

  /// A point on the disk around `centre` in the plane with the given normal (any
  /// non-zero length), at a distance from the centre between r2 and r1; draws u
  /// (radius), v (angle). The radius is r2 + (r1 - r2) × u². A zero normal puts the
  /// disk in the plane z = centre.z.
  static float3 getPointOnDisk(const float3& centre, const float3& normal, float r1, float r2);
};

}  // namespace math

#endif
