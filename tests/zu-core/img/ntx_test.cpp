// The NTX reader: plain and Huffman-coded pixels, palettes, and bad files.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace imgtest;
using zutest::NtxImage;
using zutest::put16;
using zutest::put32;
using zutest::writeNtx;
using SF = gr::SurfaceFormat;

// The bytes vary with i. A modulo of 16 keeps every byte a valid index into a 16-entry palette.
Bytes pattern(size_t n, unsigned seed, unsigned modulo = 256) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t((seed + i * 7 + i / 5) % modulo);
  return b;
}

// Reads the one surface of the file into rows pitch bytes apart.
Bytes readInto(const Bytes& file, SF as, int pitch) {
  zutest::NamedByteStream in(file, "a.ntx");
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_NTX);
  // The 0xCD fill keeps the bytes past a row's pixels visible whenever the pitch is wider than the
  // row.
  Bytes out(size_t(pitch) * reader->surfaceHeight(), 0xCD);
  reader->readSurface(out.data(), pitch, reader->surfaceWidth(), reader->surfaceHeight(), as, nullptr, SF());
  return out;
}

TEST(NtxReader, TrueColourRowsPlainAndCoded) {
  NtxImage im;
  im.width = 3;
  im.height = 2;
  im.pixelFormat = SF::SURFACE_A8R8G8B8;
  // 3x2 pixels of 4 bytes each make 24 bytes in rows of 12.
  im.rows = pattern(24, 1);
  // 259 and 260 are the versions the error cases below expect to be accepted; 258 and 261 are
  // refused.
  for (unsigned version : {259u, 260u}) {
    for (bool huffman : {false, true}) {
      SCOPED_TRACE(testing::Message() << "version " << version << ", huffman " << huffman);
      im.version = version;
      im.huffman = huffman;
      const Bytes file = writeNtx(im);
      zutest::NamedByteStream in(file, "a.ntx");
      lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_NTX);
      EXPECT_EQ(reader->format().type(), SF::SURFACE_A8R8G8B8);
      EXPECT_EQ(reader->surfaceWidth(), 3);
      EXPECT_EQ(reader->surfaceHeight(), 2);

      // In its own format at its own pitch (one read), at a wider pitch (row by row),
      // and converted.
      EXPECT_EQ(readInto(file, SF::SURFACE_A8R8G8B8, 12), im.rows);
      // At pitch 16 each row keeps 4 trailing bytes of 0xCD, and the second row starts at byte 16.
      const Bytes wide = readInto(file, SF::SURFACE_A8R8G8B8, 16);
      EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 12), Bytes(im.rows.begin(), im.rows.begin() + 12));
      EXPECT_EQ(Bytes(wide.begin() + 16, wide.begin() + 28), Bytes(im.rows.begin() + 12, im.rows.end()));
      EXPECT_EQ(wide[12], 0xCD);
      const Bytes swapped = readInto(file, SF::SURFACE_A8B8G8R8, 12);
      // A8B8G8R8 swaps bytes 0 and 2 of each 4-byte pixel and keeps byte 3, the alpha.
      for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(swapped[4 * p + 0], im.rows[4 * p + 2]);
        EXPECT_EQ(swapped[4 * p + 2], im.rows[4 * p + 0]);
        EXPECT_EQ(swapped[4 * p + 3], im.rows[4 * p + 3]);
      }
    }
  }
}

TEST(NtxReader, PalettizedImagesPlainAndCoded) {
  // 16 entries of A8B8G8R8 (64 bytes), 20x18 index bytes: more than one batch of rows.
  NtxImage im;
  im.width = 20;
  im.height = 18;
  im.pixelFormat = SF::SURFACE_A8B8G8R8;
  im.paletteEntries = 16;
  // 16 entries of 4 bytes each.
  im.palette = pattern(64, 3);
  im.rows = pattern(20 * 18, 5, 16);
  Bytes expanded;
  // The expected output copies each index's 4-byte palette entry in A8B8G8R8 order.
  for (unsigned char i : im.rows) expanded.insert(expanded.end(), &im.palette[4 * i], &im.palette[4 * i + 4]);

  for (bool huffman : {false, true}) {
    SCOPED_TRACE(testing::Message() << "huffman " << huffman);
    im.huffman = huffman;
    const Bytes file = writeNtx(im);
    zutest::NamedByteStream in(file, "a.ntx");
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_NTX);
    EXPECT_EQ(reader->format().type(), SF::SURFACE_P8);

    // In the palette's format, looked up directly; through the pixel conversion; and
    // the indices as they are.
    EXPECT_EQ(readInto(file, SF::SURFACE_A8B8G8R8, 80), expanded);
    const Bytes converted = readInto(file, SF::SURFACE_A8R8G8B8, 80);
    for (size_t p = 0; p < expanded.size(); p += 4) {
      // Converted to A8R8G8B8, bytes 0 and 2 trade places against the palette's own order, while
      // bytes 1 and 3 stay put.
      ASSERT_EQ(converted[p], expanded[p + 2]);
      ASSERT_EQ(converted[p + 1], expanded[p + 1]);
      ASSERT_EQ(converted[p + 3], expanded[p + 3]);
    }
    // As P8, the indices come out unchanged at one byte per pixel.
    EXPECT_EQ(readInto(file, SF::SURFACE_P8, 20), im.rows);
  }

  // Entries of 2 bytes (R5G6B5).
  NtxImage small;
  small.width = 2;
  small.height = 1;
  small.pixelFormat = SF::SURFACE_R5G6B5;
  small.paletteEntries = 2;
  small.palette = {0x1F, 0x00, 0x00, 0xF8};  // blue, red
  small.rows = {1, 0};
  // Index 1 and then index 0 give red 0xF800 and then blue 0x001F, each stored low byte first.
  EXPECT_EQ(readInto(writeNtx(small), SF::SURFACE_R5G6B5, 4), (Bytes{0x00, 0xF8, 0x1F, 0x00}));
  // The 5-bit value 31 becomes 0xF8, a shift left by 3 that leaves the low bits empty.
  EXPECT_EQ(argb(decode(writeNtx(small), io::FILEFORMAT_NTX, SF::SURFACE_A8R8G8B8)),
            (std::vector<uint32_t>{0xFFF80000, 0xFF0000F8}));
}

