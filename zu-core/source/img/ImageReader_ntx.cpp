// The engine's own texture files (NTX): a 14-byte header, an optional palette and
// packed top-down rows, all of it optionally coded with lang::Huffman16. A coded file
// is decoded whole into the reader's byte-array stream, which then stands in for the
// caller's stream; the rows are read by ImageReader::readScanlines.

#include <img/ImageReader.h>

#include "ImageReaderImpl.h"

#include <lang/TempBuffer.h>

#include <climits>
#include <cstdint>

namespace img {

using detail::decimal;
using detail::throwCorrupt;
using detail::throwIO;

namespace {

const int HEADER_BYTES = 14;
const unsigned VERSION_FIRST = 259;
const unsigned VERSION_LAST = 260;
const unsigned FLAG_HUFFMAN = 2;  // the data after the header is Huffman-coded

}  // namespace

void ImageReader::readHeader_ntx() {
  // Messages name the caller's stream, also once the decoded bytes stand in for it.
  const lang::String name = m_in->toString();
  unsigned char h[HEADER_BYTES];
  readFully(m_in, h, HEADER_BYTES);
  const unsigned version = getUInt16LE(h, 0);
  if (version < VERSION_FIRST || version > VERSION_LAST)
    throwIO(lang::Format("NTX file {0} has incorrect version ({1,d}, expected to be from {2,d} to {3,d}",
                         name, int(version), int(VERSION_FIRST), int(VERSION_LAST)));
  const int width = int(getUInt16LE(h, 2));
  const int height = int(getUInt16LE(h, 4));
  const unsigned pixelFormat = getUInt16LE(h, 6);
  const int paletteEntries = int(getUInt16LE(h, 8));
  const unsigned flags = getUInt16LE(h, 10);
  if (pixelFormat >= unsigned(gr::SurfaceFormat::SURFACE_LAST))
    throwCorrupt(lang::Format("NTX file {0} has an invalid pixel format ({1,d})", name,
                              int(pixelFormat)));

  if (flags & FLAG_HUFFMAN) {
    unsigned char c[4];
    readFully(m_in, c, sizeof(c));
    const int64_t count = getUInt32LE(c, 0);
    const int coded = m_in->available();
    // The decoded bytes must fit one byte array, and every value costs at least one
    // coded bit, so a count beyond either limit cannot be decoded in full.
    if (count > INT_MAX / 2 || count > 8 * int64_t(coded))
      throwCorrupt(lang::Format("NTX file {0} has an invalid Huffman value count ({1}) for {2,d} coded bytes",
                                name, decimal(count), coded));
    lang::ByteTempBuffer buf(coded > 32 ? coded : 32);
    readFully(m_in, buf.buffer(), coded);
    // Emptied first, so that values the stream does not reach read as 0 rather than
    // as an earlier file's.
    m_bytes.reset(nullptr, 0);
    m_bytes.reset(nullptr, int(2 * count));
    // The values are stored low byte first, the host's own order.
    m_huffman.decompress(buf.buffer(), coded, reinterpret_cast<unsigned short*>(m_bytes.data()),
                         int(count));
    m_in = &m_bytes;
  }

  m_width = width;
  m_height = height;
  m_format = gr::SurfaceFormat(gr::SurfaceFormat::SurfaceFormatType(pixelFormat));
  m_paletteFormat = gr::SurfaceFormat();
  m_mipLevels = 1;
  m_surfaces = 1;

  int paletteBytes = 0;
  if (paletteEntries != 0) {
    // Entries are looked up by index as whole bytes of one colour-map slot each.
    const gr::SurfaceFormat entry = m_format;
    const int bits = entry.bitsPerPixel();
    if (bits == 0 || bits % 8 != 0 || bits > 32 ||
        entry.type() == gr::SurfaceFormat::SURFACE_P4 ||
        entry.type() == gr::SurfaceFormat::SURFACE_P8)
      throwCorrupt(lang::Format("NTX file {0} has palette entries of format {1}, which no palette can hold",
                                name, entry.toString()));
    paletteBytes = paletteEntries * (bits / 8);
    if (paletteBytes > COLORMAP_BYTES)
      throwCorrupt(lang::Format("NTX file {0} has a palette of {1,d} entries of {2,d} bytes, more than {3,d} bytes",
                                name, paletteEntries, bits / 8, int(COLORMAP_BYTES)));
    m_paletteFormat = entry;
    m_format = gr::SurfaceFormat::SURFACE_P8;
  }
  m_bitsPerPixel = m_format.bitsPerPixel();
  m_bytesPerScanline = width * (m_bitsPerPixel / 8);

  // Decoded data that ends early would otherwise fail on a read from a stream the
  // caller has never heard of.
  if (m_in == &m_bytes) {
    const int64_t needed = paletteBytes + int64_t(m_bytesPerScanline) * height;
    if (needed > m_bytes.available())
      throwCorrupt(lang::Format("NTX file {0} decodes to {1,d} bytes, fewer than the {2} bytes of its palette and rows",
                                name, m_bytes.available(), decimal(needed)));
  }
  if (paletteBytes > 0) readFully(m_in, m_colorMap, paletteBytes);
}

}  // namespace img
