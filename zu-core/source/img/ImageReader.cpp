// The image reader's front end: dispatch on the file format, the two ways of handing
// out surfaces (rows from the stream, or surfaces decoded into memory) and the helpers
// the header readers share. The header readers live in ImageReader_<format>.cpp.

#include <img/ImageReader.h>

#include "ImageReaderImpl.h"

#include <io/LittleEndian.h>
#include <lang/TempBuffer.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace img {

namespace detail {

void throwIO(const lang::Format& msg) { lang::throwError(io::IOException(msg)); }

void throwCorrupt(const lang::Format& msg) { lang::throwError(io::DataCorruptedException(msg)); }

lang::String decimal(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(v));
  return lang::String(buf);
}

void throwShortRead(io::InputStream* in, int64_t bytes) {
  throwIO(lang::Format("Failed to read {0} bytes from {1}", decimal(bytes), in->toString()));
}

bool isStoredCompressed(gr::SurfaceFormat::SurfaceFormatType t) {
  switch (t) {
    case gr::SurfaceFormat::SURFACE_RGB_PVRTC_GL_2BPP:
    case gr::SurfaceFormat::SURFACE_RGBA_PVRTC_GL_2BPP:
    case gr::SurfaceFormat::SURFACE_RGB_PVRTC_GL_4BPP:
    case gr::SurfaceFormat::SURFACE_RGBA_PVRTC_GL_4BPP:
    case gr::SurfaceFormat::SURFACE_ETC1_RGB_4BPP:
      return true;
    default:
      return false;
  }
}

}  // namespace detail

using detail::throwCorrupt;
using detail::throwIO;

ImageReader::ImageReader(io::InputStream* in, io::FileFormat fmt, int maxSide)
    : m_in(nullptr), m_maxSide(maxSide), m_width(0), m_height(0), m_bitsPerPixel(0), m_bytesPerScanline(0),
      m_mipLevels(1), m_surfaces(0), m_surfaceIndex(0), m_fileFormat(io::FILEFORMAT_UNKNOWN),
      m_bottomUp(false), m_rle(false) {
  std::memset(m_colorMap, 0, sizeof(m_colorMap));
  reset(in, fmt);
}

ImageReader::~ImageReader() {}

void ImageReader::reset(io::InputStream* in, io::FileFormat fmt) {
  m_png.reset();
  m_in = in;
  m_fileFormat = fmt;
  m_width = m_height = 0;
  m_bitsPerPixel = 0;
  m_bytesPerScanline = 0;
  m_surfaces = 0;
  m_surfaceIndex = 0;
  m_mipLevels = 1;
  m_bottomUp = m_rle = false;
  m_format = m_paletteFormat = gr::SurfaceFormat();
  // A header that fills no colour map (an 8-bit Targa without one) then reads as
  // black rather than as whatever an earlier file left here.
  std::memset(m_colorMap, 0, sizeof(m_colorMap));
  m_surfaceData.resize(0);

  switch (fmt) {
    case io::FILEFORMAT_BMP: readHeader_bmp(); break;
    case io::FILEFORMAT_TGA: readHeader_tga(); break;
    case io::FILEFORMAT_PNG: readHeader_png(); break;
    case io::FILEFORMAT_NTX: readHeader_ntx(); break;
    case io::FILEFORMAT_PVR: readHeader_pvr(); break;
    default:
      throwIO(lang::Format("Unsupported image file format while reading {0}", in->toString()));
  }

  checkSize(m_width, m_height);

  // These formats are read from the stream row by row; a row of no bytes would make
  // every size derived from it meaningless.
  const bool byRows = fmt == io::FILEFORMAT_BMP || fmt == io::FILEFORMAT_TGA ||
                      fmt == io::FILEFORMAT_NTX;
  if (byRows && m_bytesPerScanline <= 0)
    throwCorrupt(lang::Format("Image {0} has rows of 0 bytes ({1,d} pixels of {2,d} bits)",
                              in->toString(), m_width, m_bitsPerPixel));
}