TEST(NtxReader, BadHeadersAndTruncatedFilesGiveTheirMessages) {
  NtxImage im;
  im.width = 3;
  im.height = 2;
  im.pixelFormat = SF::SURFACE_A8R8G8B8;
  im.rows = pattern(24, 1);
  const Bytes good = writeNtx(im);
  im.huffman = true;
  const Bytes coded = writeNtx(im);
  // Only 10 bytes of rows are coded, fewer than the 24 that a 3x2 A8R8G8B8 image needs.
  im.rows.resize(10);
  const Bytes codedShort = writeNtx(im);
  NtxImage pal;
  pal.width = 2;
  pal.height = 2;
  pal.pixelFormat = SF::SURFACE_A8B8G8R8;
  pal.paletteEntries = 16;
  pal.palette = pattern(64, 3);
  pal.rows = {0, 1, 2, 3};
  const Bytes good8 = writeNtx(pal);

  auto with = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
  // The coded data follows the 14-byte header and the 4-byte value count at offset 14.
  const int codedBytes = int(coded.size()) - 18;
  // Each file goes through readError, which reads the header and the first surface into A8R8G8B8.
  // The mutations write the version at 0, the width at 2, the pixel format at 6, the palette
  // entries at 8 and the value count at 14. 300 entries of 4 bytes make 1200, over the 1024-byte
  // limit. A value count must fit within 8 bits per coded byte, so 8 * codedBytes + 1 is refused.
  // Cuts inside the palette or the rows fail on the whole 64-byte or 24-byte read.
  expectErrors(
      {
          {"version 258", with(good, [](Bytes& b) { put16(b, 0, 258); }),
           "NTX file bad.img has incorrect version (258, expected to be from 259 to 260"},
          {"version 261", with(good, [](Bytes& b) { put16(b, 0, 261); }),
           "NTX file bad.img has incorrect version (261, expected to be from 259 to 260"},
          {"format 44", with(good, [](Bytes& b) { put16(b, 6, 44); }), "NTX file bad.img has an invalid pixel format (44)"},
          {"format 65535", with(good, [](Bytes& b) { put16(b, 6, 65535); }),
           "NTX file bad.img has an invalid pixel format (65535)"},
          {"DXT1 rows", with(good, [](Bytes& b) { put16(b, 6, SF::SURFACE_DXT1); }),
           "Image bad.img has rows of 0 bytes (3 pixels of 0 bits)"},
          {"P4 rows", with(good, [](Bytes& b) { put16(b, 6, SF::SURFACE_P4); }),
           "Image bad.img has rows of 0 bytes (3 pixels of 4 bits)"},
          {"width 0", with(good, [](Bytes& b) { put16(b, 2, 0); }),
           "Image bad.img has rows of 0 bytes (0 pixels of 32 bits)"},
          {"64-bit palette entries", with(good8, [](Bytes& b) { put16(b, 6, SF::SURFACE_A16B16G16R16F); }),
           "NTX file bad.img has palette entries of format A16B16G16R16F, which no palette can hold"},
          {"palette of indices", with(good8, [](Bytes& b) { put16(b, 6, SF::SURFACE_P8); }),
           "NTX file bad.img has palette entries of format P8, which no palette can hold"},
          {"PVRTC palette", with(good8, [](Bytes& b) { put16(b, 6, SF::SURFACE_RGB_PVRTC_GL_4BPP); }),
           "NTX file bad.img has palette entries of format RGB_PVRTC_GL_4BPP, which no palette can hold"},
          {"palette beyond the map", with(good8, [](Bytes& b) { put16(b, 8, 300); }),
           "NTX file bad.img has a palette of 300 entries of 4 bytes, more than 1024 bytes"},
          {"value count 2^32-1", with(coded, [](Bytes& b) { put32(b, 14, 0xFFFFFFFF); }),
           "NTX file bad.img has an invalid Huffman value count (4294967295) for " + std::to_string(codedBytes) +
               " coded bytes"},
          {"value count beyond the bits", with(coded, [&](Bytes& b) { put32(b, 14, 8 * codedBytes + 1); }),
           "NTX file bad.img has an invalid Huffman value count (" + std::to_string(8 * codedBytes + 1) + ") for " +
               std::to_string(codedBytes) + " coded bytes"},
          {"coded data short of the rows", codedShort,
           "NTX file bad.img decodes to 10 bytes, fewer than the 24 bytes of its palette and rows"},
          {"inside the header", cut(good, 13), "Failed to read 14 bytes from bad.img"},
          {"inside the value count", cut(coded, 16), "Failed to read 4 bytes from bad.img"},
          {"inside the palette", cut(good8, 14 + 60), "Failed to read 64 bytes from bad.img"},
          {"inside the rows", cut(good, 14 + 20), "Failed to read 24 bytes from bad.img"},
      },
      io::FILEFORMAT_NTX);

  // A coded stream cut short is the decoder's to report.
  const std::string message = readError(cut(coded, coded.size() - 1), io::FILEFORMAT_NTX);
  // Only the prefix is pinned down: rfind at position 0 returns 0 exactly when the message starts
  // with it.
  EXPECT_EQ(message.rfind("Huffman data truncated", 0), 0u) << message;
}

}  // namespace
