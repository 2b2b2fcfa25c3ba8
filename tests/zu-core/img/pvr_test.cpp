// The PVR reader: pixel types, compressed mip chains handed on as stored, converted
// levels and faces, and bad files.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace imgtest;
using zutest::put32;
using zutest::PvrHeader;
using zutest::writePvr;
using SF = gr::SurfaceFormat;

// Each seed gives its own byte sequence, wrapping at 256, so levels built from different seeds
// differ.
Bytes pattern(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed * 31 + i * 7);
  return b;
}

TEST(PvrReader, MipChainOfCompressedLevelsIsHandedOnAsStored) {
  // 64x32 PVRTC 4 bpp with 6 more levels; every level at least 8x8 pixels of data.
  PvrHeader h;
  h.width = 64;
  h.height = 32;
  h.mipCount = 6;
  h.flags = 0x19;
  h.bits = 4;
  // Width, height and byte count for each level; at 4 bits a pixel, 64 by 32 takes 1024 bytes, and
  // from 8 by 4 down every level is padded to 8 by 8, i.e. 32 bytes.
  const int sizes[7][3] = {{64, 32, 1024}, {32, 16, 256}, {16, 8, 64}, {8, 4, 32},
                           {4, 2, 32},     {2, 1, 32},    {1, 1, 32}};
  Bytes data;
  std::vector<Bytes> levels;
  // Each level gets its own seed, so a level read from the wrong offset fails to match.
  for (int l = 0; l < 7; ++l) {
    levels.push_back(pattern(size_t(sizes[l][2]), unsigned(l)));
    data.insert(data.end(), levels.back().begin(), levels.back().end());
  }
  const Bytes file = writePvr(h, data);

  zutest::NamedByteStream in(file, "a.pvr");
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PVR);
  EXPECT_EQ(reader->format().type(), SF::SURFACE_RGB_PVRTC_GL_4BPP);
  // mipCount counts the levels after the first, so 6 gives 7.
  EXPECT_EQ(reader->mipLevels(), 7);
  const SF pvrtc(SF::SURFACE_RGB_PVRTC_GL_4BPP);
  // Each readSurface moves the reader to the next level, so the reported size must step down with
  // the table.
  for (int l = 0; l < 7; ++l) {
    SCOPED_TRACE(l);
    ASSERT_EQ(reader->surfaceWidth(), sizes[l][0]);
    ASSERT_EQ(reader->surfaceHeight(), sizes[l][1]);
    Bytes out(size_t(pvrtc.getMemoryUsage(sizes[l][0], sizes[l][1])));
    // getMemoryUsage must agree with the table, including the 32-byte floor.
    ASSERT_EQ(out.size(), size_t(sizes[l][2]));
    reader->readSurface(out.data(), 0, sizes[l][0], sizes[l][1], pvrtc, nullptr, SF());
    EXPECT_EQ(out, levels[l]);
  }

  // Compressed data cannot become another format, nor fit a smaller buffer.
  h.flags = 0x8018;
  const Bytes twoBit = writePvr(h, Bytes(2048, 0));
  EXPECT_EQ(readError(twoBit, io::FILEFORMAT_PVR), "Cannot read RGBA_PVRTC_GL_2BPP data of bad.img as A8R8G8B8");
  zutest::NamedByteStream in2(twoBit, "a.pvr");
  lang::Ptr<img::ImageReader> small = new img::ImageReader(&in2, io::FILEFORMAT_PVR);
  Bytes out(512);
  try {
    // The first level of 64 by 32 at 2 bits a pixel is 512 bytes, which a 16 by 16 buffer cannot
    // take.
    small->readSurface(out.data(), 0, 16, 16, SF::SURFACE_RGBA_PVRTC_GL_2BPP, nullptr, SF());
    ADD_FAILURE() << "no error";
  } catch (const io::IOException& e) {
    EXPECT_EQ(message(e), "Cannot read the 512-byte surface of a.pvr into a 16x16 buffer");
  }
}

TEST(PvrReader, PixelTypesSelectTheirFormats) {
  struct Case {
    unsigned flags;
    SF::SurfaceFormatType format;
  };
  const Case cases[] = {
      {0x10, SF::SURFACE_R4G4B4A4},           {0x11, SF::SURFACE_R5G5B5A1},
      {0x12, SF::SURFACE_A8B8G8R8},           {0x13, SF::SURFACE_R5G6B5},
      {0x15, SF::SURFACE_B8G8R8},             {0x16, SF::SURFACE_L8},
      {0x17, SF::SURFACE_A8L8},               {0x18, SF::SURFACE_RGB_PVRTC_GL_2BPP},
      {0x8018, SF::SURFACE_RGBA_PVRTC_GL_2BPP}, {0x19, SF::SURFACE_RGB_PVRTC_GL_4BPP},
      {0x8019, SF::SURFACE_RGBA_PVRTC_GL_4BPP}, {0x1A, SF::SURFACE_A8R8G8B8},
      {0x36, SF::SURFACE_ETC1_RGB_4BPP},      {0x1012, SF::SURFACE_A8B8G8R8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    PvrHeader h;
    h.width = 4;
    h.height = 4;
    h.flags = c.flags;
    // The data is exactly one 4 by 4 surface of the expected format.
    const Bytes file = writePvr(h, Bytes(size_t(SF(c.format).getMemoryUsage(4, 4)), 0));
    zutest::NamedByteStream in(file, "a.pvr");
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PVR);
    // 0x1012 gives the same format as 0x12, so the 0x1000 bit leaves the pixel type alone.
    EXPECT_EQ(reader->format().type(), c.format);
  }
}

