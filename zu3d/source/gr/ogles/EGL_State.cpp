// The GL state cache. See EGL_State.h for the rule every setter follows.

#include <gr/ogles/EGL_State.h>

#include <cassert>
#include <climits>
#include <cstring>

using platform::gl;

// The one cache the back end shares; its constructor only fills in GL's initial values and makes
// no GL call.
EGL_State EGL_State::sm_current;

namespace {

// The capabilities the cache knows by name, besides the per-unit GL_TEXTURE_2D keys.
// GL_SAMPLE_COVERAGE_INVERT (0x80AB) is no capability: it has an entry like the others
// but is never asked of GL, which would answer with an error.
const GLenum CAPABILITIES[] = {
    GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_POINT_SIZE_ARRAY_OES,
    GL_NORMALIZE, GL_RESCALE_NORMAL, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3,
    GL_CLIP_PLANE4, GL_CLIP_PLANE5, GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_POINT_SMOOTH,
    GL_POINT_SPRITE_OES, GL_LINE_SMOOTH, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL, GL_MULTISAMPLE,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_COVERAGE, GL_SAMPLE_COVERAGE_INVERT,
    GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_BLEND, GL_DITHER, GL_COLOR_LOGIC_OP};

// Viewport and scissor box before the first setting: no real box equals it.
const gr::Rect UNKNOWN_BOX(-10000, -10000, 10000, 10000);

// Every matrix slot starts from this, as GL starts its modelview, projection and texture matrices.
const math::float4x4 IDENTITY(1.f);

// x + d without overflow.
int saturatedSum(int x, int d) {
  // Widened before adding, then clamped: x = INT_MAX - 1 with d = 10 gives INT_MAX rather than
  // wrapping negative.
  long long s = (long long)x + d;
  return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : int(s));
}

// GL hands out and takes matrices column by column; the engine's are row by row.
math::float4x4 transposed(const GLfloat* m) {
  // loadMatrix lays out its array in the order this reads it, so a matrix read here and loaded
  // back gives GL the same 16 floats.
  return math::float4x4(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14], m[3], m[7],
                        m[11], m[15]);
}

// v starts at 0, which is what the caller gets when GL writes nothing, as on a name it rejects.
GLint getInteger(GLenum name) {
  GLint v = 0;
  gl.glGetIntegerv(name, &v);
  return v;
}

// GL_TEXTURE_MATRIX answers for the active unit, so sync makes each unit active before calling
// this.
math::float4x4 getMatrix(GLenum name) {
  GLfloat m[16];
  gl.glGetFloatv(name, m);
  return transposed(m);
}

}  // namespace

EGL_State::EGL_State() { setDefaults(); }

// These are GL's own initial values: every listed capability off except multisampling and
// dithering, blending ONE/ZERO, depth LESS, white colour, MODULATE.
void EGL_State::setDefaults() {
  // Cleared first so that keys setEnabled added for capabilities outside the list are dropped as
  // well.
  m_enabled.clear();
  for (GLenum cap : CAPABILITIES) m_enabled[cap] = (cap == GL_MULTISAMPLE || cap == GL_DITHER);
  // Each unit's texturing flag is keyed GL_TEXTURE_2D + unit, as setEnabled and isEnabled key it.
  for (int unit = 0; unit < TEXTURE_UNITS; ++unit) m_enabled[GL_TEXTURE_2D + unit] = false;
  for (math::float4x4& m : m_matrices) m = IDENTITY;
  m_viewport = UNKNOWN_BOX;
  m_scissor = UNKNOWN_BOX;
  m_clientActiveTexture = GL_TEXTURE0;
  m_activeTexture = GL_TEXTURE0;
  for (GLuint& name : m_boundTextures) name = 0;
  m_blendSrc = GL_ONE;
  m_blendDst = GL_ZERO;
  m_depthFunc = GL_LESS;
  m_frontFace = GL_CCW;
  m_matrixMode = GL_MODELVIEW;
  // m_matrixMode is the mode GL has and m_wantedMatrixMode the one the next loadMatrix targets;
  // setMatrixMode moves only the latter.
  m_wantedMatrixMode = GL_MODELVIEW;
  for (bool& on : m_clientArrays) on = false;
  m_arrayBuffer = 0;
  m_elementArrayBuffer = 0;
  for (float& c : m_clearColor) c = 0.f;
  m_lineWidth = 1.f;
  m_depthMask = true;
  for (float& c : m_color) c = 1.f;
  // GL's initial current colour is opaque white, so it is known from the start;
  // chooseTextureEnvironment relies on this flag.
  m_colorKnown = true;
  m_textureEnv = GL_MODULATE;
}

