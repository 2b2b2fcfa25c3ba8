// PVRTC decoding, and the glCompressedTexImage2D stand-in for a GL without the PVRTC
// extension.
//
// A PVRTC texture is two low-resolution colour images, A and B, with one colour of each
// per block, and a full-resolution modulation image that blends between them. Each
// block is 8 bytes, two little-endian 32-bit words:
//
//   word 0: modulation data, 2 bits per pixel (4bpp) or 1 or 2 bits per pixel (2bpp)
//   word 1: bit 0 the modulation mode; bits 1-15 colour A; bits 16-31 colour B
//
// A colour with its top bit set is opaque: A is R5 G5 B4, B is R5 G5 B5. Otherwise it
// is translucent: A is A3 R4 G4 B3, B is A3 R4 G4 B4. All are widened to 5 bits per
// colour channel and 4 bits of alpha before use.
//
// The A and B images are upscaled bilinearly: a block's colour belongs to the block's
// centre, and a pixel takes its colours from the four block centres around it, the
// texture wrapping at its edges. A 4x4 block (4bpp) thus weighs its neighbours in
// sixteenths, an 8x4 block (2bpp) in thirty-seconds.
//
// Modulation, as a weight of B in eighths (A gets the rest):
//   4bpp, mode 0: the 2-bit values 0, 1, 2, 3 give 0, 3, 5 and 8.
//   4bpp, mode 1: 0, 1, 2, 3 give 0, 4, 4 and 8, and 2 also makes the pixel fully
//                 transparent ("punch-through").
//   2bpp, mode 0: one bit per pixel: 0 or 8.
//   2bpp, mode 1: 2-bit values as in 4bpp mode 0, but only for the pixels whose x + y is
//                 even, in row order. The others take the mean of their neighbours:
//                 all four when bit 0 of the data is clear, else the two beside them
//                 (bit 20 clear) or the two above and below (bit 20 set). Those two
//                 bits are then taken by the copies of bits 1 and 21.
//
// Weights are kept exact (in thirty-seconds for the modulation), and each channel is
// rounded once, to 8 bits, at the end.

#include "gl/gl_loader.h"

#include <platform/pvrtc.h>

#include <algorithm>
#include <new>
#include <vector>

namespace platform {

namespace {

struct Colour {
  int r, g, b;  // 0 to 31
  int a;        // 0 to 15
};

int widen4(int v) { return (v << 1) | (v >> 3); }
int widen3(int v) { return (v << 2) | (v >> 1); }

Colour colourA(std::uint32_t word) {
  if (word & 0x8000u) return {int(word >> 10) & 31, int(word >> 5) & 31, widen4(int(word >> 1) & 15), 15};
  return {widen4(int(word >> 8) & 15), widen4(int(word >> 4) & 15), widen3(int(word >> 1) & 7),
          int(word >> 11) & 14};
}

Colour colourB(std::uint32_t word) {
  const std::uint32_t b = word >> 16;
  if (b & 0x8000u) return {int(b >> 10) & 31, int(b >> 5) & 31, int(b) & 31, 15};
  return {widen4(int(b >> 8) & 15), widen4(int(b >> 4) & 15), widen4(int(b) & 15), int(b >> 11) & 14};
}

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The storage index of block (x, y) in a grid of nx x ny blocks (both powers of two):
// the bits of y and x interleaved, y lowest, as far as the smaller side reaches; the
// remaining high bits of the longer side follow above them.
std::size_t blockIndex(unsigned x, unsigned y, unsigned nx, unsigned ny) {
  std::size_t index = 0;
  unsigned shift = 0;
  for (unsigned bit = 1; bit < nx && bit < ny; bit <<= 1, ++shift) {
    if (y & bit) index |= std::size_t(1) << (2 * shift);
    if (x & bit) index |= std::size_t(1) << (2 * shift + 1);
  }
  const std::size_t rest = (nx > ny ? x : y) >> shift;
  return index | rest << (2 * shift);
}

// A modulation cell: the weight of B in thirty-seconds (0 to 32) in the low bits.
const std::uint8_t PUNCH = 0x80;        // 4bpp: the pixel is transparent
const std::uint8_t INTERPOLATE = 0x40;  // 2bpp: weight from the neighbours; low bits say which
const std::uint8_t FROM_ALL = 1, FROM_SIDES = 2, FROM_ABOVE_BELOW = 3;

const int EIGHTHS[4] = {0, 3, 5, 8};
const int PUNCH_EIGHTHS[4] = {0, 4, 4, 8};

}  // namespace

std::size_t pvrtcSize(int width, int height, bool twoBitsPerPixel) {
  if (width <= 0 || height <= 0) return 0;
  const long long blockWidth = twoBitsPerPixel ? 8 : 4;
  const long long nx = std::max((width + blockWidth - 1) / blockWidth, 2LL);
  const long long ny = std::max((height + 3LL) / 4, 2LL);
  return std::size_t(nx * ny * 8);
}

bool decodePvrtc(const void* data, std::size_t size, int width, int height, bool twoBitsPerPixel, bool alpha,
                 std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !data || !rgba) return false;
  const int bw = twoBitsPerPixel ? 8 : 4, bh = 4;
  const int nx = int(std::max((width + bw - 1LL) / bw, 2LL));
  const int ny = int(std::max((height + bh - 1LL) / bh, 2LL));
  if (!powerOfTwo(nx) || !powerOfTwo(ny) || size < pvrtcSize(width, height, twoBitsPerPixel)) return false;

