// Windows and OS/2 bitmaps: uncompressed 4-, 8-, 16-, 24- and 32-bit images, rows
// stored bottom-up. The rows themselves are read by ImageReader::readScanlines.

#include <img/ImageReader.h>

#include "ImageReaderImpl.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace img {

using detail::decimal;
using detail::throwCorrupt;
using detail::throwIO;

namespace {

// Reads a BMP header in stream order: the 14-byte file header, an info header of 12, 40 or 64
// bytes, then any colour map, then skips ahead to the pixel data. It sets the size, depth, padded
// row length and formats. It checks that the stream holds every row before any caller sizes a
// surface from the header.
const int FILE_HEADER_BYTES = 14;
const int MAX_INFO_HEADER_BYTES = 64;

}  // namespace

void ImageReader::readHeader_bmp() {
  unsigned char fileHeader[FILE_HEADER_BYTES];
  readFully(m_in, fileHeader, FILE_HEADER_BYTES);
  // The two-byte id at the start, read low byte first, must match the fixed value before anything
  // more is read.
  if (getUInt16LE(fileHeader, 0) != 0x4D42)
    throwIO(lang::Format("BMP {0} header corrupted, id invalid", m_in->toString()));
  const unsigned dataOffset = getUInt32LE(fileHeader, 10);

  unsigned char info[MAX_INFO_HEADER_BYTES];
  readFully(m_in, info, 4);
  const unsigned headerSize = getUInt32LE(info, 0);
  // At least 12 bytes keeps the read below non-negative and covers the 12-byte layout's fields; at
  // most 64 fits the info buffer.
  if (headerSize < 12 || headerSize > MAX_INFO_HEADER_BYTES)
    throwIO(lang::Format("BMP {0} header corrupted, header wrong size", m_in->toString()));
  readFully(m_in, info + 4, int(headerSize) - 4);

  int width, height, bits;
  int colors = 0;      // palette entries
  int entryBytes = 4;  // bytes per palette entry in the file
  if (headerSize == 40 || headerSize == 64) {
    // Only the low 16 bits are kept: a field of 0x00010002 gives width 2, and a negative height
    // reads as a large positive one.
    width = int(getUInt32LE(info, 4) & 0xFFFF);
    height = int(getUInt32LE(info, 8) & 0xFFFF);
    const unsigned planes = getUInt16LE(info, 12);
    bits = int(getUInt16LE(info, 14));
    const unsigned compression = getUInt32LE(info, 16);
    if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      throwIO(lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1,d})",
                           m_in->toString(), bits));
    if (planes != 1)
      throwIO(lang::Format("BMP {0} header corrupted, invalid planes ({1,d})", m_in->toString(),
                           int(planes)));
    if (compression != 0)
      throwIO(lang::Format("BMP {0} header corrupted, invalid compression ({1})",
                           m_in->toString(), decimal(compression)));
    if (bits <= 8) {
      const unsigned used = getUInt32LE(info, 32);
      if (used > 256)
        throwIO(lang::Format("BMP {0} header corrupted, invalid no of used colors ({1})",
                             m_in->toString(), decimal(used)));
      // A count of 0 means a full palette: 16 entries at 4 bits, 256 at 8 bits.
      colors = used != 0 ? int(used) : 1 << bits;
    }
  } else if (headerSize == 12) {
    width = int(getUInt16LE(info, 4));
    height = int(getUInt16LE(info, 6));
    bits = int(getUInt16LE(info, 10));
    if (bits != 8 && bits != 24)
      throwIO(lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1,d})",
                           m_in->toString(), bits));
    if (bits == 8) {
      // An 8-bit file with the 12-byte header always has a 256-entry map of 3-byte entries.
      colors = 256;
      entryBytes = 3;
    }
  } else {
    throwIO(lang::Format("BMP {0} header corrupted, invalid compression ({1,d})",
                         m_in->toString(), 0.0));
  }

  // The pixel data must start after everything read so far; a stream cannot go back.
  const int64_t gap = int64_t(dataOffset) - FILE_HEADER_BYTES - headerSize - colors * entryBytes;
  // For example, a 40-byte header with 256 four-byte entries needs an offset of at least 14 + 40 +
  // 1024 = 1078; an offset of 1078 gives a gap of 0.
  if (gap < 0)
    throwCorrupt(lang::Format("BMP {0} header corrupted, pixel data offset ({1}) lies inside the header",
                              m_in->toString(), decimal(dataOffset)));

  if (colors > 0) {
    std::memset(m_colorMap, 0, sizeof(m_colorMap));
    readColorMap(m_in, entryBytes, colors, m_colorMap);
  }

  // A stream that ends inside the gap fails on the first row.
  for (int64_t left = gap; left > 0;) {
    const int n = m_in->skip(int(left < INT_MAX ? left : INT_MAX));
    if (n <= 0) break;
    left -= n;
  }

  m_width = width;
  m_height = height;
  // The depth also sets the padded row: 3 pixels at 24 bits are 72 bits, rounded up to 3 words, or
  // 12 bytes.
  m_bitsPerPixel = bits;
  // Rows are padded to whole 32-bit words.
  m_bytesPerScanline = int((int64_t(width) * bits + 31) / 32 * 4);
  // Before anyone sizes a surface from the header.
  checkRowsAvailable(m_bytesPerScanline);
  m_surfaces = 1;
  // readScanlines writes the file's first row to the surface's last row.
  m_bottomUp = true;
  switch (bits) {
    // Each colour-map entry holds the file entry with its first and third bytes swapped.
    case 4:
      m_format = gr::SurfaceFormat::SURFACE_P4;
      m_paletteFormat = gr::SurfaceFormat::SURFACE_X8B8G8R8;
      break;
    case 8:
      m_format = gr::SurfaceFormat::SURFACE_P8;
      m_paletteFormat = gr::SurfaceFormat::SURFACE_X8B8G8R8;
      break;
    case 16: m_format = gr::SurfaceFormat::SURFACE_R5G5B5; break;
    case 24: m_format = gr::SurfaceFormat::SURFACE_R8G8B8; break;
    // Only 32 bits reaches this case, since the checks above allow no other depth.
    default: m_format = gr::SurfaceFormat::SURFACE_X8R8G8B8; break;
  }
}

}  // namespace img