// Resets to defaults, then overwrites them with what GL reports; with no glIsEnabled entry point
// the defaults stand and no GL call is made.
void EGL_State::sync() {
  setDefaults();
  if (!gl.glIsEnabled) return;

  for (GLenum cap : CAPABILITIES)
    if (cap != GL_SAMPLE_COVERAGE_INVERT) m_enabled[cap] = gl.glIsEnabled(cap) != GL_FALSE;
  // Slots 0 to 3 follow the numbering of clientArraySlot; texture coordinate arrays take slot 4 +
  // unit below.
  m_clientArrays[0] = m_enabled[GL_VERTEX_ARRAY];
  m_clientArrays[1] = m_enabled[GL_NORMAL_ARRAY];
  m_clientArrays[2] = m_enabled[GL_COLOR_ARRAY];
  m_clientArrays[3] = m_enabled[GL_POINT_SIZE_ARRAY_OES];

  // The per-unit state can only be read by making each unit active in turn; the
  // active units are put back afterwards. Units GL does not have keep the defaults.
  const GLenum active = GLenum(getInteger(GL_ACTIVE_TEXTURE));
  const GLenum clientActive = GLenum(getInteger(GL_CLIENT_ACTIVE_TEXTURE));
  int units = getInteger(GL_MAX_TEXTURE_UNITS);
  // Capped so the per-unit arrays are never indexed past TEXTURE_UNITS.
  if (units > TEXTURE_UNITS) units = TEXTURE_UNITS;
  for (int unit = 0; unit < units; ++unit) {
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    gl.glClientActiveTexture(GL_TEXTURE0 + unit);
    m_enabled[GL_TEXTURE_2D + unit] = gl.glIsEnabled(GL_TEXTURE_2D) != GL_FALSE;
    m_boundTextures[unit] = GLuint(getInteger(GL_TEXTURE_BINDING_2D));
    // Texture matrices occupy slots 2 + unit, after modelview (0) and projection (1), as
    // loadMatrix indexes them.
    m_matrices[2 + unit] = getMatrix(GL_TEXTURE_MATRIX);
    m_clientArrays[4 + unit] = gl.glIsEnabled(GL_TEXTURE_COORD_ARRAY) != GL_FALSE;
  }
  // A unit beyond those the cache follows is left for unit 0.
  const bool activeKnown = active >= GL_TEXTURE0 && active < GLenum(GL_TEXTURE0 + TEXTURE_UNITS);
  const bool clientKnown = clientActive >= GL_TEXTURE0 && clientActive < GLenum(GL_TEXTURE0 + TEXTURE_UNITS);
  m_activeTexture = activeKnown ? active : GLenum(GL_TEXTURE0);
  m_clientActiveTexture = clientKnown ? clientActive : GLenum(GL_TEXTURE0);
  gl.glActiveTexture(m_activeTexture);
  gl.glClientActiveTexture(m_clientActiveTexture);
  // The plain capability entry mirrors the array of the unit left client-active, e.g. client unit
  // 1 gives slot 5.
  m_enabled[GL_TEXTURE_COORD_ARRAY] = m_clientArrays[4 + (m_clientActiveTexture - GL_TEXTURE0)];

  // m_textureEnv stands for unit 0, the unit chooseTextureEnvironment sets, so the mode is read
  // there and the active unit put back.
  gl.glActiveTexture(GL_TEXTURE0);
  GLint env = GL_MODULATE;
  gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  m_textureEnv = GLenum(env);
  gl.glActiveTexture(m_activeTexture);
  gl.glGetFloatv(GL_CURRENT_COLOR, m_color);

  m_matrices[0] = getMatrix(GL_MODELVIEW_MATRIX);
  m_matrices[1] = getMatrix(GL_PROJECTION_MATRIX);
  m_matrixMode = GLenum(getInteger(GL_MATRIX_MODE));
  m_wantedMatrixMode = m_matrixMode;

  m_blendSrc = GLenum(getInteger(GL_BLEND_SRC));
  m_blendDst = GLenum(getInteger(GL_BLEND_DST));
  m_depthFunc = GLenum(getInteger(GL_DEPTH_FUNC));
  m_frontFace = GLenum(getInteger(GL_FRONT_FACE));
  m_arrayBuffer = GLuint(getInteger(GL_ARRAY_BUFFER_BINDING));
  m_elementArrayBuffer = GLuint(getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING));
  gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColor);
  gl.glGetFloatv(GL_LINE_WIDTH, &m_lineWidth);
  GLboolean mask = GL_TRUE;
  gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  m_depthMask = mask != GL_FALSE;
}

void EGL_State::clearCapabilities() { m_enabled.clear(); }

// --------------------------------------------------------------------------------
// Capabilities

void EGL_State::enable(GLenum cap) { setEnabled(cap, true); }

