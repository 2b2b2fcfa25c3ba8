// The BMP reader: header forms, bit depths and palettes, and bad files.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace imgtest;
using zutest::BmpImage;
using zutest::put16;
using zutest::put32;
using zutest::writeBmp;
using SF = gr::SurfaceFormat;

// Six colours whose channels are multiples of 8, so that 5-bit channels keep them.
const std::vector<uint32_t> COLOURS = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x08F818};

// Packed rows of 3x2 pixels of the colours in a BMP true-colour layout.
Bytes trueColourRows(int bits) {
  Bytes rows;
  for (uint32_t c : COLOURS) {
    const unsigned r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    if (bits == 16) {
      const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      rows.push_back(uint8_t(v));
      rows.push_back(uint8_t(v >> 8));
    } else {
      rows.push_back(uint8_t(b));
      rows.push_back(uint8_t(g));
      rows.push_back(uint8_t(r));
      if (bits == 32) rows.push_back(0x5A);  // unused byte
    }
  }
  return rows;
}

std::vector<uint32_t> opaque(const std::vector<uint32_t>& colours) {
  std::vector<uint32_t> v;
  for (uint32_t c : colours) v.push_back(0xFF000000u | c);
  return v;
}

TEST(BmpReader, TrueColourImagesArriveTopDownInEveryHeaderSize) {
  struct Case {
    int bits, infoSize;
    SF::SurfaceFormatType format;
  };
  const Case cases[] = {{16, 40, SF::SURFACE_R5G5B5},   {24, 40, SF::SURFACE_R8G8B8},
                        {32, 40, SF::SURFACE_X8R8G8B8}, {24, 64, SF::SURFACE_R8G8B8},
                        {24, 12, SF::SURFACE_R8G8B8},   {32, 64, SF::SURFACE_X8R8G8B8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, header " << c.infoSize);
    BmpImage im;
    im.width = 3;
    im.height = 2;
    im.bits = c.bits;
    im.infoSize = c.infoSize;
    im.rows = trueColourRows(c.bits);
    const Bytes file = writeBmp(im);

    zutest::NamedByteStream in(file, "a.bmp");
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_BMP);
    EXPECT_EQ(reader->format().type(), c.format);
    EXPECT_EQ(reader->surfaceWidth(), 3);
    EXPECT_EQ(reader->surfaceHeight(), 2);
    EXPECT_EQ(reader->mipLevels(), 1);

    EXPECT_EQ(argb(decode(file, io::FILEFORMAT_BMP, SF::SURFACE_A8R8G8B8)), opaque(COLOURS));
    // In its own format the rows come without their padding: 9 bytes of a 12-byte row
    // for 24 bits.
    EXPECT_EQ(decode(file, io::FILEFORMAT_BMP, c.format).pixels, im.rows);
  }
}

TEST(BmpReader, PalettizedImagesLookUpTheirColourTable) {
  // 4 bits, an odd width: the last pixel of a row shares its byte with padding.
  BmpImage im4;
  im4.width = 3;
  im4.height = 2;
  im4.bits = 4;
  for (int i = 0; i < 16; ++i) im4.palette.push_back(0x010203u * uint32_t(i) + 0x100000u);
  im4.rows = {0x12, 0x30, 0xF0, 0x70};  // indices 1 2 3 / 15 0 7
  const Bytes file4 = writeBmp(im4);
  const std::vector<uint32_t> expected4 = {im4.palette[1], im4.palette[2], im4.palette[3],
                                           im4.palette[15], im4.palette[0], im4.palette[7]};
  EXPECT_EQ(argb(decode(file4, io::FILEFORMAT_BMP, SF::SURFACE_A8R8G8B8)), opaque(expected4));

  // The indices themselves, into rows of 2 bytes.
  {
    zutest::NamedByteStream in(file4, "a.bmp");
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_BMP);
    EXPECT_EQ(reader->format().type(), SF::SURFACE_P4);
    Bytes indices(4);
    reader->readSurface(indices.data(), 2, 3, 2, SF::SURFACE_P4, nullptr, SF());
    EXPECT_EQ(indices, im4.rows);
  }

  // One 4-bit pixel still takes a whole 32-bit word of row.
  BmpImage narrow;
  narrow.width = 1;
  narrow.height = 2;
  narrow.bits = 4;
  narrow.palette = im4.palette;
  narrow.rows = {0x50, 0x90};
  EXPECT_EQ(argb(decode(writeBmp(narrow), io::FILEFORMAT_BMP, SF::SURFACE_A8R8G8B8)),
            opaque({im4.palette[5], im4.palette[9]}));

  // 8 bits with "colours used" 0: a full table of 256 entries, of which index 255 is
  // the last.
  BmpImage im8;
  im8.width = 2;
  im8.height = 1;
  im8.bits = 8;
  for (int i = 0; i < 256; ++i) im8.palette.push_back(uint32_t(i) << 16 | uint32_t(255 - i));
  im8.rows = {255, 7};
  EXPECT_EQ(argb(decode(writeBmp(im8), io::FILEFORMAT_BMP, SF::SURFACE_A8R8G8B8)),
            opaque({0xFF0000, 0x0700F8}));

  // The same with a 12-byte header: 256 entries of 3 bytes.
  im8.infoSize = 12;
  EXPECT_EQ(argb(decode(writeBmp(im8), io::FILEFORMAT_BMP, SF::SURFACE_A8R8G8B8)),
            opaque({0xFF0000, 0x0700F8}));

  // "Colours used" 2, and data that starts some bytes after the table.
  BmpImage small;
  small.width = 2;
  small.height = 2;
  small.bits = 8;
  small.palette = {0x112233, 0x445566};
  small.colorsUsed = 2;
  small.gap = 5;
  small.rows = {0, 1, 1, 0};
  EXPECT_EQ(argb(decode(writeBmp(small), io::FILEFORMAT_BMP, SF::SURFACE_A8R8G8B8)),
            opaque({0x112233, 0x445566, 0x445566, 0x112233}));
}

