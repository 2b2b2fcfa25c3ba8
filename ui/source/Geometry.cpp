/*
 * Geometry helpers for points, rects and 2D affine transforms. A rect whose origin is not finite
 * counts as null: it comes through transforms unchanged, and intersecting with it gives a default
 * Rect. Transforms compose with then, where this transform acts first and n second. Inverting a
 * singular transform gives a default transform.
 */
#include <ui/Geometry.h>

#include <algorithm>
#include <cmath>

namespace ui {

// Only the origin is checked, so an infinite or NaN size does not make a rect null.
bool Rect::isNull() const { return !std::isfinite(origin.x) || !std::isfinite(origin.y); }

bool Rect::contains(Point p) const {
  if (isEmpty()) return false;
  // Half-open: a point on the max edges lies outside, so two rects that share an edge never both
  // contain it.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return Rect();
  const float x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
  const float x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
  // Rects that only touch, such as x 0..10 and 10..20, have x1 == x0 and give a default Rect. Any
  // NaN fails these tests too.
  if (!(x1 > x0) || !(y1 > y0)) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }
bool operator==(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }

AffineTransform AffineTransform::rotation(float radians) {
  double s = std::sin(double(radians)), c = std::cos(double(radians));
  // A quarter turn computed in floating point leaves 1e-8 where 0 belongs, which would
  // smear every edge of a turned view across two pixels.
  if (std::fabs(s) < 1e-6) s = 0.0;
  if (std::fabs(c) < 1e-6) c = 0.0;
  // Values within 1e-6 of ±1 snap as well, so rotation(π/2) is exactly (0, 1, -1, 0).
  if (std::fabs(std::fabs(s) - 1.0) < 1e-6) s = s > 0 ? 1.0 : -1.0;
  if (std::fabs(std::fabs(c) - 1.0) < 1e-6) c = c > 0 ? 1.0 : -1.0;
  return AffineTransform(float(c), float(s), float(-s), float(c), 0.f, 0.f);
}

AffineTransform AffineTransform::then(const AffineTransform& n) const {
  // Translating by (5, 0) and then applying rotation(π/2) gives tx 0 and ty 5.
  return AffineTransform(a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d,
                         tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty);
}

AffineTransform AffineTransform::inverted() const {
  const float det = a * d - b * c;
  // A zero or non-finite determinant gives the default transform rather than infinities.
  if (det == 0.f || !std::isfinite(det)) return AffineTransform();
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return AffineTransform(ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id));
}

// The axis-aligned bounds of the four transformed corners, so a turned rect grows: a 10 x 10
// square turned 45° is bounded by about 14.1 x 14.1.
Rect AffineTransform::apply(const Rect& r) const {
  if (r.isNull()) return r;
  const Point p[4] = {apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
                      apply(Point(r.minX(), r.maxY())), apply(Point(r.maxX(), r.maxY()))};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool operator==(const AffineTransform& x, const AffineTransform& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

}  // namespace ui