void EGL_State::disable(GLenum cap) { setEnabled(cap, false); }

void EGL_State::setEnabled(GLenum cap, bool enabled) {
  // GL_TEXTURE_2D applies to the active unit, so its key carries the unit index (unit 1 active
  // gives GL_TEXTURE_2D + 1) while GL still receives the plain cap.
  const unsigned int key = cap == GL_TEXTURE_2D ? GL_TEXTURE_2D + activeUnit() : cap;
  bool& cached = m_enabled[key];
  // A repeat makes no GL call; this holds only while every enable and disable goes through the
  // cache, and sync realigns it with GL.
  if (cached == enabled) return;
  cached = enabled;
  if (enabled)
    gl.glEnable(cap);
  else
    gl.glDisable(cap);
}

bool EGL_State::isEnabled(GLenum cap) {
  return m_enabled[cap == GL_TEXTURE_2D ? GL_TEXTURE_2D + activeUnit() : cap];
}

// --------------------------------------------------------------------------------
// Texture units and bindings

void EGL_State::setActiveTexture(GLenum unit) {
  // The assert only checks debug builds; the unit must stay below GL_TEXTURE0 + TEXTURE_UNITS
  // because the per-unit entries are looked up by the active unit.
  assert(unit >= GL_TEXTURE0 && unit < GL_TEXTURE0 + TEXTURE_UNITS);
  if (m_activeTexture == unit) return;
  m_activeTexture = unit;
  gl.glActiveTexture(unit);
}

void EGL_State::setClientActiveTexture(GLenum unit) {
  assert(unit >= GL_TEXTURE0 && unit < GL_TEXTURE0 + TEXTURE_UNITS);
  if (m_clientActiveTexture == unit) return;
  m_clientActiveTexture = unit;
  gl.glClientActiveTexture(unit);
}

void EGL_State::bindTexture(GLuint name) {
  // Bindings are cached per unit, as GL keeps them; setActiveTexture must select the unit before
  // this is called.
  GLuint& cached = m_boundTextures[activeUnit()];
  if (cached == name) return;
  cached = name;
  gl.glBindTexture(GL_TEXTURE_2D, name);
}

// Clears the name from every unit: GL unbinds a deleted texture and may hand its name to a new
// one, which a stale entry would then never bind.
void EGL_State::textureDeleted(GLuint name) {
  for (GLuint& bound : m_boundTextures)
    if (bound == name) bound = 0;
}

// --------------------------------------------------------------------------------
// Fragment state

void EGL_State::setBlendFunc(GLenum src, GLenum dst) {
  if (m_blendSrc == src && m_blendDst == dst) return;
  m_blendSrc = src;
  m_blendDst = dst;
  gl.glBlendFunc(src, dst);
}

void EGL_State::setDepthFunc(GLenum func) {
  if (m_depthFunc == func) return;
  m_depthFunc = func;
  gl.glDepthFunc(func);
}

