// The 2D batcher: sprite quads and lines gathered into one vertex buffer while their
// render state stays alike, and drawn in one call when it changes or at a flush.
#include <gr/ogles/EGL_RenderBatcher.h>

#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>
#include <gr/ogles/EGL_Context.h>

#include <climits>

namespace gr {

namespace {

// A quad's corners (top-left, top-right, bottom-left, bottom-right) as two triangles.
const int QUAD[6] = {0, 1, 2, 2, 1, 3};

// Appends the 2 ends of a line or the 6 vertices of a quad's corners at element count of
// a, growing it when needed; returns the new count.
template <class T>
int append(lang::Array<T>& a, int count, const T* v, bool line) {
  const int n = line ? 2 : 6;
  if (count + n > a.size()) {
    const long long doubled = 2LL * a.size();
    a.resize(count + n > doubled ? count + n : int(doubled < INT_MAX ? doubled : INT_MAX));
  }
  T* d = a.data() + count;
  if (line) {
    d[0] = v[0];
    d[1] = v[1];
  } else {
    for (int i = 0; i < 6; ++i) d[i] = v[QUAD[i]];
  }
  return count + n;
}

// Whether two states draw alike once their transforms are baked into the vertices.
bool sameKeys(const RenderState2D& a, const RenderState2D& b) {
  return a.clip == b.clip && a.batchFlag1 == b.batchFlag1 && a.batchValue1 == b.batchValue1 &&
         a.batchValue2 == b.batchValue2 && a.batchFlag2 == b.batchFlag2 && a.batchValue3 == b.batchValue3 &&
         a.batchFactor == b.batchFactor && a.alpha == b.alpha;
}

}  // namespace

EGL_RenderBatcher::EGL_RenderBatcher(EGL_Context* context)
    : m_type(IMAGE_BATCH),
      m_context(context),
      m_image(nullptr),
      m_shader(nullptr),
      m_lineWidth(1),
      m_vertexCount(0),
      m_texcoordCount(0),
      m_colorCount(0),
      m_enabled(true) {}

void EGL_RenderBatcher::render(Type type, Shader* shader, const math::float3* positions,
                               const math::float2* texcoords, const math::float4* colors, Image* image,
                               int lineWidth) {
  if (type == IMAGE_BATCH) m_context->statistics().renderedImages += 1;
  // The shader belongs to the key: the same image or colour drawn with blending after
  // a run without (or the other way round) must not take over the run's shader.
  if (m_vertexCount > 0 &&
      !(type == m_type && shader == m_shader && image == m_image && (type != LINE_BATCH || lineWidth == m_lineWidth) &&
        sameKeys(m_context->getRenderState2D(), m_state)))
    flush();
  add(type, shader, positions, texcoords, colors, image, lineWidth);
}

void EGL_RenderBatcher::add(Type type, Shader* shader, const math::float3* positions,
                            const math::float2* texcoords, const math::float4* colors, Image* image,
                            int lineWidth) {
  if (m_vertexCount == 0) {
    m_shader = shader;
    m_type = type;
    m_image = image;
    m_state = m_context->getRenderState2D();
    m_lineWidth = lineWidth;
  }
  const bool line = type == LINE_BATCH;
  m_vertexCount = append(m_positions, m_vertexCount, positions, line);
  if (texcoords) m_texcoordCount = append(m_texcoords, m_texcoordCount, texcoords, line);
  if (colors) m_colorCount = append(m_colors, m_colorCount, colors, line);
}

void EGL_RenderBatcher::flush() {
  if (!m_enabled || (!m_image && !m_shader) || m_vertexCount == 0) return;

  // Whatever happens while drawing, the batch is gone afterwards and the batcher works
  // again: a batch that failed once would fail at every later flush.
  struct Reset {
    EGL_RenderBatcher& b;
    ~Reset() {
      b.m_vertexCount = 0;
      b.m_texcoordCount = 0;
      b.m_colorCount = 0;
      b.m_image = nullptr;
      b.m_shader = nullptr;
      b.m_enabled = true;
    }
  } reset{*this};
  m_enabled = false;

  if (m_type == IMAGE_BATCH) m_context->statistics().renderedImageFlushes += 1;
  const int vertices = m_vertexCount;
  const bool texcoords = m_texcoordCount == vertices;
  const bool colors = m_colorCount == vertices;

  VertexFormat format;
  format.addPosition(VertexFormat::FLOAT3);
  if (texcoords) format.addTextureCoordinate(VertexFormat::FLOAT2);
  if (colors) format.addDiffuse(VertexFormat::BYTE4);
  Primitive* primitive = m_context->getDynamicPrimitive(
      m_type == LINE_BATCH ? Primitive::PRIM_LINES : Primitive::PRIM_TRIANGLES, format, vertices, 0);
  {
    ContextObject::Lock lock(primitive, ContextObject::LOCK_WRITE);
    primitive->setVertexData(VertexFormat::POSITION, 0, m_positions.data(), VertexFormat::FLOAT3, vertices);
    if (texcoords)
      primitive->setVertexData(VertexFormat::TEXCOORD0, 0, m_texcoords.data(), VertexFormat::FLOAT2, vertices);
    if (colors) primitive->setVertexData(VertexFormat::DIFFUSE, 0, m_colors.data(), VertexFormat::FLOAT4, vertices);
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(vertices);
  }

  m_context->setClipRect(m_state.clip);
  m_context->setOrthographicProjection();
  Shader* shader = m_shader;
  if (m_type == LINE_BATCH) shader->setFloat("LINE_WIDTH", float(m_lineWidth));
  shader->setFloat("ALPHA_FACTOR", m_state.alpha);
  if (m_image) shader->setTexture("BASEMAP", m_image->getTexture());

  primitive->setShader(shader);
  const int passes = shader->begin();
  static const math::float4x4 IDENTITY(1.f);
  shader->setMatrix(Shader::WORLDTM, IDENTITY);
  shader->setMatrix(Shader::VIEWTM, IDENTITY);
  for (int pass = 0; pass < passes; ++pass) {
    shader->beginPass(pass);
    primitive->render();
    shader->endPass();
  }
  shader->end();

  // Neither holds on to what the batch used: the image's texture may go with it, and
  // the next user of the primitive brings its own shader.
  primitive->setShader(nullptr);
  if (m_image) shader->setTexture("BASEMAP", nullptr);
}

}  // namespace gr
