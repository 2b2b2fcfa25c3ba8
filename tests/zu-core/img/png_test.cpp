// The PNG reader over libpng: colour types, palettes and transparency, interlacing,
// and bad files.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

namespace {

using namespace imgtest;
using zutest::PngImage;
using zutest::writePng;
using SF = gr::SurfaceFormat;

// Fills n bytes from the seed, the index and the index's group of eight, so that neighbouring
// bytes and rows differ; the sum wraps at 256, e.g. seed 5 gives 5 at index 0 and 5 + 296 + 11 =
// 312, stored as 56, at index 8.
Bytes pattern(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 37 + (i >> 3) * 11);
  return b;
}

// Sizes the rows as packed rows rounded up to whole bytes before multiplying by the height, e.g. 3
// pixels of one 4-bit channel take (12 + 7) / 8 = 2 bytes a row; the bytes are the seed-5 pattern,
// which tests overwrite when they need exact values.
PngImage image(int width, int height, int colorType, int bitDepth, int channels) {
  PngImage im;
  im.width = width;
  im.height = height;
  im.colorType = colorType;
  im.bitDepth = bitDepth;
  im.rows = pattern((size_t(width) * channels * bitDepth + 7) / 8 * height, 5);
  return im;
}

// Reads the big-endian 32-bit value PNG uses for chunk lengths and IHDR sizes; there is no bounds
// check, so at + 4 must not pass the end.
uint32_t be32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Writes the most significant byte first, the inverse of be32.
void setBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// The offset of the first chunk of the type (its length field).
size_t findChunk(const Bytes& png, const char* type) {
  // Chunks start after the 8-byte signature, and each takes 12 bytes (length, type, CRC) plus its
  // data; the loop stops once fewer than 8 bytes remain for a length and a type.
  for (size_t at = 8; at + 8 <= png.size(); at += 12 + be32(png, at))
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
  // The failure is recorded but the test goes on, and the 0 returned points at the signature
  // rather than at a chunk.
  ADD_FAILURE() << "no " << type << " chunk";
  return 0;
}

// Recomputes the CRC of the chunk at offset, after its data was changed.
void fixCrc(Bytes& png, size_t at) {
  // The CRC covers the type and the data but not the length field, so it starts 4 bytes in and
  // spans 4 + length bytes.
  const uint32_t length = be32(png, at);
  // The CRC sits right after the data, at offset 8 + length from the chunk start.
  setBe32(png, at + 8 + length, uint32_t(crc32(0, &png[at + 4], 4 + length)));
}

TEST(PngReader, EightBitColourTypesKeepTheirBytes) {
  struct Case {
    int colorType, channels;
    SF::SurfaceFormatType format;
  };
  // Each case pairs a colour type with its sample count and the surface format the reader must
  // report for it.
  const Case cases[] = {{PNG_COLOR_TYPE_GRAY, 1, SF::SURFACE_L8},
                        {PNG_COLOR_TYPE_RGB, 3, SF::SURFACE_B8G8R8},
                        {PNG_COLOR_TYPE_GRAY_ALPHA, 2, SF::SURFACE_A8L8},
                        {PNG_COLOR_TYPE_RGB_ALPHA, 4, SF::SURFACE_A8B8G8R8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colorType);
    const PngImage im = image(5, 3, c.colorType, 8, c.channels);
    const Bytes file = writePng(im);
    zutest::NamedByteStream in(file, "a.png");
    // Format, size and level count come from the header alone, before any pixels are asked for.
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
    EXPECT_EQ(reader->format().type(), c.format);
    EXPECT_EQ(reader->surfaceWidth(), 5);
    EXPECT_EQ(reader->surfaceHeight(), 3);
    EXPECT_EQ(reader->mipLevels(), 1);
    // Decoding into the reported format must return the written rows byte for byte, so none of
    // these formats reorders or widens samples.
    EXPECT_EQ(decode(file, io::FILEFORMAT_PNG, c.format).pixels, im.rows);
  }

  // Red, green, blue and alpha land where A8R8G8B8 wants them.
  PngImage rgba = image(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4);
  // One RGBA pixel: A8R8G8B8 puts alpha 0x44 in the top byte, then red, green and blue, giving
  // 0x44112233.
  rgba.rows = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(argb(decode(writePng(rgba), io::FILEFORMAT_PNG, SF::SURFACE_A8R8G8B8)),
            std::vector<uint32_t>{0x44112233});
}

