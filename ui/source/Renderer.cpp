// Replaying display lists through the engine's 2D batcher.
//
// Every quad is placed here, on the processor: its corners go through the view's
// transform to the window, through the window-to-pixels mapping of the context's
// orientation, and into device coordinates, and are queued in the batcher as they are.
// The batcher's own placement (the render state's rotation, translation and scale) is
// therefore not used; only its clip, which becomes the scissor box, is.
//
// Blending: fills use the plain shaders with straight alpha in their vertex colours;
// images are premultiplied and use the premultiplied sprite shader, faded by a grey
// vertex colour; glyphs are coverage in a luminance-alpha texture (white), tinted by
// their vertex colour and blended with straight alpha.

#include <ui/Renderer.h>

#include <ui/Image.h>

#include "GlyphCache.h"
#include "RendererRegistry.h"

#include <gr/GraphicsException.h>
#include <gr/Image.h>
#include <gr/Shader.h>
#include <gr/SurfaceFormat.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_RenderBatcher.h>
#include <lang/Format.h>
#include <lang/Math.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace detail {

namespace {

std::vector<Renderer*>& renderers() {
  static std::vector<Renderer*>* list = new std::vector<Renderer*>;  // images may outlive main()
  return *list;
}

}  // namespace

void registerRenderer(Renderer* renderer) { renderers().push_back(renderer); }

void unregisterRenderer(Renderer* renderer) {
  std::vector<Renderer*>& list = renderers();
  list.erase(std::remove(list.begin(), list.end(), renderer), list.end());
}

void forgetTexturesOf(const void* key) {
  for (Renderer* r : renderers()) r->forget(key);
}

}  // namespace detail

namespace {

const float DEPTH = 0.001f;  // as the engine's own 2D drawing

// The mapping from portrait pixels to pixels of the context's orientation, whose size is
// w x h.
AffineTransform orientationMapping(gr::Context::OrientationType orientation, float w, float h) {
  switch (orientation) {
    case gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT:
      return AffineTransform(0.f, -1.f, 1.f, 0.f, 0.f, h);
    case gr::Context::ORIENTATION_PORTRAIT_UPSIDEDOWN:
      return AffineTransform(-1.f, 0.f, 0.f, -1.f, w, h);
    case gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT:
      return AffineTransform(0.f, 1.f, -1.f, 0.f, w, 0.f);
    default:
      return AffineTransform();
  }
}

// Texels of edge copies around each picture in its texture, and the longest side that
// always gets them.
const int IMAGE_GUTTER = 1;
const int GUTTER_ALWAYS = 1024;

// The smallest power of two at or above n (n above 0), as the engine sizes textures.
int powerOfTwoAbove(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

gr::Rect intersect(const gr::Rect& a, const gr::Rect& b) {
  gr::Rect r(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::min(a.right(), b.right()),
             std::min(a.bottom(), b.bottom()));
  if (r.right() < r.left()) r.setRight(r.left());
  if (r.bottom() < r.top()) r.setBottom(r.top());
  return r;
}

}  // namespace

Renderer::Renderer(gr::Context* context) : m_context(dynamic_cast<gr::EGL_Context*>(context)) {
  if (!m_context)
    lang::throwError(gr::GraphicsException(lang::Format("The interface draws only on the OpenGL ES context")));
  m_glyphShader = m_context->createShader("sprite-straightalpha", 0);
  detail::registerRenderer(this);
}

Renderer::~Renderer() {
  detail::unregisterRenderer(this);
  m_images.clear();
  m_pages.clear();
  m_glyphShader = nullptr;
}

gr::Context* Renderer::context() const { return m_context; }

void Renderer::forget(const void* key) {
  m_images.erase(key);
  m_pages.erase(key);
}

void Renderer::begin(const Size& windowSize) {
  const float w = float(m_context->width()), h = float(m_context->height());
  const gr::Context::OrientationType o = m_context->orientation();
  const bool landscape =
      o == gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT || o == gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT;
  const float portraitW = landscape ? h : w, portraitH = landscape ? w : h;
  const float sx = windowSize.width > 0.f ? portraitW / windowSize.width : 1.f;
  const float sy = windowSize.height > 0.f ? portraitH / windowSize.height : 1.f;
  m_toPixels = AffineTransform::scale(sx, sy).then(orientationMapping(o, w, h));
  m_ndcX = w > 0.f ? 2.f / w : 0.f;
  m_ndcY = h > 0.f ? 2.f / h : 0.f;

  // The state the game leaves is not ours to trust: every field is set.
  gr::RenderState2D& state = m_context->getRenderState2D();
  state = gr::RenderState2D();
  m_clips.assign(1, state.clip);
}

void Renderer::end() {
  m_clips.resize(1);
  setClip(m_clips.back());
}

void Renderer::setClip(const gr::Rect& clip) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  if (state.clip != clip) state.clip = clip;  // a different clip starts a new batch
}

