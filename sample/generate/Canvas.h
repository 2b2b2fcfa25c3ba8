// A small painter for the sample's art: anti-aliased shapes filled with a colour or
// with a function of the pixel, over a transparent image.
#ifndef SAMPLE_GENERATE_CANVAS_H
#define SAMPLE_GENERATE_CANVAS_H

#include <tools/Image.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace sample {

/// A colour with straight alpha, each component 0 to 1.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

/// 0xRRGGBB, opaque.
Colour rgb(std::uint32_t hex, float alpha = 1.f);
/// a + (b - a) * t, all four components.
Colour mix(const Colour& a, const Colour& b, float t);
/// The colour with its red, green and blue scaled by f (alpha kept).
Colour shade(const Colour& c, float f);
/// The same with the alpha set to alpha.
Colour shade(const Colour& c, float f, float alpha);

struct Point {
  float x, y;
};

/// The colour of a shape at a pixel position (pixel centres are at .5).
using Paint = std::function<Colour(float x, float y)>;

/// An image being painted. Shapes are sampled 4 x 4 times per pixel; each one is laid
/// over what is there ("over" compositing with straight alpha).
class Canvas {
 public:
  Canvas(int width, int height) : m_image(width, height) {}

  int width() const { return m_image.width; }
  int height() const { return m_image.height; }
  const tools::Image& image() const { return m_image; }

  void circle(float cx, float cy, float radius, const Paint& paint);
  void circle(float cx, float cy, float radius, const Colour& colour) { circle(cx, cy, radius, flat(colour)); }
  void ellipse(float cx, float cy, float rx, float ry, const Paint& paint);
  void ellipse(float cx, float cy, float rx, float ry, const Colour& colour) { ellipse(cx, cy, rx, ry, flat(colour)); }
  /// Rectangle with rounded corners of the radius (0: sharp).
  void rect(float x, float y, float w, float h, float radius, const Paint& paint);
  void rect(float x, float y, float w, float h, float radius, const Colour& colour) {
    rect(x, y, w, h, radius, flat(colour));
  }
  /// A polygon, filled by the even-odd rule.
  void polygon(const std::vector<Point>& points, const Paint& paint);
  void polygon(const std::vector<Point>& points, const Colour& colour) { polygon(points, flat(colour)); }
  /// A line of the given width with round ends.
  void line(float x0, float y0, float x1, float y1, float width, const Colour& colour);
  /// Everything under the curve y = top(x) down to the bottom edge.
  void below(const std::function<float(float)>& top, const Paint& paint);
  /// Multiplies the alpha of every pixel by f(x, y).
  void fade(const std::function<float(float, float)>& f);
  /// Lays colour over the pixel (x, y), weighted by coverage (0 to 1): for shapes
  /// rasterised elsewhere, such as the glyphs of Lettering. Pixels outside the image are
  /// left alone.
  void cover(int x, int y, const Colour& colour, float coverage);

  static Paint flat(const Colour& c) {
    return [c](float, float) { return c; };
  }

 private:
  // Lays paint over every pixel of the box [x0, x1) x [y0, y1), weighted by the share
  // of the pixel's samples that inside accepts.
  void fill(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
            const Paint& paint);
  void blend(int x, int y, const Colour& c, float coverage);

  tools::Image m_image;
};

/// Smooth value noise in 0..1 that repeats every period pixels in x and in y.
float noise(float x, float y, int period, std::uint32_t seed);
/// Noise summed over octaves (each twice as fine and half as strong), 0..1.
float fractal(float x, float y, int period, std::uint32_t seed, int octaves);

}  // namespace sample

#endif