TEST(PngReader, EightBitPaletteStaysPalettizedWithItsTransparency) {
  PngImage im = image(4, 1, PNG_COLOR_TYPE_PALETTE, 8, 1);
  // Five entries, of which the rows use 0, 2, 3 and 4; entry 1 is never read.
  im.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0};
  im.rows = {0, 2, 3, 4};
  im.trnsAlpha = {0x00, 0x80, 0xFE};  // entries 0 to 2; the rest stay opaque
  const Bytes file = writePng(im);
  zutest::NamedByteStream in(file, "a.png");
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
  EXPECT_EQ(reader->format().type(), SF::SURFACE_P8);
  // Entry 0 takes alpha 0x00, entry 2 takes 0xFE, and entries 3 and 4 lie past the tRNS list and
  // come out with alpha 0xFF.
  EXPECT_EQ(argb(decode(file, io::FILEFORMAT_PNG, SF::SURFACE_A8R8G8B8)),
            (std::vector<uint32_t>{0x00102030, 0xFE708090, 0xFFA0B0C0, 0xFFD0E0F0}));
  // Read as P8 the indices pass through unchanged.
  EXPECT_EQ(decode(file, io::FILEFORMAT_PNG, SF::SURFACE_P8).pixels, im.rows);
}

TEST(PngReader, NarrowAndWideChannelsBecomeEightBits) {
  // A 4-bit palette is expanded through its colours, with alpha when it has a tRNS.
  PngImage pal4 = image(3, 1, PNG_COLOR_TYPE_PALETTE, 4, 1);
  pal4.palette = {0x000000, 0x112233, 0x445566};
  pal4.rows = {0x12, 0x00};  // 1 2 0
  // Indices 1, 2 and 0 expand to their palette colours, red first in the bytes; the low nibble of
  // the second byte is row padding and yields no pixel.
  EXPECT_EQ(decode(writePng(pal4), io::FILEFORMAT_PNG, SF::SURFACE_B8G8R8).pixels,
            (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0, 0}));
  // With a tRNS the 4-bit palette is reported as A8B8G8R8 instead of B8G8R8, since the alpha needs
  // a channel.
  pal4.trnsAlpha = {0x00, 0x80};
  {
    const Bytes file = writePng(pal4);
    zutest::NamedByteStream in(file, "a.png");
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
    EXPECT_EQ(reader->format().type(), SF::SURFACE_A8B8G8R8);
    // Entry 1 gets alpha 0x80, entry 2 lies beyond the two tRNS values and is opaque, and entry 0
    // gets alpha 0, giving 0x00000000.
    EXPECT_EQ(argb(decode(file, io::FILEFORMAT_PNG, SF::SURFACE_A8R8G8B8)),
              (std::vector<uint32_t>{0x80112233, 0xFF445566, 0x00000000}));
  }

  // 1-bit grey scales to 0 and 255.
  PngImage grey1 = image(10, 1, PNG_COLOR_TYPE_GRAY, 1, 1);
  grey1.rows = {0xA5, 0x40};  // 1010 0101 01
  // Each set bit becomes 255 and each clear bit 0; only the top two bits of 0x40 are pixels, the
  // rest pad the row.
  EXPECT_EQ(decode(writePng(grey1), io::FILEFORMAT_PNG, SF::SURFACE_L8).pixels,
            (Bytes{255, 0, 255, 0, 0, 255, 0, 255, 0, 255}));

  // 16-bit samples keep their high bytes; a 16-bit colour key becomes alpha.
  PngImage rgb16 = image(2, 1, PNG_COLOR_TYPE_RGB, 16, 3);
  // Two pixels of three 16-bit samples, big-endian, make 12 bytes.
  rgb16.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67};
  // Only the high byte of each sample survives: 0x12, 0x56, 0x9A for the first pixel and 0xDE,
  // 0x01, 0x45 for the second.
  EXPECT_EQ(decode(writePng(rgb16), io::FILEFORMAT_PNG, SF::SURFACE_B8G8R8).pixels,
            (Bytes{0x12, 0x56, 0x9A, 0xDE, 0x01, 0x45}));
  // The key equals the second pixel's full 16-bit samples, so that pixel gets alpha 0 while the
  // first, whose samples differ, stays at 0xFF.
  rgb16.hasTrnsColor = true;
  rgb16.trnsColor[0] = 0xDEF0;
  rgb16.trnsColor[1] = 0x0123;
  rgb16.trnsColor[2] = 0x4567;
  EXPECT_EQ(argb(decode(writePng(rgb16), io::FILEFORMAT_PNG, SF::SURFACE_A8R8G8B8)),
            (std::vector<uint32_t>{0xFF12569A, 0x00DE0145}));

  PngImage ga16 = image(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2);
  ga16.rows = {0xAB, 0xCD, 0x7F, 0xFF};
  // Grey 0xABCD and alpha 0x7FFF keep their high bytes, 0xAB and 0x7F.
  EXPECT_EQ(decode(writePng(ga16), io::FILEFORMAT_PNG, SF::SURFACE_A8L8).pixels, (Bytes{0xAB, 0x7F}));
}