void Renderer::pushClip(const AffineTransform& toWindow, const Rect& rect) {
  const Rect r = toWindow.then(m_toPixels).apply(rect);
  gr::Rect clip;
  if (!r.isNull() && !r.isEmpty()) {
    using lang::Math;
    clip = gr::Rect(Math::saturateToInt(std::floor(r.minX() + 1e-3f), -32000, 32000),
                    Math::saturateToInt(std::floor(r.minY() + 1e-3f), -32000, 32000),
                    Math::saturateToInt(std::ceil(r.maxX() - 1e-3f), -32000, 32000),
                    Math::saturateToInt(std::ceil(r.maxY() - 1e-3f), -32000, 32000));
  }
  m_clips.push_back(intersect(m_clips.back(), clip));
  setClip(m_clips.back());
}

void Renderer::popClip() {
  if (m_clips.size() > 1) m_clips.pop_back();
  setClip(m_clips.back());
}

bool Renderer::corners(const AffineTransform& toWindow, const Rect& rect, float* xyz) const {
  const AffineTransform m = toWindow.then(m_toPixels);
  const Point p[4] = {m.apply(Point(rect.minX(), rect.minY())), m.apply(Point(rect.maxX(), rect.minY())),
                      m.apply(Point(rect.minX(), rect.maxY())), m.apply(Point(rect.maxX(), rect.maxY()))};
  float minX = 2.f, maxX = -2.f, minY = 2.f, maxY = -2.f;
  for (int i = 0; i < 4; ++i) {
    const float X = p[i].x * m_ndcX - 1.f, Y = 1.f - p[i].y * m_ndcY;
    if (!std::isfinite(X) || !std::isfinite(Y)) return false;
    xyz[i * 3] = X;
    xyz[i * 3 + 1] = Y;
    xyz[i * 3 + 2] = DEPTH;
    minX = std::min(minX, X);
    maxX = std::max(maxX, X);
    minY = std::min(minY, Y);
    maxY = std::max(maxY, Y);
  }
  return !(maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f);
}

void Renderer::fillRect(const AffineTransform& toWindow, const Rect& rect, const Color& color, float alpha) {
  const float a = color.a * alpha;
  if (!(a > 0.f)) return;
  math::float3 positions[4];
  if (!corners(toWindow, rect, &positions[0].x)) return;
  const math::float4 c(color.r * 255.f, color.g * 255.f, color.b * 255.f, std::min(a, 1.f) * 255.f);
  const math::float4 colors[4] = {c, c, c, c};
  gr::Shader* shader = a < 1.f ? m_context->getPlainAlphaShader() : m_context->getPlainShader();
  m_context->getBatcher().render(gr::EGL_RenderBatcher::FILL_BATCH, shader, positions, nullptr, colors, nullptr, 1);
}

gr::Image* Renderer::textureOf(const Image& image) {
  ImageTexture& slot = m_images[&image];
  if (slot.image) return slot.image;
  // The picture sits one texel in from the texture's top-left corner, framed by a copy of
  // its own edge pixels: filtering at its edges then blends with the edge itself (as a
  // clamped texture would), never with the far side of the repeating texture or with its
  // unused part. Only a long side whose frame would double its power-of-two texture goes
  // without (its texture would grow to four times the memory).
  const int w = image.width(), h = image.height();
  auto gutter = [](int side) {
    return side <= GUTTER_ALWAYS || powerOfTwoAbove(side + 2) == powerOfTwoAbove(side) ? IMAGE_GUTTER : 0;
  };
  const int gx = gutter(w), gy = gutter(h);
  const int tw = w + 2 * gx, th = h + 2 * gy;
  std::vector<std::uint8_t> pixels(size_t(tw) * size_t(th) * 4);
  const std::vector<std::uint8_t>& src = image.premultipliedRGBA();
  for (int y = 0; y < th; ++y) {
    const int sy = std::min(std::max(y - gy, 0), h - 1);
    for (int x = 0; x < tw; ++x) {
      const int sx = std::min(std::max(x - gx, 0), w - 1);
      std::copy_n(&src[(size_t(sy) * size_t(w) + size_t(sx)) * 4], 4, &pixels[(size_t(y) * size_t(tw) + size_t(x)) * 4]);
    }
  }
  const gr::SurfaceFormat format(gr::SurfaceFormat::SURFACE_A8B8G8R8);
  slot.image = m_context->createImage(tw, th, 0, format, nullptr);
  slot.image->blt(0, 0, pixels.data(), tw * 4, 0, tw, th, format, nullptr, gr::SurfaceFormat());
  slot.gutterX = float(gx);
  slot.gutterY = float(gy);
  return slot.image;
}

