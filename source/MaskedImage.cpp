// MaskedImage: static sprites drawn through a mask image, batched into one dynamic
// primitive per frame.
#include <MaskedImage.h>

#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/RenderState2D.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>
#include <io/PathName.h>
#include <math/float4x4.h>

namespace {

// Depth of every vertex, as the 2D batcher uses.
const float DEPTH = 0.001f;

// The texture's size where the image has one, else the image's own.
void textureSize(const gr::Image* image, float* width, float* height) {
  const gr::Texture* texture = image->getTexture();
  *width = float(texture ? texture->width() : image->width());
  *height = float(texture ? texture->height() : image->height());
}

}  // namespace

MaskedImage::MaskedImage(gr::Context* context) : m_context(context) {
  const io::PathName path(context->shaderPath(), lang::String("sprite-straightalpha"));
  m_shader = context->createShader(lang::String(path.m_path), 0);
}

MaskedImage::~MaskedImage() {}

void MaskedImage::add(float x, float y, gr::Image* mask, game::Sprite* sprite) {
  if (!mask || !sprite || !sprite->getSheet()) return;
  gr::Image* sheet = sprite->getSheet()->getImage();
  if (!sheet) return;
  const float maskW = float(mask->width()), maskH = float(mask->height());
  float maskTW, maskTH, sheetTW, sheetTH;
  textureSize(mask, &maskTW, &maskTH);
  textureSize(sheet, &sheetTW, &sheetTH);
  // Images without pixels give no texture coordinates to divide by.
  if (maskW <= 0.f || maskH <= 0.f || sheetTW <= 0.f || sheetTH <= 0.f) return;

  const gr::RenderState2D& rs = m_context->getRenderState2D();
  const float px = float(sprite->getPivotX()), py = float(sprite->getPivotY());
  const float w = float(sprite->getWidth()), h = float(sprite->getHeight());
  const float ox = rs.pivot.x, oy = rs.pivot.y;
  const float screenW = float(m_context->width()), screenH = float(m_context->height());

  // Corners C1 top-left, C2 top-right, C3 bottom-left, C4 bottom-right: their offsets
  // from the origin, turned by the rotation (X, Y), and their device coordinates.
  const float dx[4] = {-ox, w - ox, -ox, w - ox};
  const float dy[4] = {-oy, -oy, h - oy, h - oy};
  float X[4], Y[4], ndcX[4], ndcY[4];
  for (int i = 0; i < 4; ++i) {
    X[i] = dx[i] * rs.rotation.xx + dy[i] * rs.rotation.yx;
    Y[i] = dx[i] * rs.rotation.xy + dy[i] * rs.rotation.yy;
    ndcX[i] = -1.f + 2.f * rs.scale.x * (rs.translation.x + x - px + ox + X[i]) / screenW;
    ndcY[i] = 1.f - 2.f * rs.scale.y * (rs.translation.y + y - py + oy + Y[i]) / screenH;
  }
  float minX = ndcX[0], maxX = ndcX[0], minY = ndcY[0], maxY = ndcY[0];
  for (int i = 1; i < 4; ++i) {
    minX = ndcX[i] < minX ? ndcX[i] : minX;
    maxX = ndcX[i] > maxX ? ndcX[i] : maxX;
    minY = ndcY[i] < minY ? ndcY[i] : minY;
    maxY = ndcY[i] > maxY ? ndcY[i] : maxY;
  }
  if (maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f) return;

  // One draw call can bind one mask and one sheet: other images start a new run.
  const int n = m_runs.size();
  if (n == 0 || m_runs[n - 1].mask != mask || m_runs[n - 1].sheet != sheet) {
    Run run;
    run.mask = mask;
    run.sheet = sheet;
    run.begin = m_positions.size();
    m_runs.add(run);
  }

  const float left = float(sprite->getPositionInSheetX()), top = float(sprite->getPositionInSheetY());
  const float uLeft = left / sheetTW, vTop = top / sheetTH;
  const float uRight = (left + w) / sheetTW, vBottom = (top + h) / sheetTH;
  const float sheetU[4] = {uLeft, uRight, uLeft, uRight};
  const float sheetV[4] = {vTop, vTop, vBottom, vBottom};

  // The mask covers the world's pixel space from its origin, one image per
  // maskW x maskH pixels; the camera does not move it.
  const float ku = maskTW / (maskW * maskW), kv = maskTH / (maskH * maskH);

  static const int ORDER[6] = {0, 1, 2, 2, 1, 3};  // (C1, C2, C3) and (C3, C2, C4)
  for (int k = 0; k < 6; ++k) {
    const int i = ORDER[k];
    m_positions.add(math::float4(ndcX[i], ndcY[i], DEPTH, 1.f));
    m_maskCoords.add(math::float4((x + X[i]) * ku, (y + Y[i]) * kv, 0.f, 0.f));
    m_sheetCoords.add(math::float4(sheetU[i], sheetV[i], 0.f, 0.f));
  }
}