TEST(PngReader, InterlacedImagesArriveWhole) {
  for (int colorType : {PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY}) {
    // 11 by 9 is not a multiple of the 8 by 8 Adam7 block, so some passes cover partial rows and
    // columns.
    PngImage im = image(11, 9, colorType, 8, colorType == PNG_COLOR_TYPE_GRAY ? 1 : 4);
    im.interlaced = true;
    const SF as = colorType == PNG_COLOR_TYPE_GRAY ? SF::SURFACE_L8 : SF::SURFACE_A8B8G8R8;
    // The interlaced file must decode to the same rows, in final order, as were written.
    EXPECT_EQ(decode(writePng(im), io::FILEFORMAT_PNG, as).pixels, im.rows);
  }
}

// The pixels reach the caller's buffer either directly from libpng (the stored format
// at the stored size, rows at least a row apart) or through a decoded surface and a
// conversion. Both must give what the conversion of the whole surface gives: every
// row's pixels, and nothing written beyond them.
TEST(PngReader, EveryWayOfDeliveringThePixelsGivesTheSameRows) {
  struct Case {
    const char* what;
    int colorType, channels;
    bool interlaced;
    SF::SurfaceFormatType stored;
  } cases[] = {
      {"grey", PNG_COLOR_TYPE_GRAY, 1, false, SF::SURFACE_L8},
      {"RGB", PNG_COLOR_TYPE_RGB, 3, false, SF::SURFACE_B8G8R8},
      {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 4, false, SF::SURFACE_A8B8G8R8},
      {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 4, true, SF::SURFACE_A8B8G8R8},
      {"palette", PNG_COLOR_TYPE_PALETTE, 1, false, SF::SURFACE_P8},
  };
  for (const Case& c : cases) {
    PngImage im = image(7, 5, c.colorType, 8, c.channels);
    im.interlaced = c.interlaced;
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
      // 256 entries make every byte of the pattern a valid index.
      for (uint32_t i = 0; i < 256; ++i) im.palette.push_back(i * 0x010203u);
    }
    const Bytes file = writePng(im);
    // Bytes in one tightly packed stored row: 7 pixels of 8-bit samples.
    const size_t row = size_t(7 * c.channels);
    // Rows of the stored format, pitch bytes apart, over a buffer of 0xEE.
    auto read = [&](int pitch, int width, int height) {
      zutest::NamedByteStream in(file, "a.png");
      lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
      // Five rows at the pitch plus 16 spare bytes, all 0xEE, so any byte written outside the
      // expected pixels shows up.
      Bytes out(size_t(pitch) * 5 + 16, 0xEE);
      reader->readSurface(out.data(), pitch, width, height, c.stored, nullptr, SF());
      return out;
    };
    // Pad 0 gives a tight pitch, 3 an odd one, 64 a wide gap between rows.
    for (int pad : {0, 3, 64}) {
      SCOPED_TRACE(std::string(c.what) + ", pad " + std::to_string(pad));
      const int pitch = int(row) + pad;
      for (int width : {7, 6}) {
        // 7 by 5 is the whole image; 6 by 4 asks for a smaller region of it.
        const Bytes out = read(pitch, width, width == 7 ? 5 : 4);
        const int rows = width == 7 ? 5 : 4;
        for (int y = 0; y < 5; ++y) {
          // Rows past the requested height must stay 0xEE, and within a row only width times
          // channels bytes may change, e.g. 18 of the 21 RGB bytes at width 6.
          const size_t copied = y < rows ? size_t(width * c.channels) : 0;
          for (size_t x = 0; x < size_t(pitch); ++x) {
            // The wanted bytes come from the full-width source row, so a narrower read gets the
            // left part of each row.
            const uint8_t want = x < copied ? im.rows[size_t(y) * row + x] : uint8_t(0xEE);
            ASSERT_EQ(out[size_t(y) * size_t(pitch) + x], want) << "width " << width << " row " << y << " byte " << x;
          }
        }
      }
    }
    // Another format goes through the conversion.
    const std::vector<uint32_t> pixels = argb(decode(file, io::FILEFORMAT_PNG, SF::SURFACE_A8R8G8B8));
    // 7 by 5 pixels give 35 A8R8G8B8 values.
    ASSERT_EQ(pixels.size(), 35u) << c.what;
  }
}

