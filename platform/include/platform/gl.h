#ifndef PLATFORM_GL_H
#define PLATFORM_GL_H

// The renderer's one way into OpenGL ES 1.1.
//
// Every GL call of the renderer goes through the table platform::gl, a struct of function
// pointers that a GL context (window.h) fills when it is made. Because the table is
// plain data, a test can swap wrappers into it (platform::GLRecorder) and count or log the
// calls while the real entries still run on the driver.
//
// The GL enums and types come from the system's GLES headers; nothing of EGL or of a
// window system is visible here.
//
// Misuse throws standard exceptions (std::logic_error), not lang::Exception: like the
// rest of the platform layer, this sits below the core library and includes none of the engine's
// headers. The calls through the table report GL's own errors as GL does, through
// glGetError.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// The entry points of the table, one X(return type, name, (parameters), (arguments)) per
// function. Everything generated per entry (the table, its loader, the recording
// wrappers, the entry names) is expanded from these two lists, so they are the only
// place to add a function.

// OpenGL ES 1.1 common profile, all of it. These are taken straight from the GLES
// library the program links against.
#define PLATFORM_GL_CORE_ENTRIES(X) \
  X(void, glActiveTexture, (GLenum texture), (texture)) \
  X(void, glAlphaFunc, (GLenum func, GLfloat ref), (func, ref)) \
  X(void, glAlphaFuncx, (GLenum func, GLfixed ref), (func, ref)) \
  X(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer)) \
  X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture)) \
  X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
  X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage)) \
  X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), (target, offset, size, data)) \
  X(void, glClear, (GLbitfield mask), (mask)) \
  X(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
  X(void, glClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha), (red, green, blue, alpha)) \
  X(void, glClearDepthf, (GLfloat d), (d)) \
  X(void, glClearDepthx, (GLfixed depth), (depth)) \
  X(void, glClearStencil, (GLint s), (s)) \
  X(void, glClientActiveTexture, (GLenum texture), (texture)) \
  X(void, glClipPlanef, (GLenum p, const GLfloat* eqn), (p, eqn)) \
  X(void, glClipPlanex, (GLenum plane, const GLfixed* equation), (plane, equation)) \
  X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
  X(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha), (red, green, blue, alpha)) \
  X(void, glColor4x, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha), (red, green, blue, alpha)) \
  X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha)) \
  X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer), (size, type, stride, pointer)) \
  X(void, glCompressedTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void* data), (target, level, internalformat, width, height, border, imageSize, data)) \
  X(void, glCompressedTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void* data), (target, level, xoffset, yoffset, width, height, format, imageSize, data)) \
  X(void, glCopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), (target, level, internalformat, x, y, width, height, border)) \
  X(void, glCopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height)) \
  X(void, glCullFace, (GLenum mode), (mode)) \
  X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers)) \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures)) \
  X(void, glDepthFunc, (GLenum func), (func)) \
  X(void, glDepthMask, (GLboolean flag), (flag)) \
  X(void, glDepthRangef, (GLfloat n, GLfloat f), (n, f)) \
  X(void, glDepthRangex, (GLfixed n, GLfixed f), (n, f)) \
  X(void, glDisable, (GLenum cap), (cap)) \
  X(void, glDisableClientState, (GLenum array), (array)) \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
  X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), (mode, count, type, indices)) \
  X(void, glEnable, (GLenum cap), (cap)) \
  X(void, glEnableClientState, (GLenum array), (array)) \
  X(void, glFinish, (void), ()) \
  X(void, glFlush, (void), ()) \
  X(void, glFogf, (GLenum pname, GLfloat param), (pname, param)) \
  X(void, glFogfv, (GLenum pname, const GLfloat* params), (pname, params)) \
  X(void, glFogx, (GLenum pname, GLfixed param), (pname, param)) \
  X(void, glFogxv, (GLenum pname, const GLfixed* param), (pname, param)) \
  X(void, glFrontFace, (GLenum mode), (mode)) \
  X(void, glFrustumf, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f), (l, r, b, t, n, f)) \
  X(void, glFrustumx, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f), (l, r, b, t, n, f)) \
  X(void, glGenBuffers, (GLsizei n, GLuint* buffers), (n, buffers)) \
  X(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures)) \
  X(void, glGetBooleanv, (GLenum pname, GLboolean* data), (pname, data)) \
  X(void, glGetBufferParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params)) \
  X(void, glGetClipPlanef, (GLenum plane, GLfloat* equation), (plane, equation)) \
  X(void, glGetClipPlanex, (GLenum plane, GLfixed* equation), (plane, equation)) \
  X(GLenum, glGetError, (void), ()) \
  X(void, glGetFixedv, (GLenum pname, GLfixed* params), (pname, params)) \
  X(void, glGetFloatv, (GLenum pname, GLfloat* data), (pname, data)) \
  X(void, glGetIntegerv, (GLenum pname, GLint* data), (pname, data)) \
  X(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat* params), (light, pname, params)) \
  X(void, glGetLightxv, (GLenum light, GLenum pname, GLfixed* params), (light, pname, params)) \
  X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat* params), (face, pname, params)) \
  X(void, glGetMaterialxv, (GLenum face, GLenum pname, GLfixed* params), (face, pname, params)) \
  X(void, glGetPointerv, (GLenum pname, void** params), (pname, params)) \
  X(const GLubyte*, glGetString, (GLenum name), (name)) \
  X(void, glGetTexEnvfv, (GLenum target, GLenum pname, GLfloat* params), (target, pname, params)) \
  X(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint* params), (target, pname, params)) \
  X(void, glGetTexEnvxv, (GLenum target, GLenum pname, GLfixed* params), (target, pname, params)) \
  X(void, glGetTexParameterfv, (GLenum target, GLenum pname, GLfloat* params), (target, pname, params)) \
  X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params)) \
  X(void, glGetTexParameterxv, (GLenum target, GLenum pname, GLfixed* params), (target, pname, params)) \
  X(void, glHint, (GLenum target, GLenum mode), (target, mode)) \
  X(GLboolean, glIsBuffer, (GLuint buffer), (buffer)) \
  X(GLboolean, glIsEnabled, (GLenum cap), (cap)) \
  X(GLboolean, glIsTexture, (GLuint texture), (texture)) \
  X(void, glLightModelf, (GLenum pname, GLfloat param), (pname, param)) \
  X(void, glLightModelfv, (GLenum pname, const GLfloat* params), (pname, params)) \
  X(void, glLightModelx, (GLenum pname, GLfixed param), (pname, param)) \
  X(void, glLightModelxv, (GLenum pname, const GLfixed* param), (pname, param)) \
  X(void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param)) \
  X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params)) \
  X(void, glLightx, (GLenum light, GLenum pname, GLfixed param), (light, pname, param)) \
  X(void, glLightxv, (GLenum light, GLenum pname, const GLfixed* params), (light, pname, params)) \
  X(void, glLineWidth, (GLfloat width), (width)) \
  X(void, glLineWidthx, (GLfixed width), (width)) \
  X(void, glLoadIdentity, (void), ()) \
  X(void, glLoadMatrixf, (const GLfloat* m), (m)) \
  X(void, glLoadMatrixx, (const GLfixed* m), (m)) \
  X(void, glLogicOp, (GLenum opcode), (opcode)) \
  X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param)) \
  X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params)) \
  X(void, glMaterialx, (GLenum face, GLenum pname, GLfixed param), (face, pname, param)) \
  X(void, glMaterialxv, (GLenum face, GLenum pname, const GLfixed* param), (face, pname, param)) \
  X(void, glMatrixMode, (GLenum mode), (mode)) \
  X(void, glMultMatrixf, (const GLfloat* m), (m)) \
  X(void, glMultMatrixx, (const GLfixed* m), (m)) \
  X(void, glMultiTexCoord4f, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q), (target, s, t, r, q)) \
  X(void, glMultiTexCoord4x, (GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q), (texture, s, t, r, q)) \
  X(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz)) \
  X(void, glNormal3x, (GLfixed nx, GLfixed ny, GLfixed nz), (nx, ny, nz)) \
  X(void, glNormalPointer, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer)) \
  X(void, glOrthof, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f), (l, r, b, t, n, f)) \
  X(void, glOrthox, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f), (l, r, b, t, n, f)) \
  X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param)) \
  X(void, glPointParameterf, (GLenum pname, GLfloat param), (pname, param)) \
  X(void, glPointParameterfv, (GLenum pname, const GLfloat* params), (pname, params)) \
  X(void, glPointParameterx, (GLenum pname, GLfixed param), (pname, param)) \
  X(void, glPointParameterxv, (GLenum pname, const GLfixed* params), (pname, params)) \
  X(void, glPointSize, (GLfloat size), (size)) \
  X(void, glPointSizePointerOES, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer)) \
  X(void, glPointSizex, (GLfixed size), (size)) \
  X(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units)) \
  X(void, glPolygonOffsetx, (GLfixed factor, GLfixed units), (factor, units)) \
  X(void, glPopMatrix, (void), ()) \
  X(void, glPushMatrix, (void), ()) \
  X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels), (x, y, width, height, format, type, pixels)) \
  X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z)) \
  X(void, glRotatex, (GLfixed angle, GLfixed x, GLfixed y, GLfixed z), (angle, x, y, z)) \
  X(void, glSampleCoverage, (GLfloat value, GLboolean invert), (value, invert)) \
  X(void, glSampleCoveragex, (GLclampx value, GLboolean invert), (value, invert)) \
  X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
  X(void, glScalex, (GLfixed x, GLfixed y, GLfixed z), (x, y, z)) \
  X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
  X(void, glShadeModel, (GLenum mode), (mode)) \
  X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask)) \
  X(void, glStencilMask, (GLuint mask), (mask)) \
  X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass)) \
  X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer), (size, type, stride, pointer)) \
  X(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
  X(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params)) \
  X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
  X(void, glTexEnviv, (GLenum target, GLenum pname, const GLint* params), (target, pname, params)) \
  X(void, glTexEnvx, (GLenum target, GLenum pname, GLfixed param), (target, pname, param)) \
  X(void, glTexEnvxv, (GLenum target, GLenum pname, const GLfixed* params), (target, pname, params)) \
  X(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels), (target, level, internalformat, width, height, border, format, type, pixels)) \
  X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
  X(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params)) \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
  X(void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params), (target, pname, params)) \
  X(void, glTexParameterx, (GLenum target, GLenum pname, GLfixed param), (target, pname, param)) \
  X(void, glTexParameterxv, (GLenum target, GLenum pname, const GLfixed* params), (target, pname, params)) \
  X(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels)) \
  X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
  X(void, glTranslatex, (GLfixed x, GLfixed y, GLfixed z), (x, y, z)) \
  X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer), (size, type, stride, pointer)) \
  X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// Extension entries, looked up through the platform's GetProcAddress when the GL context
