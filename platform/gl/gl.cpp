// The GL dispatch table and its loader.

#include "gl/gl_loader.h"

#include <cstring>
#include <ostream>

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

const char* glEntryName(GLEntry entry) {
  int index = static_cast<int>(entry);
  return index >= 0 && index < glEntryCount ? s_entryNames[index] : "(no GL entry)";
}

std::ostream& operator<<(std::ostream& out, GLEntry entry) { return out << glEntryName(entry); }

}  // namespace platform
