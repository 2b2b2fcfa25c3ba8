/*
 * Draws a sub-rectangle of a texture as a 2D quad. The constructor makes a texture whose sides are
 * rounded up to powers of two and keeps the size of one texel in texture coordinates. draw maps
 * the destination rectangle through the context's 2D state and queues four corners with their
 * texture coordinates in the context's batcher. Pixel uploads pass straight to the texture, and
 * the shader is chosen by whether the texture's format has alpha.
 */
#include <gr/ogles/EGL_Image.h>

#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_RenderBatcher.h>

#include "EGL_Draw2D.h"

namespace gr {

namespace {

// The smallest power of two at or above n, and 1 for n below 1.
int powerOfTwoAbove(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p < n ? n : p;
}

}  // namespace

EGL_Image::EGL_Image(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
                     Palette* palette)
    : m_context(context), m_width(width), m_height(height), m_texelWidth(1.f), m_texelHeight(1.f), m_alpha(false) {
  // Only the texture is padded, and m_width and m_height keep the requested size. A 100-wide image
  // gets a 128-wide texture, so the texel width below is 1/128.
  m_texture = context->createTexture(powerOfTwoAbove(width), powerOfTwoAbove(height), mipLevels, format, palette,
                                     Context::USAGE_DEFAULT);
  m_texelWidth = 1.f / float(m_texture->width());
  m_texelHeight = 1.f / float(m_texture->height());
  m_alpha = m_texture->format().hasAlpha();
}

EGL_Image::~EGL_Image() {
  // draw queues this image in the batcher, so pending draws are flushed before the texture is
  // released.
  m_context->getBatcher().flush();
  m_texture = nullptr;
}

void EGL_Image::draw(Context*, float x, float y, int srcX, int srcY, int width, int height) {
  math::float3 positions[4];
  // Nothing is queued when mapRect finds every corner beyond the same edge of the screen.
  if (!draw2d::mapRect(m_context->getRenderState2D(), float(m_context->width()), float(m_context->height()), x, y,
                       float(width), float(height), positions))
    return;
  // The texture's sides are powers of two, so these products are the exact quotients.
  const float uL = float(srcX) * m_texelWidth, uR = (float(srcX) + float(width)) * m_texelWidth;
  // For example, srcX 32 and width 64 on a 128-wide texture give uL 0.25 and uR 0.75.
  const float vT = float(srcY) * m_texelHeight, vB = (float(srcY) + float(height)) * m_texelHeight;
  // The texture coordinates are in mapRect's corner order: top-left, top-right, bottom-left,
  // bottom-right.
  const math::float2 texcoords[4] = {{uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}};
  m_context->getBatcher().render(EGL_RenderBatcher::IMAGE_BATCH, getShader(), positions, texcoords, nullptr, this,
                                 1);
}

void EGL_Image::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                    const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) {
  m_texture->blt(x, y, pixels, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

void EGL_Image::clear() {}

SurfaceFormat EGL_Image::format() const { return m_texture->format(); }

void EGL_Image::getData(void**, int*) const {}

Shader* EGL_Image::getShader() const {
  return m_alpha ? m_context->getSpriteAlphaShader() : m_context->getSpriteShader();
}

}  // namespace gr
