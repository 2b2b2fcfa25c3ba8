#ifndef PLATFORM_GL_LOADER_H
#define PLATFORM_GL_LOADER_H

// Filling and emptying the GL table, and reading pixels back; used by the GL contexts
// and views of the back ends only.

#include <platform/gl.h>

#include <cstdint>

namespace platform {

/// A function pointer as a GetProcAddress hands it out, to be cast to its real type.
using GLProc = void (*)();
/// Looks up an extension entry by its GL name; null when the driver has none.
using GLProcLookup = GLProc (*)(const char* name);

/// Fills platform::gl and the direct table: core entries from the GLES library, extension
/// entries through lookup. Call with the new context current. Returns null on success or
/// the name of the first extension entry the lookup could not find (the tables are then
/// left empty).
const char* loadGL(GLProcLookup lookup);

/// Empties platform::gl and the direct table.
void unloadGL();

/// The table as loaded, never wrapped by a recorder: the platform layer's own GL calls go
/// through it so that tests see only the renderer's calls. Valid between loadGL and
/// unloadGL.
const GL& glDirect();

/// The check of a read of pixels: throws std::out_of_range naming the rectangle and the
/// width x height of `what` (the drawable) unless the rectangle (x, y, w,
/// h), counted from the top, lies within it.
void checkReadRectangle(int x, int y, int w, int h, int width, int height, const char* what);

/// Reads the checked rectangle (x, y, w, h), counted from the top, of the bound
/// framebuffer of the given height into rgba as top-down rows of 4-byte pixels without
/// padding. The pack alignment is left as it was.
void readBoundFramebuffer(int height, int x, int y, int w, int h, std::uint8_t* rgba);

/// The glCompressedTexImage2D that loadGL installs when the GL lacks
/// GL_IMG_texture_compression_pvrtc: decodes the four PVRTC formats and uploads them as
/// RGBA (see platform/pvrtc.h); passes every other format to the driver.
void GL_APIENTRY compressedTexImage2DDecodingPvrtc(GLenum target, GLint level, GLenum internalformat,
                                                   GLsizei width, GLsizei height, GLint border, GLsizei imageSize,
                                                   const void* data);

}  // namespace platform

#endif
