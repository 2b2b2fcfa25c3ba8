// Targa files: 8-bit colour-mapped, 16-, 24- and 32-bit true-colour images, plain or
// run-length coded. The rows themselves are read by ImageReader::readScanlines.

#include <img/ImageReader.h>

#include "ImageReaderImpl.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace img {

using detail::throwCorrupt;
using detail::throwIO;

void ImageReader::readHeader_tga() {
  unsigned char h[18];
  readFully(m_in, h, sizeof(h));
  const int idLength = h[0];
  const int colorMapType = h[1];
  const int imageType = h[2];
  const unsigned colorMapFirst = getUInt16LE(h, 3);
  const int colorMapLength = int(getUInt16LE(h, 5));
  const int colorMapBits = h[7];
  const int width = int(getUInt16LE(h, 12));
  const int height = int(getUInt16LE(h, 14));
  const int bits = h[16];
  const int descriptor = h[17];

  if (colorMapType > 1 || bits % 8 != 0 || (descriptor & 0xC0) != 0)
    throwIO(lang::Format("Invalid bits per pixel in {0}", m_in->toString()));
  m_rle = imageType > 8;
  if (m_rle && bits < 8)
    throwIO(lang::Format("RLE Targa ({0}) not supported with 4-bit images", m_in->toString()));
  // No pixel format is wider than 32 bits, and rows of an unknown format could not be
  // sized for the caller.
  if (bits > 32) throwIO(lang::Format("Invalid bits per pixel in {0}", m_in->toString()));
  for (int left = idLength; left > 0;) {
    const int n = m_in->skip(left);
    if (n <= 0) break;
    left -= n;
  }

  if (colorMapLength == 0) {
    if (colorMapType != 0)
      throwIO(lang::Format("Invalid color map type in {0}", m_in->toString()));
  } else {
    if (colorMapLength > 256 || colorMapFirst != 0)
      throwIO(lang::Format("Invalid color map length in {0}", m_in->toString()));
    // An entry is gathered in a 32-bit word.
    if (colorMapBits > 32)
      throwCorrupt(lang::Format("Invalid color map entry size ({1,d} bits) in {0}",
                                m_in->toString(), colorMapBits));
    readColorMap(m_in, colorMapBits / 8, colorMapLength, m_colorMap);
  }

  m_width = width;
  m_height = height;
  m_bitsPerPixel = bits;
  m_bytesPerScanline = (bits + 7) / 8 * width;
  // Before anyone sizes a surface from the header. A run-length row takes at least one
  // packet of a head byte and one pixel per 128 pixels (packets never span rows).
  checkRowsAvailable(m_rle ? (int64_t(width) + 127) / 128 * (1 + (bits + 7) / 8) : m_bytesPerScanline);
  m_surfaces = 1;
  m_bottomUp = (descriptor & 0x20) == 0;
  switch (bits) {
    case 8:
      m_format = gr::SurfaceFormat::SURFACE_P8;
      m_paletteFormat = gr::SurfaceFormat::SURFACE_X8B8G8R8;
      break;
    case 16: m_format = gr::SurfaceFormat::SURFACE_R5G5B5; break;
    case 24: m_format = gr::SurfaceFormat::SURFACE_R8G8B8; break;
    case 32: m_format = gr::SurfaceFormat::SURFACE_A8R8G8B8; break;
    default: break;
  }
}

void ImageReader::readScanline_tgaRLE(unsigned char* row) {
  const int bytes = m_bitsPerPixel / 8;
  unsigned char packet[128 * 4];  // the longest packet of the widest pixels
  int x = 0;
  while (x < m_width) {
    unsigned char head;
    readFully(m_in, &head, 1);
    const int count = (head & 0x7F) + 1;
    if (head & 0x80) {
      readFully(m_in, packet, bytes);
      // Repeats past the row's end are dropped: packets never run into the next row.
      const int end = std::min(x + count, m_width);
      if (row)
        for (int i = x; i < end; ++i) std::memcpy(row + i * bytes, packet, size_t(bytes));
      x = end;
    } else {
      readFully(m_in, packet, count * bytes);
      const int keep = std::min(count, m_width - x);
      if (row) std::memcpy(row + x * bytes, packet, size_t(keep * bytes));
      x += count;
    }
  }
}

}  // namespace img
