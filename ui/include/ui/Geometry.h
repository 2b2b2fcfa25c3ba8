#ifndef UI_GEOMETRY_H
#define UI_GEOMETRY_H

// Points, sizes, rectangles and affine transforms of the interface. Units are points;
// the window's point is one pixel of the portrait display. y points down.

#include <limits>

namespace ui {

struct Point {
  float x = 0.f;
  float y = 0.f;

  Point() = default;
  Point(float px, float py) : x(px), y(py) {}
};

struct Size {
  float width = 0.f;
  float height = 0.f;

  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

  /// The null rectangle: origin at positive infinity, no size. What a skin item without
  /// a position gives; it contains nothing and is drawn nowhere.
  static Rect null() {
    const float inf = std::numeric_limits<float>::infinity();
    return Rect(inf, inf, 0.f, 0.f);
  }
  /// Whether the origin is not a finite point (the null rectangle, or one made from it).
  bool isNull() const;
  /// Whether the rectangle covers no area.
  bool isEmpty() const { return !(size.width > 0.f) || !(size.height > 0.f) || isNull(); }

  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  float midX() const { return origin.x + size.width * 0.5f; }
  float midY() const { return origin.y + size.height * 0.5f; }
  Point center() const { return Point(midX(), midY()); }

  /// Half-open: the left and top edges belong to the rectangle, the right and bottom
  /// ones do not. A null or empty rectangle contains nothing.
  bool contains(Point p) const;
  /// The common part; an empty rectangle at the origin when there is none.
  Rect intersection(const Rect& other) const;
  /// Grown by dx on the left and right and by dy at the top and bottom (shrunk for
  /// negative values).
  Rect insetBy(float dx, float dy) const { return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy); }
  Rect offsetBy(float dx, float dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
};

bool operator==(const Point& a, const Point& b);
bool operator==(const Size& a, const Size& b);
bool operator==(const Rect& a, const Rect& b);
inline bool operator!=(const Point& a, const Point& b) { return !(a == b); }
inline bool operator!=(const Size& a, const Size& b) { return !(a == b); }
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

/// An affine transform of points: (x, y) becomes (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

  AffineTransform() = default;
  AffineTransform(float pa, float pb, float pc, float pd, float ptx, float pty)
      : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

  static AffineTransform identity() { return AffineTransform(); }
  /// A turn by radians (positive turns x towards y, clockwise on the screen). Quarter
  /// turns are exact: their sines and cosines are 0 and ±1, not near them.
  static AffineTransform rotation(float radians);
  static AffineTransform scale(float sx, float sy) { return AffineTransform(sx, 0.f, 0.f, sy, 0.f, 0.f); }
  static AffineTransform translation(float dx, float dy) { return AffineTransform(1.f, 0.f, 0.f, 1.f, dx, dy); }

  /// This transform followed by next.
  AffineTransform then(const AffineTransform& next) const;
  /// Scaled first, then this transform (the platform's "scale a transform").
  AffineTransform scaled(float sx, float sy) const { return scale(sx, sy).then(*this); }
  AffineTransform rotated(float radians) const { return rotation(radians).then(*this); }
  AffineTransform translated(float dx, float dy) const { return translation(dx, dy).then(*this); }
  /// The inverse; the identity for a transform that has none.
  AffineTransform inverted() const;
  bool isIdentity() const { return a == 1.f && b == 0.f && c == 0.f && d == 1.f && tx == 0.f && ty == 0.f; }

  Point apply(Point p) const { return Point(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
  /// The smallest upright rectangle holding the transformed corners.
  Rect apply(const Rect& r) const;
};

bool operator==(const AffineTransform& x, const AffineTransform& y);
inline bool operator!=(const AffineTransform& x, const AffineTransform& y) { return !(x == y); }

}  // namespace ui

#endif
