// The sample's painter: see Canvas.h.
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace sample {

namespace {

// 4 samples per side makes 16 per pixel, so coverage moves in steps of 1/16.
const int SAMPLES = 4;  // per pixel side

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Distance from p to the segment ab.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax;
  const float dy = by - ay;
  const float length2 = dx * dx + dy * dy;
  // t places the nearest point along ab and is clamped to the segment's ends; a zero-length
  // segment measures from a.
  float t = length2 > 0.f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.f;
  t = clamp01(t);
  const float ex = px - (ax + t * dx);
  const float ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  // Mixes the coordinates and seed with multiplies and xor-shifts; unsigned overflow wraps.
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float lattice(int x, int y, int period, std::uint32_t seed) {
  // Wraps negatives as well into [0, period). For example, x = -1 with period 64 gives -1, then
  // 63, then 63. This makes the noise repeat every period cells.
  const int px = ((x % period) + period) % period;
  const int py = ((y % period) + period) % period;
  // The hash's low 16 bits, scaled into [0, 1].
  return float(hash(std::uint32_t(px), std::uint32_t(py), seed) & 0xFFFF) / 65535.f;
}

// Smoothstep: 0 maps to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends, so cell edges show
// no creases.
float smooth(float t) { return t * t * (3.f - 2.f * t); }

}  // namespace

// Channels come from the hex's bytes, with red highest. For example, 0xFF0000 gives r = 1, g = 0,
// b = 0, and alpha is taken as given.
Colour rgb(std::uint32_t hex, float alpha) {
  Colour c;
  c.r = float((hex >> 16) & 0xFF) / 255.f;
  c.g = float((hex >> 8) & 0xFF) / 255.f;
  c.b = float(hex & 0xFF) / 255.f;
  c.a = alpha;
  return c;
}

// t is not clamped, so values outside [0, 1] extrapolate.
Colour mix(const Colour& a, const Colour& b, float t) {
  Colour c;
  c.r = a.r + (b.r - a.r) * t;
  c.g = a.g + (b.g - a.g) * t;
  c.b = a.b + (b.b - a.b) * t;
  c.a = a.a + (b.a - a.a) * t;
  return c;
}

// Scales only the colour channels, clamped to [0, 1]; alpha is kept.
Colour shade(const Colour& c, float f) {
  Colour s = c;
  s.r = clamp01(c.r * f);
  s.g = clamp01(c.g * f);
  s.b = clamp01(c.b * f);
  return s;
}

Colour shade(const Colour& c, float f, float alpha) {
  Colour s = shade(c, f);
  s.a = alpha;
  return s;
}

// Value noise: interpolates the four surrounding lattice values with smoothed weights, giving a
// result within [0, 1].
float noise(float x, float y, int period, std::uint32_t seed) {
  const int x0 = int(std::floor(x));
  const int y0 = int(std::floor(y));
  const float fx = smooth(x - float(x0));
  const float fy = smooth(y - float(y0));
  const float top = lattice(x0, y0, period, seed) + (lattice(x0 + 1, y0, period, seed) - lattice(x0, y0, period, seed)) * fx;
  const float bottom =
      lattice(x0, y0 + 1, period, seed) + (lattice(x0 + 1, y0 + 1, period, seed) - lattice(x0, y0 + 1, period, seed)) * fx;
  return top + (bottom - top) * fy;
}

// Each octave doubles both frequency and period, so the sum still repeats over the first octave's
// period. Weights are 0.5, 0.25, 0.125 and so on, and dividing by their total (0.875 for three
// octaves) keeps the result in [0, 1].
float fractal(float x, float y, int period, std::uint32_t seed, int octaves) {
  float sum = 0.f;
  float weight = 0.5f;
  float total = 0.f;
  for (int i = 0; i < octaves; ++i) {
    sum += noise(x, y, period, seed + std::uint32_t(i)) * weight;
    total += weight;
    x *= 2.f;
    y *= 2.f;
    period *= 2;
    weight *= 0.5f;
  }
  return sum / total;
}

// Straight-alpha "over". Source alpha is the colour's alpha times coverage. Result colour is
// divided by the result alpha so it stays unpremultiplied. Example: a = 0.5 onto a transparent
// pixel gives oa = 0.5 and the source colour unchanged. Onto an opaque pixel it gives oa = 1 and
// an even mix.
void Canvas::blend(int x, int y, const Colour& c, float coverage) {
  const float a = clamp01(c.a * coverage);
  if (a <= 0.f) return;
  std::uint32_t& pixel = m_image.at(x, y);
  const float da = float(pixel >> 24) / 255.f;
  const float dr = float((pixel >> 16) & 0xFF) / 255.f;
  const float dg = float((pixel >> 8) & 0xFF) / 255.f;
  const float db = float(pixel & 0xFF) / 255.f;
  const float oa = a + da * (1.f - a);
  auto over = [&](float s, float d) { return oa > 0.f ? (s * a + d * da * (1.f - a)) / oa : 0.f; };
  auto byte = [](float v) { return std::uint32_t(std::lround(clamp01(v) * 255.f)); };
  pixel = byte(oa) << 24 | byte(over(c.r, dr)) << 16 | byte(over(c.g, dg)) << 8 | byte(over(c.b, db));
}

// Pixels outside the canvas are skipped.
void Canvas::cover(int x, int y, const Colour& colour, float coverage) {
  if (x >= 0 && y >= 0 && x < width() && y < height()) blend(x, y, colour, coverage);
}

// Tests a 4 x 4 grid of sample points in each pixel of the box, clipped to the canvas. Paint is
// read once, at the pixel's centre. For example, 8 hits blend at coverage 0.5.
void Canvas::fill(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
                  const Paint& paint) {
  const int left = std::max(0, int(std::floor(x0)));
  const int top = std::max(0, int(std::floor(y0)));
  const int right = std::min(width(), int(std::ceil(x1)));
  const int bottom = std::min(height(), int(std::ceil(y1)));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      int hits = 0;
      for (int sy = 0; sy < SAMPLES; ++sy)
        for (int sx = 0; sx < SAMPLES; ++sx)
          if (inside(float(x) + (float(sx) + 0.5f) / SAMPLES, float(y) + (float(sy) + 0.5f) / SAMPLES)) ++hits;
      if (hits) blend(x, y, paint(float(x) + 0.5f, float(y) + 0.5f), float(hits) / float(SAMPLES * SAMPLES));
    }
  }
}