// is made. OES_framebuffer_object: the screen's back buffer and render-target textures.
#define PLATFORM_GL_EXTENSION_ENTRIES(X) \
  X(GLboolean, glIsRenderbufferOES, (GLuint renderbuffer), (renderbuffer)) \
  X(void, glBindRenderbufferOES, (GLenum target, GLuint renderbuffer), (target, renderbuffer)) \
  X(void, glDeleteRenderbuffersOES, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers)) \
  X(void, glGenRenderbuffersOES, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers)) \
  X(void, glRenderbufferStorageOES, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height)) \
  X(void, glGetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint* params), (target, pname, params)) \
  X(GLboolean, glIsFramebufferOES, (GLuint framebuffer), (framebuffer)) \
  X(void, glBindFramebufferOES, (GLenum target, GLuint framebuffer), (target, framebuffer)) \
  X(void, glDeleteFramebuffersOES, (GLsizei n, const GLuint* framebuffers), (n, framebuffers)) \
  X(void, glGenFramebuffersOES, (GLsizei n, GLuint* framebuffers), (n, framebuffers)) \
  X(GLenum, glCheckFramebufferStatusOES, (GLenum target), (target)) \
  X(void, glFramebufferRenderbufferOES, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer)) \
  X(void, glFramebufferTexture2DOES, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level)) \
  X(void, glGetFramebufferAttachmentParameterivOES, (GLenum target, GLenum attachment, GLenum pname, GLint* params), (target, attachment, pname, params)) \
  X(void, glGenerateMipmapOES, (GLenum target), (target))