void ImageReader::checkSize(int64_t width, int64_t height) const {
  if (width > m_maxSide || height > m_maxSide)
    throwIO(lang::Format("Image {0} is {1}x{2} pixels, larger than the {3,d}x{3,d} allowed", m_in->toString(),
                         detail::decimal(width), detail::decimal(height), m_maxSide));
}

void ImageReader::checkAvailable(int64_t needed, int64_t width, int64_t height) const {
  const int left = m_in->available();
  if (needed > left)
    throwIO(lang::Format("Image {0} is truncated: {1} pixels need at least {2} bytes, {3,d} are left",
                         m_in->toString(), detail::decimal(width) + "x" + detail::decimal(height),
                         detail::decimal(needed), left));
}

// A header may state far more rows than its file holds; a caller would size a surface
// for them before the first row failed to read. So the rows are counted first, and a
// file too short for them fails here, the way reading them would fail.
void ImageReader::checkRowsAvailable(int64_t rowBytes) {
  const int left = m_in->available();
  if (int64_t(m_height) * rowBytes <= left) return;
  if (!m_rle) {
    // Rows are read one whole row at a time: the first read that fails is that of the
    // first row the stream does not hold in full.
    detail::throwShortRead(m_in, m_bytesPerScanline);
  }
  // Which read of a run-length file fails depends on its packets: decode them. The
  // stream cannot hold every row, so a read fails before the last row.
  for (int y = 0; y < m_height; ++y) readScanline_tgaRLE(nullptr);
  // Only a stream that told of fewer bytes than it had comes here.
  checkAvailable(int64_t(m_height) * rowBytes, m_width, m_height);
}

void ImageReader::readSurface(void* data, int pitch, int width, int height,
                              gr::SurfaceFormat format, const void* palette,
                              gr::SurfaceFormat paletteFormat) {
  if (m_fileFormat == io::FILEFORMAT_PNG)
    readSurface_png(data, pitch, width, height, format, palette, paletteFormat);
  else if (m_fileFormat == io::FILEFORMAT_PVR)
    readSurfaceFromSurfaceBuffer(data, pitch, width, height, format, palette, paletteFormat);
  else
    readScanlines(data, pitch, width, height, format, palette, paletteFormat);
}

unsigned ImageReader::getUInt16LE(const void* buf, int offset) { return io::getUInt16LE(buf, offset); }

unsigned ImageReader::getUInt32LE(const void* buf, int offset) { return io::getUInt32LE(buf, offset); }

void ImageReader::readFully(io::InputStream* in, void* buf, int bytes) {
  if (in->read(buf, bytes) != bytes) detail::throwShortRead(in, bytes);
}

void ImageReader::readColorMap(io::InputStream* in, int bytesPerEntry, int count,
                               unsigned char* map) {
  assert(bytesPerEntry >= 0 && bytesPerEntry <= 4 && count >= 0 && count <= 256);
  // Bytes an entry lacks keep their value from the entries before it, which for
  // entries of the same size is the 0 they start with.
  unsigned char word[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    readFully(in, word, bytesPerEntry);
    unsigned char* e = map + 4 * i;
    e[0] = word[2];
    e[1] = word[1];
    e[2] = word[0];
    e[3] = word[3];
  }
}

