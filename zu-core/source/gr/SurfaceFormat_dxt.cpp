// Decoding of DXT1, DXT3 and DXT5 surfaces. Each block covers 4x4 pixels; a DXT1
// block is one 8-byte colour block, a DXT3 or DXT5 block 8 bytes of alpha followed by
// a colour block.

#include <gr/SurfaceFormat.h>

#include "SurfaceFormatImpl.h"

#include <cstddef>

namespace gr {

void getBlockColorsA8R8G8B8(const DXTColBlock* block, uint32_t colors[4]) {
  const uint32_t c0 = uint32_t(block->col0[0]) | uint32_t(block->col0[1]) << 8;
  const uint32_t c1 = uint32_t(block->col1[0]) | uint32_t(block->col1[1]) << 8;
  uint32_t ch[2][3];
  for (int i = 0; i < 2; ++i) {
    const uint32_t c = i ? c1 : c0;
    ch[i][0] = (c >> 11) * 255 / 31;
    ch[i][1] = ((c >> 5) & 63) * 255 / 63;
    ch[i][2] = (c & 31) * 255 / 31;
  }
  auto argb = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
  };
  colors[0] = argb(255, ch[0][0], ch[0][1], ch[0][2]);
  colors[1] = argb(255, ch[1][0], ch[1][1], ch[1][2]);
  if (c0 > c1) {
    uint32_t c2[3], c3[3];
    for (int k = 0; k < 3; ++k) {
      c2[k] = (2 * ch[0][k] + ch[1][k] + 1) / 3;
      c3[k] = (ch[0][k] + 2 * ch[1][k] + 1) / 3;
    }
    colors[2] = argb(255, c2[0], c2[1], c2[2]);
    colors[3] = argb(255, c3[0], c3[1], c3[2]);
  } else {
    colors[2] = argb(255, (ch[0][0] + ch[1][0]) / 2, (ch[0][1] + ch[1][1]) / 2,
                     (ch[0][2] + ch[1][2]) / 2);
    colors[3] = 0;
  }
}

namespace surface {

namespace {

// The four A8R8G8B8 pixels of row r (0 to 3) of one block.
void decodeBlockRow(SurfaceFormat::SurfaceFormatType type, const uint8_t* block, int r,
                    uint32_t out[4]) {
  uint32_t colors[4];
  if (type == SurfaceFormat::SURFACE_DXT1) {
    getBlockColorsA8R8G8B8(reinterpret_cast<const DXTColBlock*>(block), colors);
    const int indices = block[4 + r];
    for (int x = 0; x < 4; ++x) out[x] = colors[(indices >> 2 * x) & 3];
    return;
  }

  const uint8_t* colorBlock = block + 8;
  getBlockColorsA8R8G8B8(reinterpret_cast<const DXTColBlock*>(colorBlock), colors);
  const int indices = colorBlock[4 + r];
  uint32_t alpha[4];
  if (type == SurfaceFormat::SURFACE_DXT3) {
    const uint32_t word = uint32_t(block[2 * r]) | uint32_t(block[2 * r + 1]) << 8;
    for (int x = 0; x < 4; ++x) alpha[x] = ((word >> 4 * x) & 15) * 0x11;
  } else {
    // Eight levels interpolated between alpha 0 and alpha 1, or six with 0 and 255
    // as the last two when alpha 0 is not the greater.
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t level[8] = {a0, a1};
    if (a0 > a1) {
      for (uint32_t k = 2; k < 8; ++k) level[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    } else {
      for (uint32_t k = 2; k < 6; ++k) level[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
      level[6] = 0;
      level[7] = 255;
    }
    // Rows 0 and 1 take their 3-bit indices from bytes 2 to 4, rows 2 and 3 from bytes
    // 5 to 7, least significant first.
    const uint8_t* bits = block + (r < 2 ? 2 : 5);
    const uint32_t word = uint32_t(bits[0]) | uint32_t(bits[1]) << 8 | uint32_t(bits[2]) << 16;
    const int first = 12 * (r & 1);
    for (int x = 0; x < 4; ++x) alpha[x] = level[(word >> (first + 3 * x)) & 7];
  }
  for (int x = 0; x < 4; ++x) out[x] = alpha[x] << 24 | (colors[(indices >> 2 * x) & 3] & 0xFFFFFF);
}

}  // namespace

void copyPixelsFromDXT(const SurfaceFormat& dstFormat, void* dst, int dstPitch,
                       const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                       SurfaceFormat::SurfaceFormatType srcType, const void* src, int srcPitch,
                       int width, int height) {
  const int blockBytes = srcType == SurfaceFormat::SURFACE_DXT1 ? 8 : 16;
  const SurfaceFormat argb(SurfaceFormat::SURFACE_A8R8G8B8);
  const SurfaceFormat none;
  const int dstBits = dstFormat.bitsPerPixel();
  // Rows are decoded into A8R8G8B8 a chunk at a time and each chunk goes through the
  // run conversion, so every destination format (4-bit ones included) is written as
  // a run would write it. The chunk is a multiple of 4 pixels, so blocks never
  // straddle two chunks, and of 2, so a chunk starts on a byte of a 4-bit destination.
  enum { CHUNK = 256 };
  uint32_t row[CHUNK];
  for (int y = 0; y < height; ++y) {
    const uint8_t* blocks = static_cast<const uint8_t*>(src) + ptrdiff_t(srcPitch) * (y / 4);
    uint8_t* out = static_cast<uint8_t*>(dst) + ptrdiff_t(dstPitch) * y;
    for (int x0 = 0; x0 < width; x0 += CHUNK) {
      const int n = width - x0 < CHUNK ? width - x0 : CHUNK;
      for (int i = 0; i < n; i += 4) {
        uint32_t four[4];
        decodeBlockRow(srcType, blocks + ptrdiff_t(blockBytes) * ((x0 + i) / 4), y & 3, four);
        for (int k = 0; k < 4 && i + k < n; ++k) row[i + k] = four[k];
      }
      dstFormat.copyPixels(out + int64_t(x0) * dstBits / 8, dstPaletteFormat, dstPalette, argb, row,
                           none, nullptr, n);
    }
  }
}

}  // namespace surface
}  // namespace gr