TEST(PvrReader, UncompressedLevelsAndFacesAreConverted) {
  // A8B8G8R8, 2x2 and 1x1: bytes red, green, blue, alpha.
  PvrHeader h;
  h.width = 2;
  h.height = 2;
  h.mipCount = 1;
  h.flags = 0x12;
  h.bits = 32;
  // Sixteen bytes for the 2 by 2 level, then four for the 1 by 1 level.
  const Bytes data = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41, 0x12, 0x22, 0x32, 0x42,
                      0x13, 0x23, 0x33, 0x43, 0x50, 0x60, 0x70, 0x80};
  const std::vector<Decoded> levels =
      decodeAll(writePvr(h, data), io::FILEFORMAT_PVR, SF::SURFACE_A8R8G8B8, 2);
  // Bytes red, green, blue, alpha become 0xAARRGGBB, e.g. 10 20 30 40 gives 0x40102030.
  EXPECT_EQ(argb(levels[0]), (std::vector<uint32_t>{0x40102030, 0x41112131, 0x42122232, 0x43132333}));
  EXPECT_EQ(levels[1].width, 1);
  EXPECT_EQ(argb(levels[1]), std::vector<uint32_t>{0x80506070});

  // Six faces of one 2x1 L8 level each, face after face.
  PvrHeader cube;
  cube.width = 2;
  cube.height = 1;
  cube.flags = 0x1016;
  cube.faces = 6;
  const Bytes faces = pattern(12, 9);
  const std::vector<Decoded> out = decodeAll(writePvr(cube, faces), io::FILEFORMAT_PVR, SF::SURFACE_L8, 6);
  // Face f is the pattern bytes 2f and 2f + 1.
  for (int f = 0; f < 6; ++f) EXPECT_EQ(out[f].pixels, Bytes(faces.begin() + 2 * f, faces.begin() + 2 * f + 2));
}

TEST(PvrReader, BadHeadersAndTruncatedFilesGiveTheirMessages) {
  PvrHeader h;
  h.width = 16;
  h.height = 16;
  h.mipCount = 1;
  h.flags = 0x16;
  // One extra level: 256 bytes for 16 by 16 L8, then 64 for 8 by 8, 320 in all.
  const Bytes good = writePvr(h, Bytes(256 + 64, 1));

  auto with = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
  const std::string h0 = "PVR bad.img header corrupted, ";
  // Offsets 0, 4, 8, 12, 16 and 48 hold the header size, height, width, extra level count, flags
  // and face count; the level count is widened before adding 1, so 0xFFFFFFFF reports 4294967296
  // levels, and a 0x7FFFFFFF square level asks for its full 64-bit byte count.
  expectErrors(
      {
          {"header size 44", with(good, [](Bytes& b) { put32(b, 0, 44); }), h0 + "header size 44 (expected 52)"},
          {"header size 2^32-1", with(good, [](Bytes& b) { put32(b, 0, 0xFFFFFFFF); }),
           h0 + "header size 4294967295 (expected 52)"},
          {"RGB 555", with(good, [](Bytes& b) { put32(b, 16, 0x14); }),
           "Unsupported surface format 20 while reading PVR texture: bad.img"},
          {"width 0", with(good, [](Bytes& b) { put32(b, 8, 0); }), h0 + "invalid size 0x16"},
          {"height 2^31", with(good, [](Bytes& b) { put32(b, 4, 0x80000000u); }), h0 + "invalid size 16x2147483648"},
          {"no faces", with(good, [](Bytes& b) { put32(b, 48, 0); }),
           h0 + "invalid surface count (0 faces of 2 mip levels)"},
          {"2^32 levels", with(good, [](Bytes& b) { put32(b, 12, 0xFFFFFFFF); }),
           h0 + "invalid surface count (1 faces of 4294967296 mip levels)"},
          {"2^31 faces", with(good, [](Bytes& b) { put32(b, 48, 0x80000000u); }),
           h0 + "invalid surface count (2147483648 faces of 2 mip levels)"},
          {"2^32 - 1 faces of 2^32 levels",
           with(good, [](Bytes& b) { put32(b, 12, 0xFFFFFFFF), put32(b, 48, 0xFFFFFFFF); }),
           h0 + "invalid surface count (4294967295 faces of 4294967296 mip levels)"},
          {"more levels than bytes", with(good, [](Bytes& b) { put32(b, 12, 999); }),
           "PVR bad.img is truncated: 1000 surfaces in 320 bytes"},
          {"huge level", with(good, [](Bytes& b) { put32(b, 4, 0x7FFFFFFF), put32(b, 8, 0x7FFFFFFF); }),
           "Failed to read 4611686014132420609 bytes from bad.img"},
          {"inside the header size", cut(good, 2), "Failed to read 4 bytes from bad.img"},
          {"inside the header", cut(good, 20), "Failed to read 48 bytes from bad.img"},
          {"inside level 0", cut(good, 52 + 100), "Failed to read 256 bytes from bad.img"},
          {"inside level 1", cut(good, 52 + 256 + 10), "Failed to read 64 bytes from bad.img"},
      },
      io::FILEFORMAT_PVR);
}

}  // namespace
