#ifndef GR_OGLES_EGL_PRIMITIVE_H
#define GR_OGLES_EGL_PRIMITIVE_H

#include <gr/Context.h>
#include <gr/DIPrimitive.h>
#include <gr/Shader.h>
#include <lang/Ptr.h>

#include <platform/gl.h>

namespace gr {

class EGL_Context;

/// Enables the GL client array of a kind of vertex data: POSITION the vertex array,
/// NORMAL the normal array, DIFFUSE the colour array, TEXCOORD0 to TEXCOORD3 the
/// texture-coordinate array of client texture units 0 to 3 (which it selects first).
/// Other kinds have no array and are ignored. Goes through the GL state cache.
/// Returns true.
bool enableClientState(VertexFormat::DataType type);
/// The opposite of enableClientState.
void disableClientState(VertexFormat::DataType type);

/// A primitive drawn with OpenGL ES 1.x.
///
/// With usage Context::USAGE_DYNAMIC the data stays in client memory and is drawn
/// from there, so it may be rewritten between draws without a lock. With any other
/// usage each kind of vertex data and the indices also get a GL buffer object, which
/// is refreshed when a lock with LOCK_WRITE ends (the indices unless the lock also
/// has LOCK_VERTICES). Buffer objects need the GL context current until the
/// primitive is destroyed.
class EGL_Primitive : public DIPrimitive {
 public:
  /// A primitive over context with the format (its component alignment raised to 4)
  /// and capacities; see DIPrimitive::setFormat for what it throws.
  EGL_Primitive(EGL_Context* context, PrimType type, const VertexFormat& format, int vertices, int indices,
                int usage);
  ~EGL_Primitive() override;

  void allocate(const VertexFormat& format, int vertices, int indices) override;
  void deallocate() override;

  /// Records the lock type.
  void lock(LockType type) override;
  /// Uploads to the buffer objects after a write (see the class), then forgets the
  /// lock.
  void unlock() override;
  LockType locked() const override;

  void setShader(Shader* shader) override;
  Shader* shader() const override;
  PrimType type() const override;
  int usage() const { return m_usage; }

  /// Draws the vertex range, or the index range when the primitive has indices, with
  /// the GL state the shader's pass has set; sorts the triangles first when the
  /// shader asks for it. Counts into the context's statistics. Throws
  /// gr::GraphicsException when a range lies outside the primitive.
  void render() override;

 private:
  enum { BUFFERS = 16 };

  EGL_Context* m_context;         // borrowed; outlives its primitives
  lang::Ptr<Shader> m_shader;     // drawn with, or null
  GLuint m_indexBuffer;           // GL buffer of the indices, or 0
  GLuint m_vertexBuffers[BUFFERS];  // GL buffer per data type, or 0
  PrimType m_type;
  LockType m_lock;                // LOCK_NONE when not locked
  int m_usage;                    // Context::UsageFlags
};

}  // namespace gr

#endif
