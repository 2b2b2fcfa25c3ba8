// The fixed-function shader templates of the OpenGL ES back end: blend, texture and
// matrix settings applied to GL's state when a primitive is drawn with one.
#include <gr/ogles/EGL_Shader_Default.h>

#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_Texture.h>

#include <platform/gl.h>

#include <cstring>

using platform::gl;

namespace gr {

namespace {

bool named(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// Every texture a shader of this back end is given was made by its context.
GLuint glName(BaseTexture* texture) { return static_cast<EGL_Texture*>(texture)->textureName(); }

}  // namespace

EGL_Shader_Default::Shared::Shared(EGL_Context* context, int flags)
    : m_context(context),
      m_flags(flags),
      m_priority(0),
      m_blendSrc(GL_ONE),
      m_blendDst(GL_ZERO),
      m_sort(SORT_NONE),
      m_begun(false) {}

EGL_Shader_Default::EGL_Shader_Default(EGL_Context* context, const lang::String& name, int flags)
    : m_shared(new Shared(context, flags)),
      m_lightPosition(0.f, 0.f, 1.f, 0.f),
      m_lightColor(1.f, 1.f, 1.f, 1.f),
      m_ambientColor(0.f, 0.f, 0.f, 1.f),
      m_diffuseColor(1.f, 1.f, 1.f, 1.f),
      m_specularColor(0.f, 0.f, 0.f, 1.f),
      m_scaleBias(1.f, 0.f, 0.f, 0.f),
      m_lineWidth(1.f),
      m_name(name) {}

EGL_Shader_Default::~EGL_Shader_Default() {}

void EGL_Shader_Default::setBlend(int src, int dst) {
  m_shared->m_blendSrc = src;
  m_shared->m_blendDst = dst;
}

Shader* EGL_Shader_Default::clone() const {
  // The copy constructor shares m_shared and copies the rest; the count starts at 0.
  return new EGL_Shader_Default(*this);
}

void EGL_Shader_Default::setTexture(const char* name, BaseTexture* texture) {
  if (named(name, "BASEMAP"))
    m_baseMap = texture;
  else if (named(name, "BASEMAP1"))
    m_secondMap = texture;
}

void EGL_Shader_Default::setMatrix(ParamType param, const math::float4x4& value) {
  EGL_Context* context = m_shared->m_context;
  switch (param) {
    case WORLDTM:
      context->setWorldMatrix(value);
      break;
    case VIEWTM:
      context->setViewMatrix(value);
      break;
    case PROJTM:
      context->setProjection(value);
      break;
    default:
      break;
  }
}

// Callers hand "PROJTM" by name the context's projectionTransform, which already
// carries the orientation's rotation: passing it to setProjection would rotate twice.
// The projection the context has is the one wanted, so the by-name form leaves it.
void EGL_Shader_Default::setMatrix(const char*, const math::float4x4&) {}

void EGL_Shader_Default::setVector(ParamType param, const math::float4& value) {
  if (param >= LIGHTP0 && param <= LIGHTP7)
    m_lightPosition = value;
  else if (param >= LIGHTC0 && param <= LIGHTC7)
    m_lightColor = value;
  else if (param == CAMERAP && m_shared->m_sort != SORT_NONE)
    m_shared->m_context->setCameraPosition(value);
}

void EGL_Shader_Default::setVector(const char* name, const math::float4& value) {
  if (named(name, "AMBIENTC"))
    m_ambientColor = value;
  else if (named(name, "DIFFUSEC"))
    m_diffuseColor = value;
  else if (named(name, "SPECULARC"))
    m_specularColor = value;
  else if (named(name, "SCALEBIAS"))
    m_scaleBias = value;
}

void EGL_Shader_Default::setFloat(const char* name, float value) {
  if (named(name, "LINE_WIDTH")) m_lineWidth = value;
}

int EGL_Shader_Default::begin() {
  EGL_Context* context = m_shared->m_context;
  EGL_State& state = EGL_State::sm_current;
  const int flags = m_shared->m_flags;

  // Geometry queued before this direct use must be drawn with its own shader first.
  context->getBatcher().flush();

  if (flags & FLAG_COLOR) {
    state.enable(GL_COLOR_MATERIAL);
    state.setColor(m_diffuseColor.x, m_diffuseColor.y, m_diffuseColor.z, m_diffuseColor.w);
  } else {
    state.setColor(1.f, 1.f, 1.f, 1.f);
    state.disable(GL_COLOR_MATERIAL);
  }

  state.setActiveTexture(GL_TEXTURE0);
  if ((flags & FLAG_TEXTURE) && m_baseMap) {
    state.enable(GL_TEXTURE_2D);
    state.bindTexture(glName(m_baseMap));
  } else {
    state.bindTexture(0);
    state.disable(GL_TEXTURE_2D);
  }

  state.setActiveTexture(GL_TEXTURE1);
  if ((flags & FLAG_TEXTURE) && m_secondMap) {
    state.enable(GL_TEXTURE_2D);
    state.bindTexture(glName(m_secondMap));
    // The colour passes through from unit 0; the alpha keeps GL's modulation, so the
    // second map's alpha masks the first.
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  } else {
    state.bindTexture(0);
    state.disable(GL_TEXTURE_2D);
  }

  state.enable(GL_NORMALIZE);
  state.disable(GL_DITHER);
  state.setLineWidth(m_lineWidth);
  state.setEnabled(GL_CULL_FACE, !(flags & FLAG_NOCULL));

  if (m_shared->m_blendSrc == GL_ONE && m_shared->m_blendDst == GL_ZERO) {
    state.disable(GL_BLEND);
  } else {
    state.enable(GL_BLEND);
    state.setBlendFunc(GLenum(m_shared->m_blendSrc), GLenum(m_shared->m_blendDst));
  }

  if (flags & FLAG_NODEPTH) {
    state.disable(GL_DEPTH_TEST);
    state.setDepthMask(false);
  } else {
    state.enable(GL_DEPTH_TEST);
    state.setDepthFunc(GL_LESS);
    state.setDepthMask(true);
  }

  m_shared->m_begun = true;
  return 1;
}

void EGL_Shader_Default::beginPass(int pass) {
  if (pass != 0) return;
  EGL_Context* context = m_shared->m_context;
  EGL_State& state = EGL_State::sm_current;
  if (m_shared->m_flags & FLAG_LIGHTING) {
    state.enable(GL_LIGHTING);
    state.enable(GL_LIGHT0);
    // The light position is given in world coordinates, so GL must see it through
    // the view matrix alone.
    context->applyViewMatrix();
    static const GLfloat black[4] = {0.f, 0.f, 0.f, 0.f};
    gl.glLightfv(GL_LIGHT0, GL_POSITION, &m_lightPosition.x);
    gl.glLightfv(GL_LIGHT0, GL_AMBIENT, &m_ambientColor.x);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, &m_lightColor.x);
    gl.glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_specularColor.x);
  } else {
    state.disable(GL_LIGHTING);
  }
  context->applyModelViewMatrix(m_scaleBias);
}

void EGL_Shader_Default::endPass() {}

void EGL_Shader_Default::end() { m_shared->m_begun = false; }

void EGL_Shader_Default::setName(const lang::String& name) { m_name = name; }

void EGL_Shader_Default::setSort(SortType sort) { m_shared->m_sort = sort; }

int EGL_Shader_Default::priority() const { return m_shared->m_priority; }

Shader::SortType EGL_Shader_Default::sort() const { return m_shared->m_sort; }

const lang::String& EGL_Shader_Default::name() const { return m_name; }

int EGL_Shader_Default::flags() const { return m_shared->m_flags; }

}  // namespace gr
