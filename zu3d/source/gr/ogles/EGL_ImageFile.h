// Image files loaded into textures and images by the OpenGL ES context: the file and
// its reader, the levels GL has room for, and the reading of each level in the format
// of the texture it goes into. Private to the context.
#ifndef GR_OGLES_EGL_IMAGEFILE_H
#define GR_OGLES_EGL_IMAGEFILE_H

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/FileInputStream.h>
#include <lang/OutOfMemoryException.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lang/TempBuffer.h>

#include <climits>
#include <memory>

namespace gr {

/// An image file opened for loading: the stream and its reader, released in the right
/// order (the reader borrows the stream) whichever way the load ends.
struct EGL_ImageFile {
  lang::Ptr<io::FileInputStream> in;
  lang::Ptr<img::ImageReader> reader;
  int levels;  // the levels to load: those the file lists, at most a full chain to 1x1

  /// Opens the file and reads its header. Throws what the stream and the reader throw,
  /// and GraphicsException "Cannot load {0}: its pixel format {1} has no texture
  /// format" when GL takes no texture in the file's compatible format.
  explicit EGL_ImageFile(const lang::String& name);
  ~EGL_ImageFile();

  /// The name of the file's format for the load's debug line ("png"; "unknown").
  const char* formatName() const;

  /// Reads each level, converted to format, and hands it to target's blt (a Texture or
  /// an Image). The memory of the levels after the first is added to memory, saturating
  /// (the first was counted when the target was made).
  template <class Target>
  void load(Target* target, const SurfaceFormat& format, int& memory) {
    for (int level = 0; level < levels; ++level) {
      const int width = reader->surfaceWidth(), height = reader->surfaceHeight();
      const long long size = format.getMemoryUsage(width, height);
      if (size > INT_MAX) lang::throw_OutOfMemoryException();
      std::unique_ptr<unsigned char[]> buffer;
      if (size > 0) buffer = lang::newScratchBuffer<unsigned char>(size < 32 ? 32 : size);
      const int pitch = int(format.getMemoryUsage(width, 1));
      reader->readSurface(buffer.get(), pitch, width, height, format, nullptr, SurfaceFormat());
      target->blt(0, 0, buffer.get(), pitch, level, width, height, format, nullptr, SurfaceFormat());
      if (level > 0) memory = (long long)memory + size > INT_MAX ? INT_MAX : int(memory + size);
    }
  }

 private:
  io::FileFormat m_format;  // as guessed from the name

  EGL_ImageFile(const EGL_ImageFile&) = delete;
  EGL_ImageFile& operator=(const EGL_ImageFile&) = delete;
};

}  // namespace gr

#endif
