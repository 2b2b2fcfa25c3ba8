// The Targa reader: true-colour rows in every order and coding, colour maps,
// run-length packets, and bad files.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace imgtest;
using zutest::put16;
using zutest::TgaImage;
using zutest::writeTga;
using SF = gr::SurfaceFormat;

// 4x2 pixels with runs in them, as 0xAARRGGBB.
const std::vector<uint32_t> PIXELS = {0x80102030, 0x80102030, 0x80102030, 0xFFA0B0C0,
                                      0x01D0E0F0, 0x7F08F818, 0x7F08F818, 0x00406080};

Bytes rowsOf(int bits) {
  Bytes rows;
  for (uint32_t c : PIXELS) {
    if (bits == 16) {
      // Top bit set: it is the attribute bit, which R5G5B5 has no place for.
      const unsigned v = 0x8000 | (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31);
      rows.push_back(uint8_t(v));
      rows.push_back(uint8_t(v >> 8));
    } else {
      for (int i = 0; i < bits / 8; ++i) rows.push_back(uint8_t(c >> (8 * i)));
    }
  }
  return rows;
}

// What A8R8G8B8 holds of a pixel: 16 bits keep 5 bits a channel and no alpha, 24 bits
// have no alpha.
uint32_t expectedPixel(uint32_t c, int bits) {
  if (bits == 16) return 0xFF000000u | (c & 0xF8F8F8u);
  if (bits == 24) return 0xFF000000u | (c & 0xFFFFFFu);
  return c;
}

TEST(TgaReader, TrueColourImagesInEveryRowOrderAndCoding) {
  for (int bits : {16, 24, 32}) {
    for (bool topDown : {false, true}) {
      for (bool rle : {false, true}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown << ", rle " << rle);
        TgaImage im;
        im.width = 4;
        im.height = 2;
        im.bits = bits;
        im.topDown = topDown;
        im.rle = rle;
        im.id = "made by a test";
        im.rows = rowsOf(bits);
        const Decoded d = decode(writeTga(im), io::FILEFORMAT_TGA, SF::SURFACE_A8R8G8B8);
        std::vector<uint32_t> expected;
        for (uint32_t c : PIXELS) expected.push_back(expectedPixel(c, bits));
        EXPECT_EQ(argb(d), expected);
      }
    }
  }
}

TEST(TgaReader, ColourMappedImageReadsItsMap) {
  TgaImage im;
  im.width = 3;
  im.height = 2;
  im.bits = 8;
  im.palette = {0x112233, 0x445566, 0x778899};  // 24-bit entries, stored blue first
  im.rows = {2, 2, 2, 0, 1, 0};
  for (bool rle : {false, true}) {
    im.rle = rle;
    const Bytes file = writeTga(im);
    EXPECT_EQ(argb(decode(file, io::FILEFORMAT_TGA, SF::SURFACE_A8R8G8B8)),
              (std::vector<uint32_t>{0xFF778899, 0xFF778899, 0xFF778899, 0xFF112233, 0xFF445566,
                                     0xFF112233}));
    EXPECT_EQ(decode(file, io::FILEFORMAT_TGA, SF::SURFACE_P8).pixels, im.rows);
  }
}

TEST(TgaReader, RunLengthPacketsStopAtTheRowEnd) {
  // 4x2 pixels of 3 bytes, top-down, written packet by packet.
  TgaImage im;
  im.width = 4;
  im.height = 2;
  im.topDown = true;
  im.rle = true;
  im.rows = Bytes(24, 0);
  Bytes file = writeTga(im);
  file.resize(18);
  auto pixel = [&](uint32_t c) {
    for (int i = 0; i < 3; ++i) file.push_back(uint8_t(c >> (8 * i)));
  };
  file.push_back(0x00);  // row 0: one raw pixel,
  pixel(0x0000AA);
  file.push_back(0x89);  // then a run of 10 of which 3 fit
  pixel(0x0000BB);
  file.push_back(0x01);  // row 1: a new packet: two raw pixels,
  pixel(0x0000CC);
  pixel(0x0000DD);
  file.push_back(0x03);  // then four raw pixels of which two fit
  pixel(0x0000EE);
  pixel(0x0000FF);
  pixel(0x000011);
  pixel(0x000022);
  EXPECT_EQ(argb(decode(file, io::FILEFORMAT_TGA, SF::SURFACE_A8R8G8B8)),
            (std::vector<uint32_t>{0xFF0000AA, 0xFF0000BB, 0xFF0000BB, 0xFF0000BB, 0xFF0000CC,
                                   0xFF0000DD, 0xFF0000EE, 0xFF0000FF}));
}

