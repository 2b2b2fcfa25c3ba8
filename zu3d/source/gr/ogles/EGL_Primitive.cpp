// Primitives of the OpenGL ES back end: vertex and index storage (in GL buffers unless
// the primitive is dynamic), locking, and drawing with a shader.
#include <gr/ogles/EGL_Primitive.h>

#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <lang/Format.h>

#include <cstdint>

using platform::gl;

namespace gr {

namespace {

GLenum glMode(Primitive::PrimType type) {
  switch (type) {
    case Primitive::PRIM_POINTS:
      return GL_POINTS;
    case Primitive::PRIM_LINES:
      return GL_LINES;
    case Primitive::PRIM_LINESTRIP:
      return GL_LINE_STRIP;
    case Primitive::PRIM_TRIANGLES:
      return GL_TRIANGLES;
    case Primitive::PRIM_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case Primitive::PRIM_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      // Any other type gives GLenum(-1), which is not one of GL's drawing modes.
      return GLenum(-1);
  }
}

// The GL type of a component's values, by their size.
GLenum glType(VertexFormat::DataType type, VertexFormat::DataFormat format) {
  // A value's size is the component's byte size over its dimension. A float3 is 12 bytes over 3
  // values, which gives 4 and so GL_FLOAT. A size of 2 gives GL_SHORT, and anything else is read
  // as bytes, unsigned only for the diffuse colour.
  const int dim = VertexFormat::getDataDim(format);
  const int valueSize = dim > 0 ? VertexFormat::getDataSize(format) / dim : 0;
  if (valueSize == 4) return GL_FLOAT;
  if (valueSize == 2) return GL_SHORT;
  return type == VertexFormat::DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
}

bool textureCoordinates(VertexFormat::DataType type) {
  // This relies on TEXCOORD0 to TEXCOORD3 being consecutive values.
  return type >= VertexFormat::TEXCOORD0 && type <= VertexFormat::TEXCOORD3;
}

void setClientState(VertexFormat::DataType type, bool enabled) {
  EGL_State& state = EGL_State::sm_current;
  GLenum array;
  switch (type) {
    case VertexFormat::POSITION:
      array = GL_VERTEX_ARRAY;
      break;
    case VertexFormat::NORMAL:
      array = GL_NORMAL_ARRAY;
      break;
    case VertexFormat::DIFFUSE:
      array = GL_COLOR_ARRAY;
      break;
    default:
      // Data types that are not position, normal, colour or texture coordinates have no GL array
      // and are ignored.
      if (!textureCoordinates(type)) return;
      // The client texture unit is selected first so that the switch applies to that set's array;
      // for example, TEXCOORD2 selects GL_TEXTURE2.
      state.setClientActiveTexture(GL_TEXTURE0 + (type - VertexFormat::TEXCOORD0));
      array = GL_TEXTURE_COORD_ARRAY;
      break;
  }
  if (enabled)
    state.enableClientState(array);
  else
    state.disableClientState(array);
}

}  // namespace

bool enableClientState(VertexFormat::DataType type) {
  setClientState(type, true);
  // The result is always true.
  return true;
}

void disableClientState(VertexFormat::DataType type) { setClientState(type, false); }

EGL_Primitive::EGL_Primitive(EGL_Context* context, PrimType type, const VertexFormat& format, int vertices,
                             int indices, int usage)
    : m_context(context), m_indexBuffer(0), m_vertexBuffers(), m_type(type), m_lock(LOCK_NONE), m_usage(usage) {
  VertexFormat aligned = format;
  // Every component is aligned to 4 bytes before the storage is allocated.
  aligned.setAlignEach(4);
  setFormat(aligned, vertices, indices);
}

EGL_Primitive::~EGL_Primitive() {
  deallocate();
  m_shader = nullptr;
}

void EGL_Primitive::allocate(const VertexFormat& format, int vertices, int indices) {
  DIPrimitive::allocate(format, vertices, indices);
  // A dynamic primitive has no buffer objects, so unlock uploads nothing and render passes CPU
  // pointers.
  if (m_usage == Context::USAGE_DYNAMIC) return;
  if (indices > 0) gl.glGenBuffers(1, &m_indexBuffer);
  // One buffer is made for each component the format has, indexed by its data type; absent
  // components keep 0.
  for (int type = 0; type < VertexFormat::DATATYPE_COUNT; ++type)
    if (format.getDataFormat(VertexFormat::DataType(type)) != VertexFormat::NONE)
      gl.glGenBuffers(1, &m_vertexBuffers[type]);
}

void EGL_Primitive::deallocate() {
  DIPrimitive::deallocate();
  // GL unbinds a deleted buffer, and hands its name out again: the cache must not
  // think it still bound.
  EGL_State& state = EGL_State::sm_current;
  if (m_indexBuffer) {
    gl.glDeleteBuffers(1, &m_indexBuffer);
    state.bufferDeleted(m_indexBuffer);
    // Names are reset to 0 so that a later deallocate or unlock skips them.
    m_indexBuffer = 0;
  }
  for (GLuint& buffer : m_vertexBuffers)
    if (buffer) {
      gl.glDeleteBuffers(1, &buffer);
      state.bufferDeleted(buffer);
      buffer = 0;
    }
}

// Locking only records the type; the data is written into the DIPrimitive storage and uploaded in
// unlock.
void EGL_Primitive::lock(LockType type) { m_lock = type; }

void EGL_Primitive::unlock() {
  // Only write locks on non-dynamic primitives upload. Other locks are simply cleared.
  if (m_usage != Context::USAGE_DYNAMIC && (m_lock & LOCK_WRITE)) {
    EGL_State& state = EGL_State::sm_current;
    // Index data is uploaded unless the lock has LOCK_VERTICES, while vertex buffers are uploaded
    // in either case.
    if (!(m_lock & LOCK_VERTICES) && m_indexBuffer) {
      uint16_t* indices;
      int pitch;
      getIndexDataPtr(&indices, &pitch);
      state.bindElementArrayBuffer(m_indexBuffer);
      // The whole index array is sent again each time, as pitch times the index count.
      gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pitch) * this->indices(), indices, GL_STATIC_DRAW);
      state.bindElementArrayBuffer(0);
    }
    for (int type = 0; type < VertexFormat::DATATYPE_COUNT; ++type) {
      if (!m_vertexBuffers[type]) continue;
      uint8_t* data;
      int pitch;
      getVertexDataPtr(VertexFormat::DataType(type), &data, &pitch);
      state.bindArrayBuffer(m_vertexBuffers[type]);
      gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pitch) * vertices(), data, GL_STATIC_DRAW);
      state.bindArrayBuffer(0);
    }
  }
  m_lock = LOCK_NONE;
}