namespace platform {

/// The GL dispatch table. Each member has the name and signature of the GL function it
/// calls.
struct GL {
#define PLATFORM_GL_MEMBER(ret, name, params, args) ret(GL_APIENTRY* name) params;
  PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_MEMBER)
  PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_MEMBER)
#undef PLATFORM_GL_MEMBER
};

/// The process's table. All members are null until a GL context has been made; the
/// context fills it when it is made and empties it again when it is destroyed. Call it
/// from the thread that made the context only (GL contexts are current per thread),
/// e.g. platform::gl.glClear(GL_COLOR_BUFFER_BIT).
///
/// A test may overwrite single members to inject behaviour; it must put the old values
/// back itself before the context goes away.
extern GL gl;

/// One value per table entry, in table order, named like the entry.
enum class GLEntry : int {
#define PLATFORM_GL_ENUM(ret, name, params, args) name,
  PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_ENUM)
  PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_ENUM)
#undef PLATFORM_GL_ENUM
};

/// The number of table entries.
constexpr int glEntryCount = 0
#define PLATFORM_GL_COUNT(ret, name, params, args) +1
    PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_COUNT) PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_COUNT);
#undef PLATFORM_GL_COUNT

/// The GL function name of an entry ("glClear").
const char* glEntryName(GLEntry entry);
std::ostream& operator<<(std::ostream& out, GLEntry entry);

