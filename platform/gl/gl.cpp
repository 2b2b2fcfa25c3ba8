// The GL dispatch table and its loader.

#include "gl/gl_loader.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

namespace platform {

GL gl = {};

namespace {

GL s_direct = {};  // what loadGL filled in, untouched by recorders

const char* const s_entryNames[] = {
#define PLATFORM_GL_NAME(ret, name, params, args) #name,
    PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_NAME)
    PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_NAME)
#undef PLATFORM_GL_NAME
};
static_assert(sizeof s_entryNames / sizeof s_entryNames[0] == glEntryCount,
              "one name per table entry");

}  // namespace

bool hasGLExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  if (length == 0) return false;
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
    if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  return false;
}

bool hasGLExtension(const char* name) {
  if (!gl.glGetString) return false;
  return hasGLExtension(reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)), name);
}

const char* loadGL(GLProcLookup lookup) {
  GL table = {};
  // Core entries are the GLES library's own exports. With the vendor-neutral GL
  // dispatch library these forward to whichever context is current, so the addresses
  // stay valid across contexts.
#define PLATFORM_GL_LOAD_CORE(ret, name, params, args) table.name = &::name;
  PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_LOAD_CORE)
#undef PLATFORM_GL_LOAD_CORE

  // A lookup may hand out a stub for a name the driver does not implement, so a
  // non-null answer does not prove the extension is there; the back end checks the
  // extension string for the ones it relies on.
#define PLATFORM_GL_LOAD_EXTENSION(ret, name, params, args)            \
  table.name = reinterpret_cast<decltype(table.name)>(lookup(#name)); \
  if (!table.name) return #name;
  PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_LOAD_EXTENSION)
#undef PLATFORM_GL_LOAD_EXTENSION

  // Only some GLs take PVRTC, the compressed format of the game's textures; on the
  // others the stand-in decodes it.
  if (!hasGLExtension(reinterpret_cast<const char*>(table.glGetString(GL_EXTENSIONS)),
                      "GL_IMG_texture_compression_pvrtc"))
    table.glCompressedTexImage2D = &compressedTexImage2DDecodingPvrtc;

  gl = table;
  s_direct = table;
  return nullptr;
}

void unloadGL() {
  gl = GL{};
  s_direct = GL{};
}

const GL& glDirect() { return s_direct; }

void checkReadRectangle(int x, int y, int w, int h, int width, int height, const char* what) {
  if (x < 0 || y < 0 || w < 0 || h < 0 || x > width - w || y > height - h)
    throw std::out_of_range("readPixels: rectangle " + std::to_string(w) + "x" + std::to_string(h) + " at (" +
                            std::to_string(x) + ", " + std::to_string(y) + ") is not within the " +
                            std::to_string(width) + "x" + std::to_string(height) + " " + what);
}

void readBoundFramebuffer(int height, int x, int y, int w, int h, std::uint8_t* rgba) {
  const GL& g = s_direct;
  GLint alignment = 4;
  g.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Rows of 4-byte pixels are packed without padding at alignments up to 4 only.
  if (alignment > 4) g.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL counts rows from the bottom; the caller's rectangle counts from the top.
  g.glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (alignment > 4) g.glPixelStorei(GL_PACK_ALIGNMENT, alignment);

  const std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba + top * row, rgba + (top + 1) * row, rgba + bottom * row);
}

const char* glEntryName(GLEntry entry) {
  int index = static_cast<int>(entry);
  return index >= 0 && index < glEntryCount ? s_entryNames[index] : "(no GL entry)";
}

std::ostream& operator<<(std::ostream& out, GLEntry entry) { return out << glEntryName(entry); }

}  // namespace platform
