// PowerVR texture files with the 52-byte header: every face and mip level is read
// into memory when the header is read, compressed formats (PVRTC, ETC1) as they are.

#include <img/ImageReader.h>

#include "ImageReaderImpl.h"

#include <climits>
#include <cstdint>

namespace img {

using detail::decimal;
using detail::throwCorrupt;
using detail::throwIO;

namespace {

const unsigned HEADER_BYTES = 52;
const unsigned FLAG_ALPHA = 0x8000;  // PVRTC data carries alpha

// The image format of a pixel type, or UNKNOWN for a type this reader does not take.
gr::SurfaceFormat::SurfaceFormatType pvrFormat(unsigned type, unsigned flags) {
  const bool alpha = (flags & FLAG_ALPHA) != 0;
  switch (type) {
    case 0x10: return gr::SurfaceFormat::SURFACE_R4G4B4A4;
    case 0x11: return gr::SurfaceFormat::SURFACE_R5G5B5A1;
    case 0x12: return gr::SurfaceFormat::SURFACE_A8B8G8R8;
    case 0x13: return gr::SurfaceFormat::SURFACE_R5G6B5;
    case 0x15: return gr::SurfaceFormat::SURFACE_B8G8R8;
    case 0x16: return gr::SurfaceFormat::SURFACE_L8;
    case 0x17: return gr::SurfaceFormat::SURFACE_A8L8;
    case 0x18:
      return alpha ? gr::SurfaceFormat::SURFACE_RGBA_PVRTC_GL_2BPP
                   : gr::SurfaceFormat::SURFACE_RGB_PVRTC_GL_2BPP;
    case 0x19:
      return alpha ? gr::SurfaceFormat::SURFACE_RGBA_PVRTC_GL_4BPP
                   : gr::SurfaceFormat::SURFACE_RGB_PVRTC_GL_4BPP;
    case 0x1A: return gr::SurfaceFormat::SURFACE_A8R8G8B8;
    case 0x36: return gr::SurfaceFormat::SURFACE_ETC1_RGB_4BPP;
    default: return gr::SurfaceFormat::SURFACE_UNKNOWN;
  }
}

// The size of mip level `level` along one axis of `size` pixels.
int levelSize(int size, int64_t level) {
  const int s = level < 31 ? size >> level : 0;
  return s > 1 ? s : 1;
}

}  // namespace

void ImageReader::readHeader_pvr() {
  unsigned char h[HEADER_BYTES];
  readFully(m_in, h, 4);
  const unsigned headerSize = getUInt32LE(h, 0);
  if (headerSize != HEADER_BYTES)
    throwCorrupt(lang::Format("PVR {0} header corrupted, header size {1} (expected {2,d})",
                              m_in->toString(), decimal(headerSize), int(HEADER_BYTES)));
  readFully(m_in, h + 4, int(HEADER_BYTES) - 4);

  const unsigned height = getUInt32LE(h, 4);
  const unsigned width = getUInt32LE(h, 8);
  const int64_t levels = int64_t(getUInt32LE(h, 12)) + 1;
  const unsigned flags = getUInt32LE(h, 16);
  const unsigned bits = getUInt32LE(h, 24);
  const int64_t faces = getUInt32LE(h, 48);

  const gr::SurfaceFormat format(pvrFormat(flags & 0xFF, flags));
  if (format.type() == gr::SurfaceFormat::SURFACE_UNKNOWN)
    throwIO(lang::Format("Unsupported surface format {0,d} while reading PVR texture: {1}",
                         int(flags & 0xFF), m_in->toString()));
  if (width == 0 || height == 0 || width > unsigned(INT_MAX) || height > unsigned(INT_MAX))
    throwCorrupt(lang::Format("PVR {0} header corrupted, invalid size {1}x{2}", m_in->toString(),
                              decimal(width), decimal(height)));
  // Both factors are checked first: their product could overflow even 64 bits.
  const int64_t count = faces <= INT_MAX && levels <= INT_MAX ? faces * levels : int64_t(INT_MAX) + 1;
  if (count == 0 || count > INT_MAX)
    throwCorrupt(lang::Format("PVR {0} header corrupted, invalid surface count ({1} faces of {2} mip levels)",
                              m_in->toString(), decimal(faces), decimal(levels)));
  // Every surface holds at least one byte, so a header that promises more surfaces
  // than the stream has bytes left is cut short; saying so now spares allocating them.
  if (count > m_in->available())
    throwCorrupt(lang::Format("PVR {0} is truncated: {1} surfaces in {2,d} bytes",
                              m_in->toString(), decimal(count), m_in->available()));

  checkSize(width, height);
  m_width = int(width);
  m_height = int(height);
  m_mipLevels = int(levels);
  m_bitsPerPixel = int(bits > unsigned(INT_MAX) ? unsigned(INT_MAX) : bits);
  m_surfaces = int(count);
  m_format = format;
  m_paletteFormat = gr::SurfaceFormat();

  m_surfaceData.resize(m_surfaces);
  for (int f = 0; f < int(faces); ++f) {
    for (int l = 0; l < m_mipLevels; ++l) {
      Surface& s = m_surfaceData[f * m_mipLevels + l];
      s.width = levelSize(m_width, l);
      s.height = levelSize(m_height, l);
      const int64_t bytes = format.getMemoryUsage(s.width, s.height);
      // Checked before the allocation: a level the stream cannot hold would fail to
      // read anyway.
      if (bytes > m_in->available()) detail::throwShortRead(m_in, bytes);
      s.data.resize(int(bytes), 0);
      readFully(m_in, s.data.data(), int(bytes));
    }
  }
}

}  // namespace img
