// Opening image files for the OpenGL ES context's textures and images.
#include "EGL_ImageFile.h"

#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_Texture.h>
#include <io/FileFormat.h>
#include <lang/Format.h>
#include <platform/gl.h>

namespace gr {

namespace {

// Levels of a full mip chain for a surface of width x height, the first included.
int fullChainLevels(int width, int height) {
  int levels = 1;
  for (int s = width > height ? width : height; s >= 2; s /= 2) ++levels;
  return levels;
}

}  // namespace

EGL_ImageFile::EGL_ImageFile(const lang::String& name)
    : in(new io::FileInputStream(name)), levels(0), m_format(io::guessFileFormat(name)) {
  // No texture can be larger than this, so no image of a larger side is decoded: the
  // reader refuses it before it allocates anything for the pixels.
  GLint largest = 0;
  platform::gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  reader = new img::ImageReader(in, m_format, largest > 0 ? int(largest) : 0);
  // A file may list levels below 1x1, which GL has no room for.
  levels = reader->mipLevels();
  const int chain = fullChainLevels(reader->surfaceWidth(), reader->surfaceHeight());
  if (levels > chain) levels = chain;
  const SurfaceFormat format = convertToCompatibleSurfaceFormat(reader->format());
  if (!EGL_Texture::hasGLFormat(format))
    lang::throwError(GraphicsException(
        lang::Format("Cannot load {0}: its pixel format {1} has no texture format", name, format.toString())));
}

EGL_ImageFile::~EGL_ImageFile() {
  reader = nullptr;
  in = nullptr;
}

const char* EGL_ImageFile::formatName() const {
  static const char* const NAMES[] = {"unknown", "bmp", "tga", "jpg", "dds", "psd", "png", "pcx",
                                      "pnm",     "gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr"};
  const int format = m_format;
  return format >= 0 && format < int(sizeof(NAMES) / sizeof(NAMES[0])) ? NAMES[format] : "unknown";
}

}  // namespace gr