void ImageReader::readScanlines(void* data, int pitch, int width, int height,
                                gr::SurfaceFormat format, const void* palette,
                                gr::SurfaceFormat paletteFormat) {
  unsigned char* dst = static_cast<unsigned char*>(data);

  if (m_fileFormat == io::FILEFORMAT_NTX) {
    // The rows of an NTX file are packed and top-down, so when the caller's layout is
    // the file's the whole surface is one read.
    const int64_t rowBytes = int64_t(width) * (m_bitsPerPixel / 8);
    const int64_t total = rowBytes * height;
    if (format.type() == m_format.type() &&
        paletteFormat.type() == gr::SurfaceFormat::SURFACE_UNKNOWN && rowBytes == pitch &&
        total >= 0 && total <= INT_MAX) {
      readFully(m_in, dst, int(total));
      return;
    }

    // Palettized data asked for in its palette's format: look the indices up directly,
    // a batch of rows per read.
    const int entryBytes = m_paletteFormat.bitsPerPixel() / 8;
    if (m_format.type() == gr::SurfaceFormat::SURFACE_P8 &&
        format.type() == m_paletteFormat.type() && int64_t(width) * entryBytes == pitch &&
        width > 0) {
      enum { BATCH = 16 };
      lang::ByteTempBuffer indices(width * BATCH);
      for (int y = 0; y < height; y += BATCH) {
        const int rows = std::min(int(BATCH), height - y);
        readFully(m_in, indices.buffer(), width * rows);
        const unsigned char* index = indices.buffer();
        for (int r = 0; r < rows; ++r) {
          unsigned char* out = dst + std::ptrdiff_t(y + r) * pitch;
          for (int x = 0; x < width; ++x, out += entryBytes)
            std::memcpy(out, m_colorMap + *index++ * entryBytes, size_t(entryBytes));
        }
      }
      return;
    }
  }

  // Twice the row: the run-length decoder and the conversions never need more, and
  // the margin costs nothing.
  const int scanline = m_bytesPerScanline;
  lang::ByteTempBuffer row(2 * scanline);
  const size_t rowCopy = size_t((int64_t(m_width) * m_bitsPerPixel + 7) / 8);
  for (int y = 0; y < m_height; ++y) {
    if (m_rle)
      readScanline_tgaRLE(row.buffer());
    else
      readFully(m_in, row.buffer(), scanline);
    unsigned char* out = dst + std::ptrdiff_t(m_bottomUp ? m_height - 1 - y : y) * pitch;
    if (format.type() == m_format.type())
      std::memcpy(out, row.buffer(), rowCopy);
    else
      format.copyPixels(out, paletteFormat, palette, m_format, row.buffer(), m_paletteFormat,
                        m_colorMap, m_width);
  }
}

void ImageReader::readSurfaceFromSurfaceBuffer(void* data, int pitch, int width, int height,
                                               gr::SurfaceFormat format, const void* palette,
                                               gr::SurfaceFormat paletteFormat) {
  assert(m_surfaceIndex < m_surfaces);
  const Surface& s = m_surfaceData[m_surfaceIndex];

  if (detail::isStoredCompressed(m_format.type())) {
    // These formats are never decoded: they go to the GL as they are, so the caller
    // must want them as they are, in a buffer that holds them.
    if (format.type() != m_format.type())
      throwIO(lang::Format("Cannot read {0} data of {1} as {2}", m_format.toString(),
                           m_in->toString(), format.toString()));
    const int64_t room =
        width > 0 && height > 0 ? format.getMemoryUsage(width, height) : int64_t(0);
    if (room < s.data.size())
      throwIO(lang::Format("Cannot read the {0,d}-byte surface of {1} into a {2,d}x{3,d} buffer",
                           s.data.size(), m_in->toString(), width, height));
    std::memcpy(data, s.data.data(), size_t(s.data.size()));
  } else {
    // Never more than the surface holds, whatever size the caller names.
    const int w = std::min(width, s.width);
    const int h = std::min(height, s.height);
    const int srcPitch = int(int64_t(s.width) * m_format.bitsPerPixel() / 8);
    format.copyPixels(data, pitch, paletteFormat, palette, m_format, s.data.data(), srcPitch,
                      m_paletteFormat, m_colorMap, w, h);
  }

  ++m_surfaceIndex;
  if (m_surfaceIndex < m_surfaces) {
    m_width = m_surfaceData[m_surfaceIndex].width;
    m_height = m_surfaceData[m_surfaceIndex].height;
  }
}

}  // namespace img