// The pixels are decoded when they are read: a file whose image data is corrupt
// opens, and its first readSurface fails with libpng's message.
TEST(PngReader, CorruptImageDataFailsWhenThePixelsAreRead) {
  Bytes bad = writePng(image(4, 4, PNG_COLOR_TYPE_RGB, 8, 3));
  const size_t idat = findChunk(bad, "IDAT");
  // Overwriting the first two bytes of the IDAT data spoils the zlib stream header, and the fixed
  // CRC keeps libpng's chunk check from catching it first, so only decompression fails.
  bad[idat + 8] = 0xFF, bad[idat + 9] = 0xFF, fixCrc(bad, idat);
  // B8G8R8 is the stored format and A8R8G8B8 needs a conversion, so both ways of delivery meet the
  // bad data.
  for (SF::SurfaceFormatType as : {SF::SURFACE_B8G8R8, SF::SURFACE_A8R8G8B8}) {
    zutest::NamedByteStream in(bad, "bad.png");
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
    // The header still parses, so opening succeeds.
    EXPECT_EQ(reader->surfaceWidth(), 4);
    Bytes out(64);
    try {
      // The pitch is one row of the target format at width 4; 64 bytes cover 4 by 4 pixels of up
      // to 4 bytes.
      reader->readSurface(out.data(), int(SF(as).getMemoryUsage(4, 1)), 4, 4, as, nullptr, SF());
      ADD_FAILURE() << "no error";
    } catch (const io::IOException& e) {
      EXPECT_EQ(message(e), "PNG decoding failed while loading \"bad.png\": IDAT: invalid window size (libpng)");
    }
  }
}

TEST(PngReader, BadFilesGiveTheirMessages) {
  const Bytes good = writePng(image(4, 4, PNG_COLOR_TYPE_RGB, 8, 3));
  const size_t idat = findChunk(good, "IDAT");
  const uint32_t idatLength = be32(good, idat);
  const size_t iend = findChunk(good, "IEND");

  // Takes the bytes by value, so each case edits its own copy of the good file.
  auto with = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  // Keeps only the first n bytes, to stand for a file that ends early.
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
  const std::string failed = "PNG decoding failed while loading \"bad.img\": ";
  // Offset 8 is the IHDR chunk, 16 and 20 its width and height, and 8 + 8 + 13 the first byte of
  // its CRC; the truncated-size message counts the bytes from the IDAT data onward, and cutting at
  // iend - 4 drops the IDAT CRC and everything after.
  expectErrors(
      {
          {"signature", with(good, [](Bytes& b) { b[1] = 'B'; }),
           "png_check_sig failed while loading \"bad.img\". File is not png?"},
          {"shorter than a signature", cut(good, 3),
           "png_check_sig failed while loading \"bad.img\". File is not png?"},
          {"IHDR CRC", with(good, [](Bytes& b) { b[8 + 8 + 13] ^= 1; }), failed + "IHDR: CRC error"},
          {"width 0", with(good, [](Bytes& b) { setBe32(b, 16, 0), fixCrc(b, 8); }),
           failed + "Invalid IHDR data"},
          {"60000 x 60000 pixels",
           with(good, [](Bytes& b) { setBe32(b, 16, 60000), setBe32(b, 20, 60000), fixCrc(b, 8); }),
           "PNG \"bad.img\" is too large (60000x60000 pixels)"},
          // 768 MiB of pixels cannot come from fewer than 780335 bytes of image data.
          {"16384 x 16384 pixels in a small file",
           with(good, [](Bytes& b) { setBe32(b, 16, 16384), setBe32(b, 20, 16384), fixCrc(b, 8); }),
           "Image bad.img is truncated: 16384x16384 pixels need at least 780335 bytes, " +
               std::to_string(good.size() - idat - 8) + " are left"},
          {"inside IHDR", cut(good, 20), "Failed to read 13 bytes from bad.img"},
          {"inside the image data", cut(good, idat + 8 + 3),
           "Failed to read " + std::to_string(idatLength) + " bytes from bad.img"},
          {"without the image data CRC", cut(good, iend - 4), "Failed to read 4 bytes from bad.img"},
          {"corrupt image data",
           with(good, [&](Bytes& b) { b[idat + 8] = 0xFF, b[idat + 9] = 0xFF, fixCrc(b, idat); }),
           failed + "IDAT: invalid window size (libpng)"},
      },
      io::FILEFORMAT_PNG);

  // The image needs nothing after its data.
  EXPECT_EQ(readError(cut(good, iend), io::FILEFORMAT_PNG), "no error");
}

}  // namespace