/// Whether a space-separated extension list (GL's GL_EXTENSIONS, or EGL's
/// EGL_EXTENSIONS) names the extension as a whole word; a null list names none. The
/// program's one extension check: a plain substring search would take a list holding
/// "GL_OES_foo_bar" for one holding "GL_OES_foo".
bool hasGLExtension(const char* list, const char* name);
/// Whether the current GL names the extension in platform::gl.glGetString(GL_EXTENSIONS);
/// false while no GL context exists.
bool hasGLExtension(const char* name);

/// One argument of a recorded call. GL integers of every width (enums, names, sizes,
/// fixed-point values, booleans) are Integer; GLfloat is Real; pointers are kept as the
/// address only, never their contents, so do not follow them after the call.
struct GLArg {
  enum Kind { Integer, Real, Pointer };
  Kind kind;
  long long integer;    // valid for Integer
  double real;          // valid for Real
  const void* pointer;  // valid for Pointer
};

/// One recorded call, with its arguments in order.
struct GLCall {
  GLEntry entry;
  std::vector<GLArg> args;

  /// "glViewport(0, 0, 320, 480)": integers in decimal, reals as %g, pointers as addresses
  /// (null as "NULL").
  std::string toString() const;
};
std::ostream& operator<<(std::ostream& out, const GLCall& call);

/// Counts, and optionally logs, every call made through platform::gl while it lives.
///
/// The constructor saves the table and replaces each entry by a wrapper that notes the
/// call and then calls the saved entry, so every call still takes effect on the driver and
/// return values pass through. The destructor puts the saved table back. Calls the
/// platform layer makes for itself (giving a view's drawable its storage, presenting,
/// reading pixels back) bypass the table and are never seen.
///
/// At most one recorder exists at a time, on the thread that owns the GL context, and it
/// must not outlive the context. Constructing one without a context, or while another
/// exists, throws std::logic_error.
class GLRecorder {
 public:
  enum Detail {
    Counts,  ///< count calls per entry only (cheap enough for benchmarks)
    Calls,   ///< also keep every call with its arguments, in order
  };

  explicit GLRecorder(Detail detail = Calls);
  ~GLRecorder();
  GLRecorder(const GLRecorder&) = delete;
  GLRecorder& operator=(const GLRecorder&) = delete;

  /// Calls of one entry since construction or the last clear.
  unsigned long count(GLEntry entry) const;
  /// Calls of all entries since construction or the last clear.
  unsigned long total() const;
  /// The calls in order (empty with Detail Counts).
  const std::vector<GLCall>& calls() const { return m_calls; }
  /// The calls of one entry, in order (empty with Detail Counts).
  std::vector<GLCall> callsTo(GLEntry entry) const;
  /// Forgets the counts and calls so far; recording goes on.
  void clear();

 private:
  friend struct GLRecorderHooks;

  GL m_saved;                                    // the table to call through and restore
  Detail m_detail;
  std::array<unsigned long, glEntryCount> m_counts;
  std::vector<GLCall> m_calls;                   // kept only with Detail Calls

  static GLRecorder* sm_active;                  // the recorder the wrappers report to
};

}  // namespace platform

#endif
