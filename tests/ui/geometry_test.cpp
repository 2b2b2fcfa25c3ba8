// Rectangles and affine transforms.

#include <ui/Geometry.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::AffineTransform;
using ui::Point;
using ui::Rect;

// The angle is only a float approximation of pi, yet the matrices must match exactly, so
// rotation() has to give exact 0 and ±1 entries for quarter turns.
TEST(Geometry, QuarterTurnsAreExact) {
  const float pi = 3.14159265f;
  EXPECT_EQ(AffineTransform::rotation(pi / 2), AffineTransform(0, 1, -1, 0, 0, 0));
  EXPECT_EQ(AffineTransform::rotation(-pi / 2), AffineTransform(0, -1, 1, 0, 0, 0));
  EXPECT_EQ(AffineTransform::rotation(pi), AffineTransform(-1, 0, 0, -1, 0, 0));
  // A quarter turn takes x towards y: (1, 0) to (0, 1).
  const Point p = AffineTransform::rotation(pi / 2).apply(Point(1, 0));
  // With the matrices above, x' = a·x + c·y and y' = b·x + d·y, so (1, 0) through (0, 1, -1, 0)
  // lands on (0, 1).
  EXPECT_EQ(p, Point(0, 1));
}

TEST(Geometry, ComposesInOrderAndInverts) {
  // then() applies the receiver first: (1, 1) is moved to (11, 1), then doubled to (22, 2).
  const AffineTransform t = AffineTransform::translation(10, 0).then(AffineTransform::scale(2, 2));
  EXPECT_EQ(t.apply(Point(1, 1)), Point(22, 2));
  // scaled() scales first, then applies the transform.
  EXPECT_EQ(AffineTransform::translation(10, 0).scaled(2, 2).apply(Point(1, 1)), Point(12, 2));
  const AffineTransform inv = t.inverted();
  EXPECT_EQ(inv.apply(Point(22, 2)), Point(1, 1));
  // A zero scale has no inverse, and inverted() then gives the identity.
  EXPECT_TRUE(AffineTransform::scale(0, 0).inverted().isIdentity());
}

TEST(Geometry, RectangleEdges) {
  const Rect r(10, 20, 30, 40);
  // Rect takes x, y, width, height; the top-left corner is inside but x = 10 + 30 and y = 20 + 40
  // are not, so the far edges are open.
  EXPECT_TRUE(r.contains(Point(10, 20)));
  EXPECT_FALSE(r.contains(Point(40, 20)));  // right edge is outside
  EXPECT_FALSE(r.contains(Point(10, 60)));
  // Both rectangles cover x from 10 to 20 and y from 20 to 30, giving (10, 20, 10, 10).
  EXPECT_EQ(r.intersection(Rect(0, 0, 20, 30)), Rect(10, 20, 10, 10));
  EXPECT_TRUE(r.intersection(Rect(100, 100, 5, 5)).isEmpty());
  const Rect null = Rect::null();
  EXPECT_TRUE(null.isNull());
  // The null rectangle sits at positive infinity, so no finite point falls in it.
  EXPECT_TRUE(std::isinf(null.origin.x) && null.origin.x > 0);
  EXPECT_FALSE(null.contains(Point(0, 0)));
  // The corners (30, 0) and (0, 10) turn to (0, 30) and (-10, 0); the result is the box around all
  // four turned corners, (-10, 0, 10, 30).
  EXPECT_EQ(AffineTransform::rotation(3.14159265f / 2).apply(Rect(0, 0, 30, 10)), Rect(-10, 0, 10, 30));
}

}  // namespace