TEST(BmpReader, BadHeadersAndTruncatedFilesGiveTheirMessages) {
  BmpImage im;
  im.width = 2;
  im.height = 2;
  im.rows = Bytes(12, 0x40);
  const Bytes good = writeBmp(im);  // 54-byte header, rows of 8 bytes
  BmpImage pal;
  pal.width = 2;
  pal.height = 2;
  pal.bits = 8;
  pal.palette = {1, 2, 3, 4};
  pal.colorsUsed = 4;
  pal.rows = {0, 1, 2, 3};
  const Bytes good8 = writeBmp(pal);  // 16 bytes of table from offset 54
  BmpImage os2;
  os2.width = 1;
  os2.height = 1;
  os2.infoSize = 12;
  os2.rows = {1, 2, 3};
  const Bytes goodOs2 = writeBmp(os2);

  auto with = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
  const std::string h = "BMP bad.img header corrupted, ";
  const Bytes huge = with(good, [](Bytes& b) { put32(b, 18, 16384), put32(b, 22, 16384); });
  expectErrors(
      {
          {"id", with(good, [](Bytes& b) { b[0] = 'X'; }), h + "id invalid"},
          {"header size 108", with(good, [](Bytes& b) { put32(b, 14, 108); }), h + "header wrong size"},
          {"header size 11", with(good, [](Bytes& b) { put32(b, 14, 11); }), h + "header wrong size"},
          {"header size 20", with(good, [](Bytes& b) { put32(b, 14, 20); }), h + "invalid compression (0)"},
          {"1 bit", with(good, [](Bytes& b) { put16(b, 28, 1); }), h + "invalid bits per pixel (1)"},
          {"planes", with(good, [](Bytes& b) { put16(b, 26, 2); }), h + "invalid planes (2)"},
          {"bit fields", with(good, [](Bytes& b) { put32(b, 30, 3); }), h + "invalid compression (3)"},
          {"compression 2^32-1", with(good, [](Bytes& b) { put32(b, 30, 0xFFFFFFFF); }),
           h + "invalid compression (4294967295)"},
          {"300 colours", with(good8, [](Bytes& b) { put32(b, 46, 300); }), h + "invalid no of used colors (300)"},
          {"12-byte header, 16 bits", with(goodOs2, [](Bytes& b) { put16(b, 24, 16); }),
           h + "invalid bits per pixel (16)"},
          {"data offset inside the table", with(good8, [](Bytes& b) { put32(b, 10, 60); }),
           h + "pixel data offset (60) lies inside the header"},
          {"data offset 0", with(good, [](Bytes& b) { put32(b, 10, 0); }),
           h + "pixel data offset (0) lies inside the header"},
          {"width 0", with(good, [](Bytes& b) { put32(b, 18, 0); }),
           "Image bad.img has rows of 0 bytes (0 pixels of 24 bits)"},
          {"inside the file header", cut(good, 10), "Failed to read 14 bytes from bad.img"},
          {"inside the header size", cut(good, 16), "Failed to read 4 bytes from bad.img"},
          {"inside the info header", cut(good, 20), "Failed to read 36 bytes from bad.img"},
          {"inside the colour table", cut(good8, 60), "Failed to read 4 bytes from bad.img"},
          // Short files fail with the read of the first row they do not hold (rows of 8
          // bytes here), and do so while the header is read.
          {"inside the rows", cut(good, 54 + 8 + 3), "Failed to read 8 bytes from bad.img"},
          {"gap past the end", with(cut(good, 54), [](Bytes& b) { put32(b, 10, 1000); }),
           "Failed to read 8 bytes from bad.img"},
          {"16384 x 16384 pixels in 70 bytes", huge, "Failed to read 49152 bytes from bad.img"},
      },
      io::FILEFORMAT_BMP);
  // Refused before a caller could size a surface of 768 MiB from it.
  EXPECT_EQ(headerError(huge, io::FILEFORMAT_BMP), "Failed to read 49152 bytes from bad.img");
  EXPECT_EQ(headerError(cut(good, 54 + 8 + 3), io::FILEFORMAT_BMP), "Failed to read 8 bytes from bad.img");
  EXPECT_EQ(headerError(good, io::FILEFORMAT_BMP), "no error");
}

}  // namespace