gr::Image* Renderer::textureOf(const detail::AtlasPage& page) {
  PageTexture& slot = m_pages[&page];
  const gr::SurfaceFormat format(gr::SurfaceFormat::SURFACE_A8);
  if (!slot.image) {
    slot.image = m_context->createImage(page.width, page.height, 0, format, nullptr);
    slot.version = page.version - 1;
  }
  if (slot.version != page.version) {
    slot.image->blt(0, 0, page.alpha.data(), page.width, 0, page.width, page.height, format, nullptr, gr::SurfaceFormat());
    slot.version = page.version;
  }
  return slot.image;
}

void Renderer::draw(const DisplayList& list, const AffineTransform& toWindow, float alpha) {
  if (!(alpha > 0.f)) return;
  gr::EGL_RenderBatcher& batcher = m_context->getBatcher();
  const std::vector<DisplayList::Quad>& quads = list.quads();
  int clips = 0;
  for (const DisplayList::Command& c : list.commands()) {
    switch (c.kind) {
      case DisplayList::FILL:
        fillRect(toWindow, c.rect, c.color, alpha);
        break;
      case DisplayList::IMAGE: {
        math::float3 positions[4];
        if (!corners(toWindow, c.rect, &positions[0].x)) break;
        gr::Image* texture = textureOf(*c.image);
        const ImageTexture& t = m_images[c.image.ptr()];
        const float tw = float(texture->getTexture()->width()), th = float(texture->getTexture()->height());
        const float u0 = (c.src.minX() + t.gutterX) / tw, u1 = (c.src.maxX() + t.gutterX) / tw;
        const float v0 = (c.src.minY() + t.gutterY) / th, v1 = (c.src.maxY() + t.gutterY) / th;
        const math::float2 texcoords[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        const float k = std::min(alpha, 1.f) * 255.f;
        const math::float4 colors[4] = {{k, k, k, k}, {k, k, k, k}, {k, k, k, k}, {k, k, k, k}};
        batcher.render(gr::EGL_RenderBatcher::IMAGE_BATCH, m_context->getSpriteAlphaShader(), positions, texcoords,
                       colors, texture, 1);
        break;
      }
      case DisplayList::GLYPHS: {
        const float a = c.color.a * alpha;
        if (!(a > 0.f)) break;
        gr::Image* texture = textureOf(*c.page);
        const float tw = float(texture->getTexture()->width()), th = float(texture->getTexture()->height());
        const math::float4 color(c.color.r * 255.f, c.color.g * 255.f, c.color.b * 255.f, std::min(a, 1.f) * 255.f);
        const math::float4 colors[4] = {color, color, color, color};
        for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
          const DisplayList::Quad& q = quads[i];
          math::float3 positions[4];
          if (!corners(toWindow, q.dst, &positions[0].x)) continue;
          const float u0 = q.u0 / tw, u1 = q.u1 / tw, v0 = q.v0 / th, v1 = q.v1 / th;
          const math::float2 texcoords[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
          batcher.render(gr::EGL_RenderBatcher::IMAGE_BATCH, m_glyphShader, positions, texcoords, colors, texture, 1);
        }
        break;
      }
      case DisplayList::CLIP:
        pushClip(toWindow, c.rect);
        ++clips;
        break;
      case DisplayList::UNCLIP:
        if (clips > 0) {
          popClip();
          --clips;
        }
        break;
    }
  }
  while (clips-- > 0) popClip();
}

}  // namespace ui
