// Placing 2D draws: the corners of a rectangle or line, turned, moved and scaled by the
// context's 2D render state and mapped to normalised device coordinates. Shared by the
// context's 2D operations and images.
#ifndef GR_OGLES_EGL_DRAW2D_H
#define GR_OGLES_EGL_DRAW2D_H

#include <gr/RenderState2D.h>
#include <math/float2.h>
#include <math/float3.h>
#include <math/float4.h>

namespace gr {
namespace draw2d {

/// Depth of every 2D vertex.
const float DEPTH = 0.001f;

/// Maps the n corners at offsets (cx[i], cy[i]) from (x, y), pixels of an orientation
/// of screenWidth x screenHeight, through state: each corner turns about the pivot by
/// the rotation, moves by the translation, and is then scaled into device coordinates
/// (y up, at DEPTH). pixels, when given, receives each corner's position before the
/// scale. Returns false when all corners lie beyond the same edge of the screen square
/// (the draw is then dropped).
inline bool mapCorners(const RenderState2D& state, float screenWidth, float screenHeight, float x, float y,
                       const float* cx, const float* cy, int n, math::float3* out, math::float2* pixels) {
  const RenderState2D::Rotation& r = state.rotation;
  const float ox = x + state.pivot.x + state.translation.x;
  const float oy = y + state.pivot.y + state.translation.y;
  const float kx = 2.f * state.scale.x / screenWidth;
  const float ky = 2.f * state.scale.y / screenHeight;
  float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
  for (int i = 0; i < n; ++i) {
    const float dx = cx[i] - state.pivot.x, dy = cy[i] - state.pivot.y;
    const float px = ox + dx * r.xx + dy * r.yx;
    const float py = oy + dx * r.xy + dy * r.yy;
    if (pixels) pixels[i] = math::float2(px, py);
    const float X = px * kx - 1.f, Y = 1.f - py * ky;
    out[i] = math::float3(X, Y, DEPTH);
    if (i == 0) {
      minX = maxX = X;
      minY = maxY = Y;
    } else {
      minX = X < minX ? X : minX;
      maxX = X > maxX ? X : maxX;
      minY = Y < minY ? Y : minY;
      maxY = Y > maxY ? Y : maxY;
    }
  }
  return !(maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f);
}

/// The four corners of a w x h rectangle at (x, y): top-left, top-right, bottom-left,
/// bottom-right.
inline bool mapRect(const RenderState2D& state, float screenWidth, float screenHeight, float x, float y, float w,
                    float h, math::float3* out, math::float2* pixels = nullptr) {
  const float cx[4] = {0.f, w, 0.f, w};
  const float cy[4] = {0.f, 0.f, h, h};
  return mapCorners(state, screenWidth, screenHeight, x, y, cx, cy, 4, out, pixels);
}

/// A vertex colour: the channels of 0xAARRGGBB as red, green, blue and alpha, each the
/// 8-bit value times 1/255 times 255, as the context's getColorF and the vertex format
/// take them.
inline math::float4 vertexColor(unsigned int argb) {
  const float k = 1.f / 255.f;
  return math::float4(float((argb >> 16) & 0xFF) * k * 255.f, float((argb >> 8) & 0xFF) * k * 255.f,
                      float(argb & 0xFF) * k * 255.f, float(argb >> 24) * k * 255.f);
}

}  // namespace draw2d
}  // namespace gr

#endif