void Canvas::circle(float cx, float cy, float radius, const Paint& paint) { ellipse(cx, cy, radius, radius, paint); }

void Canvas::ellipse(float cx, float cy, float rx, float ry, const Paint& paint) {
  fill(cx - rx, cy - ry, cx + rx, cy + ry,
       [=](float x, float y) {
         const float dx = (x - cx) / rx;
         const float dy = (y - cy) / ry;
         return dx * dx + dy * dy <= 1.f;
       },
       paint);
}

void Canvas::rect(float x, float y, float w, float h, float radius, const Paint& paint) {
  fill(x, y, x + w, y + h,
       [=](float px, float py) {
         // Clamping to the rectangle inset by the radius leaves each point unchanged except in the
         // corner squares. There it measures distance from the corner circle's centre. A radius of
         // 0 gives square corners.
         if (px < x || py < y || px > x + w || py > y + h) return false;
         // Inside unless in a corner square and outside its quarter circle.
         const float cx = std::min(std::max(px, x + radius), x + w - radius);
         const float cy = std::min(std::max(py, y + radius), y + h - radius);
         const float dx = px - cx;
         const float dy = py - cy;
         return dx * dx + dy * dy <= radius * radius;
       },
       paint);
}

// Fewer than three points draw nothing.
void Canvas::polygon(const std::vector<Point>& points, const Paint& paint) {
  if (points.size() < 3) return;
  float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  fill(x0, y0, x1, y1,
       [&points](float x, float y) {
         bool in = false;
         // Even-odd rule: j trails i as the previous vertex, and each edge crossing the ray to the
         // right of the sample toggles in. The division runs only when the edge's ends lie on
         // opposite sides of y, so its height is never zero.
         for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
           const Point& a = points[i];
           const Point& b = points[j];
           if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
         }
         return in;
       },
       paint);
}

// A thick segment with round ends: every sample within half the width of the segment, in one flat
// colour.
void Canvas::line(float x0, float y0, float x1, float y1, float width, const Colour& colour) {
  const float r = width * 0.5f;
  fill(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
       [=](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) <= r; }, flat(colour));
}

// Covers every sample at or below the curve, since y grows downward.
void Canvas::below(const std::function<float(float)>& top, const Paint& paint) {
  fill(0.f, 0.f, float(width()), float(height()), [&top](float x, float y) { return y >= top(x); }, paint);
}

// Scales each pixel's alpha by f at the pixel centre, clamped; colour bytes are kept.
void Canvas::fade(const std::function<float(float, float)>& f) {
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      std::uint32_t& pixel = m_image.at(x, y);
      const float a = clamp01(float(pixel >> 24) / 255.f * f(float(x) + 0.5f, float(y) + 0.5f));
      pixel = (pixel & 0x00FFFFFFu) | std::uint32_t(std::lround(a * 255.f)) << 24;
    }
  }
}

}  // namespace sample