  const std::uint8_t* blocks = static_cast<const std::uint8_t*>(data);
  const std::size_t gridW = std::size_t(nx) * bw, gridH = std::size_t(ny) * bh;
  std::vector<Colour> colA(std::size_t(nx) * ny), colB(std::size_t(nx) * ny);
  std::vector<std::uint8_t> mod(gridW * gridH);

  for (int by = 0; by < ny; ++by) {
    for (int bx = 0; bx < nx; ++bx) {
      const std::uint8_t* block = blocks + 8 * blockIndex(unsigned(bx), unsigned(by), unsigned(nx), unsigned(ny));
      std::uint32_t bits = le32(block);
      const std::uint32_t colours = le32(block + 4);
      const bool mode = colours & 1;
      colA[std::size_t(by) * nx + bx] = colourA(colours);
      colB[std::size_t(by) * nx + bx] = colourB(colours);
      std::uint8_t* cells = &mod[std::size_t(by) * bh * gridW + std::size_t(bx) * bw];

      if (!twoBitsPerPixel) {
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i, bits >>= 2) {
            const int v = int(bits & 3);
            cells[j * gridW + i] = mode ? std::uint8_t(PUNCH_EIGHTHS[v] * 4 | (v == 2 ? PUNCH : 0))
                                        : std::uint8_t(EIGHTHS[v] * 4);
          }
      } else if (!mode) {
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 8; ++i, bits >>= 1) cells[j * gridW + i] = (bits & 1) ? 32 : 0;
      } else {
        std::uint8_t fill = FROM_ALL;
        if (bits & 1) {
          fill = (bits & (1u << 20)) ? FROM_ABOVE_BELOW : FROM_SIDES;
          bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
        }
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 8; ++i) {
            if (((i ^ j) & 1) == 0) {
              cells[j * gridW + i] = std::uint8_t(EIGHTHS[bits & 3] * 4);
              bits >>= 2;
            } else {
              cells[j * gridW + i] = INTERPOLATE | fill;
            }
          }
      }
    }
  }

  if (twoBitsPerPixel) {
    // The neighbours of a pixel to interpolate have the other parity, so they always
    // hold weights of their own (in whichever block they lie).
    for (std::size_t y = 0; y < gridH; ++y)
      for (std::size_t x = 0; x < gridW; ++x) {
        std::uint8_t& cell = mod[y * gridW + x];
        if (!(cell & INTERPOLATE)) continue;
        const int left = mod[y * gridW + (x + gridW - 1) % gridW], right = mod[y * gridW + (x + 1) % gridW];
        const int above = mod[(y + gridH - 1) % gridH * gridW + x], below = mod[(y + 1) % gridH * gridW + x];
        // Weights are multiples of 4, so the means are whole thirty-seconds.
        switch (cell & 3) {
          case FROM_SIDES: cell = std::uint8_t((left + right) / 2); break;
          case FROM_ABOVE_BELOW: cell = std::uint8_t((above + below) / 2); break;
          default: cell = std::uint8_t((left + right + above + below) / 4); break;
        }
      }
  }

  // Colour sums are in units of 1 / (bw * bh) of a 5-bit value; blended with a weight in
  // thirty-seconds they become units of 1 / (bw * bh * 32).
  const int units = bw * bh * 32;
  const long long colourScale = 31LL * units, alphaScale = 15LL * units;
  std::uint8_t* out = rgba;
  for (int y = 0; y < height; ++y) {
    const int py = y - bh / 2;
    const int by0 = py < 0 ? -1 : py / bh;
    const int fy = py - by0 * bh;
    const int row0 = (by0 + ny) % ny, row1 = (by0 + 1) % ny;
    for (int x = 0; x < width; ++x, out += 4) {
      const int px = x - bw / 2;
      const int bx0 = px < 0 ? -1 : px / bw;
      const int fx = px - bx0 * bw;
      const int col0 = (bx0 + nx) % nx, col1 = (bx0 + 1) % nx;
      const std::size_t i00 = std::size_t(row0) * nx + col0, i10 = std::size_t(row0) * nx + col1;
      const std::size_t i01 = std::size_t(row1) * nx + col0, i11 = std::size_t(row1) * nx + col1;
      const int w00 = (bw - fx) * (bh - fy), w10 = fx * (bh - fy), w01 = (bw - fx) * fy, w11 = fx * fy;

      const std::uint8_t cell = mod[std::size_t(y) * gridW + x];
      const int m = cell & 0x3F;
      const int channelsA[4] = {
          w00 * colA[i00].r + w10 * colA[i10].r + w01 * colA[i01].r + w11 * colA[i11].r,
          w00 * colA[i00].g + w10 * colA[i10].g + w01 * colA[i01].g + w11 * colA[i11].g,
          w00 * colA[i00].b + w10 * colA[i10].b + w01 * colA[i01].b + w11 * colA[i11].b,
          w00 * colA[i00].a + w10 * colA[i10].a + w01 * colA[i01].a + w11 * colA[i11].a};
      const int channelsB[4] = {
          w00 * colB[i00].r + w10 * colB[i10].r + w01 * colB[i01].r + w11 * colB[i11].r,
          w00 * colB[i00].g + w10 * colB[i10].g + w01 * colB[i01].g + w11 * colB[i11].g,
          w00 * colB[i00].b + w10 * colB[i10].b + w01 * colB[i01].b + w11 * colB[i11].b,
          w00 * colB[i00].a + w10 * colB[i10].a + w01 * colB[i01].a + w11 * colB[i11].a};
      for (int c = 0; c < 3; ++c) {
        const long long v = (long long)channelsA[c] * (32 - m) + (long long)channelsB[c] * m;
        out[c] = std::uint8_t((v * 255 + colourScale / 2) / colourScale);
      }
      const long long va = (long long)channelsA[3] * (32 - m) + (long long)channelsB[3] * m;
      out[3] = !alpha ? 255 : (cell & PUNCH) ? 0 : std::uint8_t((va * 255 + alphaScale / 2) / alphaScale);
    }
  }
  return true;
}