void EGL_State::setDepthMask(bool enabled) {
  if (m_depthMask == enabled) return;
  m_depthMask = enabled;
  gl.glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void EGL_State::setFrontFace(GLenum mode) {
  if (m_frontFace == mode) return;
  m_frontFace = mode;
  gl.glFrontFace(mode);
}

void EGL_State::setLineWidth(float width) {
  // GL refuses a width that is not above 0 (NaN included) and keeps its own.
  if (!(width > 0.f) || m_lineWidth == width) return;
  m_lineWidth = width;
  gl.glLineWidth(width);
}

void EGL_State::setClearColor(float red, float green, float blue, float alpha) {
  // A NaN component never compares equal, so such a colour reaches GL on every call.
  if (m_clearColor[0] == red && m_clearColor[1] == green && m_clearColor[2] == blue && m_clearColor[3] == alpha)
    return;
  m_clearColor[0] = red;
  m_clearColor[1] = green;
  m_clearColor[2] = blue;
  m_clearColor[3] = alpha;
  gl.glClearColor(red, green, blue, alpha);
}

// --------------------------------------------------------------------------------
// Current colour and texture environment

void EGL_State::setColor(float red, float green, float blue, float alpha) {
  // Unlike the other setters this reaches GL on every call, with no comparison, and marks the
  // colour known.
  m_color[0] = red;
  m_color[1] = green;
  m_color[2] = blue;
  m_color[3] = alpha;
  m_colorKnown = true;
  gl.glColor4f(red, green, blue, alpha);
}

void EGL_State::chooseTextureEnvironment(bool colorArray) {
  // Unit 0's texturing flag has its own key; without texturing the mode draws nothing
  // and is left as it is.
  if (!m_enabled.get(GL_TEXTURE_2D)) return;
  // REPLACE matches MODULATE only when the fragment colour is opaque white: (1, 1, 1, 0.5), a
  // colour array or lighting keeps MODULATE.
  const bool white = m_colorKnown && m_color[0] == 1.f && m_color[1] == 1.f && m_color[2] == 1.f && m_color[3] == 1.f;
  const GLenum mode = white && !colorArray && !m_enabled.get(GL_LIGHTING) ? GL_REPLACE : GL_MODULATE;
  if (mode == m_textureEnv) return;
  m_textureEnv = mode;
  // The environment belongs to the active unit, so unit 0 is selected through the cache and stays
  // active afterwards.
  setActiveTexture(GL_TEXTURE0);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
}

// --------------------------------------------------------------------------------
// Matrices

void EGL_State::setMatrixMode(GLenum mode) { m_wantedMatrixMode = mode; }

void EGL_State::loadMatrix(const math::float4x4& m) {
  // Slot 0 takes the modelview and any mode other than projection and texture; texture matrices go
  // to 2 + active unit, e.g. unit 1 gives slot 3.
  int slot = 0;
  if (m_wantedMatrixMode == GL_PROJECTION)
    slot = 1;
  else if (m_wantedMatrixMode == GL_TEXTURE)
    slot = 2 + activeUnit();
  // Bytewise, so that a matrix holding NaN compares equal to itself.
  if (std::memcmp(&m_matrices[slot], &m, sizeof(m)) == 0) return;
  m_matrices[slot] = m;
  // GL's mode is switched only when a load actually happens, so setMatrixMode alone costs no GL
  // call.
  if (m_matrixMode != m_wantedMatrixMode) {
    m_matrixMode = m_wantedMatrixMode;
    gl.glMatrixMode(m_matrixMode);
  }
  const GLfloat columns[16] = {m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                               m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33};
  gl.glLoadMatrixf(columns);
}

// --------------------------------------------------------------------------------
// Viewport and scissor box

void EGL_State::setViewport(int x, int y, int width, int height) {
  // Negative sizes become 0 for both the cached box and the GL call; saturatedSum keeps the far
  // corner at INT_MAX for x = INT_MAX - 1, width 10.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const gr::Rect box(x, y, saturatedSum(x, width), saturatedSum(y, height));
  if (m_viewport == box) return;
  m_viewport = box;
  gl.glViewport(x, y, width, height);
}

// Cached as a corner box like the viewport; whether scissoring is on is the separate
// GL_SCISSOR_TEST capability.
void EGL_State::setScissor(int x, int y, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const gr::Rect box(x, y, saturatedSum(x, width), saturatedSum(y, height));
  if (m_scissor == box) return;
  m_scissor = box;
  gl.glScissor(x, y, width, height);
}

// --------------------------------------------------------------------------------
// Client arrays

int EGL_State::clientArraySlot(GLenum array) const {
  // Slots 0 to 3 are the fixed arrays, 4 + unit the client-active unit's texture coordinates, and
  // -1 anything unfollowed.
  switch (array) {
    case GL_VERTEX_ARRAY:
      return 0;
    case GL_NORMAL_ARRAY:
      return 1;
    case GL_COLOR_ARRAY:
      return 2;
    case GL_POINT_SIZE_ARRAY_OES:
      return 3;
    case GL_TEXTURE_COORD_ARRAY:
      return 4 + int(m_clientActiveTexture - GL_TEXTURE0);
    default:
      return -1;
  }
}

void EGL_State::setClientState(GLenum array, bool enabled) {
  const int slot = clientArraySlot(array);
  assert(slot >= 0);
  if (slot < 0 || m_clientArrays[slot] == enabled) return;
  m_clientArrays[slot] = enabled;
  if (enabled)
    gl.glEnableClientState(array);
  else
    gl.glDisableClientState(array);
}

void EGL_State::enableClientState(GLenum array) { setClientState(array, true); }

void EGL_State::disableClientState(GLenum array) { setClientState(array, false); }

// --------------------------------------------------------------------------------
// Buffer objects

void EGL_State::bindArrayBuffer(GLuint name) {
  if (m_arrayBuffer == name) return;
  m_arrayBuffer = name;
  gl.glBindBuffer(GL_ARRAY_BUFFER, name);
}

void EGL_State::bindElementArrayBuffer(GLuint name) {
  if (m_elementArrayBuffer == name) return;
  m_elementArrayBuffer = name;
  gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

// Like textureDeleted: a deleted buffer's name may come back, and a stale binding would skip
// binding it.
void EGL_State::bufferDeleted(GLuint name) {
  if (m_arrayBuffer == name) m_arrayBuffer = 0;
  if (m_elementArrayBuffer == name) m_elementArrayBuffer = 0;
}