void MaskedImage::render() {
  const int count = m_positions.size();
  if (count == 0) return;
  // The batch is emptied however drawing ends: a batch that failed once must not
  // come back, and grow, every frame.
  struct Reset {
    MaskedImage* batch;
    ~Reset() { batch->clear(); }
  } reset{this};

  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::FLOAT3);
  format.addTextureCoordinate(gr::VertexFormat::FLOAT2);  // unit 0: the mask
  format.addTextureCoordinate(gr::VertexFormat::FLOAT2);  // unit 1: the sheet
  // The context hands the same primitive to every asker of this type and format; the
  // shader's begin below flushes the 2D batcher, whose primitives have other formats,
  // so what is written here stays until it is drawn.
  lang::Ptr<gr::Primitive> primitive(m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, format, count, 0));
  {
    gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
    primitive->setVertexPositions(0, m_positions.data(), count);
    primitive->setVertexTextureCoordinates(0, 0, m_maskCoords.data(), count);
    primitive->setVertexTextureCoordinates(1, 0, m_sheetCoords.data(), count);
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(count);
  }

  m_context->setOrthographicProjection();
  gr::Shader* shader = m_shader;
  shader->setFloat("ALPHA_FACTOR", m_context->getRenderState2D().alpha);
  // By name, as the projection is already the context's (the by-type form would apply
  // the orientation's turn a second time).
  shader->setMatrix("PROJTM", m_context->projectionTransform());
  primitive->setShader(shader);

  static const math::float4x4 IDENTITY(1.f);
  for (int r = 0; r < m_runs.size(); ++r) {
    const int end = r + 1 < m_runs.size() ? m_runs[r + 1].begin : count;
    shader->setTexture("BASEMAP", m_runs[r].mask->getTexture());
    shader->setTexture("BASEMAP1", m_runs[r].sheet->getTexture());
    primitive->setVertexRangeBegin(m_runs[r].begin);
    primitive->setVertexRangeEnd(end);
    const int passes = shader->begin();
    shader->setMatrix(gr::Shader::WORLDTM, IDENTITY);
    shader->setMatrix(gr::Shader::VIEWTM, IDENTITY);
    for (int pass = 0; pass < passes; ++pass) {
      shader->beginPass(pass);
      primitive->render();
      shader->endPass();
    }
    shader->end();
  }

  // Neither keeps what this batch used: the textures may go with their sheets, and the
  // next user of the primitive brings its own shader.
  primitive->setShader(nullptr);
  shader->setTexture("BASEMAP", nullptr);
  shader->setTexture("BASEMAP1", nullptr);
}

void MaskedImage::clear() {
  m_positions.resize(0);
  m_maskCoords.resize(0);
  m_sheetCoords.resize(0);
  m_runs.resize(0);
}