void GL_APIENTRY compressedTexImage2DDecodingPvrtc(GLenum target, GLint level, GLenum internalformat,
                                                   GLsizei width, GLsizei height, GLint border, GLsizei imageSize,
                                                   const void* data) {
  bool twoBits = false, alpha = false;
  switch (internalformat) {
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG: break;
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG: alpha = true; break;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG: twoBits = true; break;
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG: twoBits = alpha = true; break;
    default:
      ::glCompressedTexImage2D(target, level, internalformat, width, height, border, imageSize, data);
      return;
  }
  GLint largest = 0;
  ::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (border == 0 && imageSize >= 0 && width > 0 && height > 0 && width <= largest && height <= largest) {
    std::vector<std::uint8_t> rgba;
    try {
      rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    } catch (const std::bad_alloc&) {
      rgba.clear();
    }
    if (!rgba.empty() &&
        decodePvrtc(data, std::size_t(imageSize), width, height, twoBits, alpha, rgba.data())) {
      // Rows of 4-byte pixels need no padding at any alignment up to 4.
      GLint alignment = 4;
      ::glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
      if (alignment > 4) ::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      ::glTexImage2D(target, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      if (alignment > 4) ::glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
      return;
    }
  }
  // What cannot be decoded meets the driver's own refusal of the format.
  ::glCompressedTexImage2D(target, level, internalformat, width, height, border, imageSize, data);
}

}  // namespace platform