ContextObject::LockType EGL_Primitive::locked() const { return m_lock; }

void EGL_Primitive::setShader(Shader* shader) { m_shader = shader; }

Shader* EGL_Primitive::shader() const { return m_shader; }

Primitive::PrimType EGL_Primitive::type() const { return m_type; }

void EGL_Primitive::render() {
  const int vertexBegin = vertexRangeBegin(), vertexEnd = vertexRangeEnd();
  const int indexBegin = indexRangeBegin(), indexEnd = indexRangeEnd();
  // The ranges are half-open, so a begin of 0 with an end of vertices() draws every vertex.
  if (vertexBegin < 0 || vertexBegin > vertexEnd || vertexEnd > vertices())
    lang::throwError(GraphicsException(lang::Format("Primitive vertex range {0} to {1} outside 0 to {2}",
                                                    vertexBegin, vertexEnd, vertices())));
  if (indices() > 0 && (indexBegin > indexEnd || indexEnd > indices()))
    lang::throwError(GraphicsException(
        lang::Format("Primitive index range {0} to {1} outside 0 to {2}", indexBegin, indexEnd, indices())));

  // Sorting happens only when the shader asks for it, for triangle lists holding at least one
  // whole triangle. For example, 2 indices give 0 triangles, so the sort is skipped.
  if (m_shader && m_shader->sort() != Shader::SORT_NONE && m_type == PRIM_TRIANGLES &&
      (indices() > 0 ? indices() : vertices()) / 3 >= 1) {
    // Read and rewritten, so that buffer objects get the new order when it ends.
    Lock lock(this, LOCK_READWRITE);
    SortBuffer& buffer = m_context->sortBuffer();
    const lang::Array<math::float4x4>& bones = m_context->boneMatrices();
    const math::float3 view = m_context->cameraPosition().xyz();
    // The two depth orders use the camera position, world matrix and bone matrices, while
    // inside-out and outside-in reorder from the buffer alone.
    switch (m_shader->sort()) {
      case Shader::SORT_BACKTOFRONT:
        sortBackToFront(view, m_context->worldMatrix(), bones.data(), bones.size(), &buffer);
        break;
      case Shader::SORT_FRONTTOBACK:
        sortFrontToBack(view, m_context->worldMatrix(), bones.data(), bones.size(), &buffer);
        break;
      case Shader::SORT_INSIDEOUT:
        sortInsideOut(&buffer);
        break;
      case Shader::SORT_OUTSIDEIN:
        sortOutsideIn(&buffer);
        break;
      default:
        break;
    }
  }

  EGL_State& state = EGL_State::sm_current;
  const bool clientMemory = m_usage == Context::USAGE_DYNAMIC;
  // Dynamic data is given as CPU addresses, which GL reads as addresses only while no array buffer
  // is bound.
  if (clientMemory) state.bindArrayBuffer(0);

  const VertexFormat& format = vertexFormat();
  for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
    const VertexFormat::DataType type = VertexFormat::DataType(t);
    const VertexFormat::DataFormat df = format.getDataFormat(type);
    if (df == VertexFormat::NONE) continue;
    enableClientState(type);
    uint8_t* data;
    int pitch;
    getVertexDataPtr(type, &data, &pitch);
    const void* pointer = data;
    if (!clientMemory) {
      state.bindArrayBuffer(m_vertexBuffers[t]);
      // With a buffer bound, the pointer is an offset into it, and each component starts its own
      // buffer at offset 0.
      pointer = nullptr;
    }
    const GLint size = VertexFormat::getDataDim(df);
    const GLenum glt = glType(type, df);
    if (type == VertexFormat::POSITION)
      gl.glVertexPointer(size, glt, pitch, pointer);
    else if (type == VertexFormat::NORMAL)
      gl.glNormalPointer(glt, pitch, pointer);
    else if (type == VertexFormat::DIFFUSE)
      gl.glColorPointer(size, glt, pitch, pointer);
    else if (textureCoordinates(type))
      gl.glTexCoordPointer(size, glt, pitch, pointer);
  }

  const math::float4& sb = vertexTextureCoordinateScaleBias();
  const math::float4x4 texMatrix = vertexTextureCoordinateScaleBiasIsIdentity()
                                       ? math::float4x4(1.f)
                                       : math::float4x4(sb.x, 0.f, 0.f, sb.y, 0.f, sb.x, 0.f, sb.z, 0.f, 0.f, 1.f,
                                                        0.f, 0.f, 0.f, 0.f, 1.f);
  // The same scale-bias matrix, or the identity, is loaded into the texture matrix of each unit
  // that has coordinates. Units without coordinates are left as they were.
  for (int set = 0; set < 4; ++set) {
    if (format.getDataFormat(VertexFormat::DataType(VertexFormat::TEXCOORD0 + set)) == VertexFormat::NONE) continue;
    state.setActiveTexture(GL_TEXTURE0 + set);
    state.setMatrixMode(GL_TEXTURE);
    state.loadMatrix(texMatrix);
  }

  const bool colorArray = format.getDataFormat(VertexFormat::DIFFUSE) != VertexFormat::NONE;
  // The texture environment depends on whether the vertices carry their own colours.
  state.chooseTextureEnvironment(colorArray);

  Context::Statistics& stats = m_context->statistics();
  const GLenum mode = glMode(m_type);
  if (indices() == 0) {
    const int count = vertexEnd - vertexBegin;
    state.bindElementArrayBuffer(0);
    gl.glDrawArrays(mode, vertexBegin, count);
    stats.renderedPoints += count;
    // Triangles are counted as vertices minus two for every mode; for example, 6 vertices count as
    // 4.
    stats.renderedTriangles += count > 2 ? count - 2 : 0;
  } else {
    const int count = indexEnd - indexBegin;
    uint16_t* indexArray;
    int pitch;
    getIndexDataPtr(&indexArray, &pitch);
    const void* pointer;
    if (clientMemory) {
      state.bindElementArrayBuffer(0);
      // In client memory the index pointer is advanced directly to the first index in the range.
      pointer = indexArray + indexBegin;
    } else {
      state.bindElementArrayBuffer(m_indexBuffer);
      // With an element buffer bound, the offset is in bytes at 2 per 16-bit index, so indexBegin
      // 30 starts at byte 60.
      pointer = reinterpret_cast<const void*>(uintptr_t(2) * indexBegin);
    }
    gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, pointer);
    stats.renderedPoints += vertexEnd - vertexBegin;
    // Points count the vertex range and triangles count indices over 3, so 36 indices count as 12.
    stats.renderedTriangles += count / 3;
  }
  stats.renderedPrimitives += 1;
  if (colorArray) state.colorArrayDrawn();

  // Each array enabled above is disabled again, so the next draw starts with only the arrays of
  // its own format.
  for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t)
    if (format.getDataFormat(VertexFormat::DataType(t)) != VertexFormat::NONE)
      disableClientState(VertexFormat::DataType(t));
}

}  // namespace gr