TEST(TgaReader, BadHeadersAndTruncatedFilesGiveTheirMessages) {
  TgaImage im;
  im.width = 2;
  im.height = 2;
  im.rows = Bytes(12, 0x40);
  const Bytes good = writeTga(im);
  TgaImage mapped;
  mapped.width = 2;
  mapped.height = 2;
  mapped.bits = 8;
  mapped.palette = {1, 2};
  mapped.rows = {0, 1, 1, 0};
  const Bytes good8 = writeTga(mapped);  // map from offset 18, rows from 24
  im.rle = true;
  im.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Bytes goodRle = writeTga(im);  // a raw packet of two pixels per row

  auto with = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
  const Bytes huge = with(good, [](Bytes& b) { put16(b, 12, 16384), put16(b, 14, 16384); });
  const Bytes hugeRle = with(goodRle, [](Bytes& b) { put16(b, 12, 16384), put16(b, 14, 16384); });
  expectErrors(
      {
          {"colour-map type 2", with(good, [](Bytes& b) { b[1] = 2; }), "Invalid bits per pixel in bad.img"},
          {"12 bits", with(good, [](Bytes& b) { b[16] = 12; }), "Invalid bits per pixel in bad.img"},
          {"descriptor bit 6", with(good, [](Bytes& b) { b[17] = 0x40; }), "Invalid bits per pixel in bad.img"},
          {"descriptor bit 7", with(good, [](Bytes& b) { b[17] = 0x80; }), "Invalid bits per pixel in bad.img"},
          {"40 bits", with(good, [](Bytes& b) { b[16] = 40; }), "Invalid bits per pixel in bad.img"},
          {"run-length, 0 bits", with(good, [](Bytes& b) { b[2] = 10, b[16] = 0; }),
           "RLE Targa (bad.img) not supported with 4-bit images"},
          {"map type without map", with(good, [](Bytes& b) { b[1] = 1; }), "Invalid color map type in bad.img"},
          {"300 map entries", with(good8, [](Bytes& b) { put16(b, 5, 300); }), "Invalid color map length in bad.img"},
          {"map from entry 1", with(good8, [](Bytes& b) { put16(b, 3, 1); }), "Invalid color map length in bad.img"},
          {"40-bit map entries", with(good8, [](Bytes& b) { b[7] = 40; }),
           "Invalid color map entry size (40 bits) in bad.img"},
          {"0 bits", with(good, [](Bytes& b) { b[16] = 0; }), "Image bad.img has rows of 0 bytes (2 pixels of 0 bits)"},
          {"width 0", with(good, [](Bytes& b) { put16(b, 12, 0); }),
           "Image bad.img has rows of 0 bytes (0 pixels of 24 bits)"},
          {"inside the header", cut(good, 10), "Failed to read 18 bytes from bad.img"},
          {"inside the map", cut(good8, 22), "Failed to read 3 bytes from bad.img"},
          // Short files fail with the first read they cannot serve: a whole row of 6
          // bytes, or a run-length packet's head or pixels.
          {"inside the rows", cut(good, 18 + 6 + 2), "Failed to read 6 bytes from bad.img"},
          {"inside the first raw packet", cut(goodRle, 18 + 1 + 3), "Failed to read 6 bytes from bad.img"},
          {"before the second packet", cut(goodRle, 18 + 7), "Failed to read 1 bytes from bad.img"},
          {"inside the second raw packet", cut(goodRle, 18 + 7 + 1 + 3), "Failed to read 6 bytes from bad.img"},
          {"16384 x 16384 pixels in 30 bytes", huge, "Failed to read 49152 bytes from bad.img"},
          // Two packets of two pixels, then no head for the rest of the first row.
          {"16384 x 16384 run-length pixels in 32 bytes", hugeRle, "Failed to read 1 bytes from bad.img"},
      },
      io::FILEFORMAT_TGA);
  // Refused while the header is read, before a caller could size a surface of 768 MiB.
  EXPECT_EQ(headerError(huge, io::FILEFORMAT_TGA), "Failed to read 49152 bytes from bad.img");
  EXPECT_EQ(headerError(hugeRle, io::FILEFORMAT_TGA), "Failed to read 1 bytes from bad.img");
  EXPECT_EQ(headerError(cut(goodRle, 18 + 1 + 3), io::FILEFORMAT_TGA), "Failed to read 6 bytes from bad.img");
  EXPECT_EQ(headerError(goodRle, io::FILEFORMAT_TGA), "no error");
}

}  // namespace
