#ifndef ZUTEST_IMAGEWRITERS_H
#define ZUTEST_IMAGEWRITERS_H

// Writers of small image files for tests: BMP, Targa, PNG (through libpng), PVR and
// NTX, in memory. They write valid files from what they are given; tests that need
// broken files patch the bytes afterwards (put16/put32 below) or cut them short.

#include <io/ByteArrayInputStream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zutest {

using Bytes = std::vector<unsigned char>;

/// Stores v little-endian at offset of b (which must hold it).
void put16(Bytes& b, std::size_t offset, unsigned v);
void put32(Bytes& b, std::size_t offset, std::uint32_t v);
/// Appends v little-endian to b.
void append16(Bytes& b, unsigned v);
void append32(Bytes& b, std::uint32_t v);

/// A byte-array stream that gives its own name, as a file stream does.
class NamedByteStream : public io::ByteArrayInputStream {
 public:
  NamedByteStream(const Bytes& bytes, const std::string& name)
      : io::ByteArrayInputStream(bytes.data(), int(bytes.size())), m_name(name) {}
  lang::String toString() const override { return lang::String(m_name.c_str()); }

 private:
  std::string m_name;
};

/// A bitmap. rows are the pixel rows top row first, (width x bits + 7) / 8 bytes each
/// without padding; the writer pads them to 4 bytes and stores them bottom-up.
struct BmpImage {
  int width = 0;
  int height = 0;
  int bits = 24;                        // 4, 8, 16, 24 or 32 (12-byte header: 8 or 24)
  int infoSize = 40;                    // 12, 40 or 64
  std::vector<std::uint32_t> palette;   // 0x00RRGGBB entries, for 4 and 8 bits
  std::uint32_t colorsUsed = 0;         // written as given (40- and 64-byte headers)
  int gap = 0;                          // bytes between the palette and the rows
  Bytes rows;
};
Bytes writeBmp(const BmpImage& image);

/// A Targa file. rows are the pixel rows top row first, width x bits / 8 bytes each.
struct TgaImage {
  int width = 0;
  int height = 0;
  int bits = 24;                       // 8, 16, 24 or 32
  bool topDown = false;                // descriptor bit 5; otherwise stored bottom-up
  bool rle = false;                    // image type 9/10 with run-length packets per row
  std::string id;                      // identification field
  int colorMapBits = 24;               // colour-map entry size
  std::vector<std::uint32_t> palette;  // entries as little-endian values of colorMapBits
  Bytes rows;
};
Bytes writeTga(const TgaImage& image);

/// Run-length packets of one row of pixels of bytesPerPixel bytes: runs of two or
/// more equal pixels become run packets, the rest raw packets, at most 128 pixels each.
Bytes tgaRlePackets(const unsigned char* row, int pixels, int bytesPerPixel);

/// A PNG file written by libpng. rows are the rows top row first, as libpng takes them
/// for the colour type and bit depth (big-endian samples for 16 bits).
struct PngImage {
  int width = 0;
  int height = 0;
  int colorType = 2;                  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint32_t> palette; // 0x00RRGGBB entries, for palette images
  Bytes trnsAlpha;                    // tRNS alphas of palette entries
  bool hasTrnsColor = false;          // tRNS colour key of grey and RGB images
  std::uint16_t trnsColor[3] = {0, 0, 0};  // grey in [0]; or red, green, blue
  Bytes rows;
};
Bytes writePng(const PngImage& image);

/// A PVR file with the 52-byte header: the fields as given, then data as it is.
struct PvrHeader {
  std::uint32_t headerSize = 52;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::uint32_t mipCount = 0;    // levels - 1
  std::uint32_t flags = 0;       // pixel type in bits 0-7, 0x8000 alpha, 0x1000 cube map
  std::uint32_t dataSize = 0;
  std::uint32_t bits = 0;
  std::uint32_t faces = 1;
};
Bytes writePvr(const PvrHeader& header, const Bytes& data);

/// An NTX file: the 14-byte header, then palette and rows, Huffman-coded when asked
/// (the count of 16-bit values, then the coded stream; an odd byte count is padded
/// with a zero byte).
struct NtxImage {
  unsigned version = 260;
  int width = 0;
  int height = 0;
  unsigned pixelFormat = 0;   // gr::SurfaceFormat::SurfaceFormatType
  int paletteEntries = 0;
  unsigned flags = 0;         // 2 is set by the writer when huffman is true
  bool huffman = false;
  Bytes palette;              // packed entries in pixelFormat
  Bytes rows;                 // packed rows, top row first
};
Bytes writeNtx(const NtxImage& image);

}  // namespace zutest

#endif
