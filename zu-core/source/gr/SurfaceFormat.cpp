// The pixel-format tables, surface sizes and the conversion of pixel runs between
// formats. The DXT block decoder lives in SurfaceFormat_dxt.cpp.

#include <gr/SurfaceFormat.h>

#include "Half.h"
#include "SurfaceFormatImpl.h"

#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/String.h>

#include <cassert>
#include <cstring>

namespace gr {

const uint32_t FORMATDESC[SurfaceFormat::SURFACE_LAST][6] = {
    {0, 0, 0, 0, 0, 0},
    {1, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {2, 24, 0xFF, 0xFF00, 0xFF0000, 0},
    {3, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {4, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {5, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {6, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {7, 16, 0xF800, 0x7E0, 0x1F, 0},
    {8, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {9, 32, 0x3F000, 0xFC0, 0x3F, 0},
    {10, 4, 0, 0, 0, 0},
    {11, 8, 0, 0, 0, 0},
    {12, 8, 0xFF, 0xFF, 0xFF, 0},
    {13, 16, 0xFF, 0xFF, 0xFF, 0xFF00},
    {14, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {15, 16, 0xF00, 0xF0, 0xF, 0},
    {16, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {17, 16, 0xF, 0xF0, 0xF00, 0xF000},
    {18, 16, 0xF000, 0xF00, 0xF0, 0xF},
    {19, 16, 0x1F, 0x3E0, 0x7C00, 0x8000},
    {20, 16, 0xF800, 0x7C0, 0x3E, 0x1},
    {21, 8, 0xE0, 0x1C, 0x3, 0},
    {22, 8, 0xE0, 0x18, 0x7, 0},
    {23, 8, 0, 0, 0, 0xFF},
    {24, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {25, 16, 0xE0, 0x18, 0x7, 0xFF00},
    {26, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 0, 0},
    {28, 0, 0, 0, 0, 0},
    {29, 2, 0, 0, 0, 0},
    {30, 2, 0, 0, 0, 0},
    {31, 4, 0, 0, 0, 0},
    {32, 4, 0, 0, 0, 0},
    {33, 4, 0, 0, 0, 0},
    {34, 16, 0, 0, 0, 0},
    {35, 32, 0, 0, 0, 0},
    {36, 64, 0, 0, 0, 0},
    {37, 32, 0, 0, 0, 0},
    {38, 64, 0, 0, 0, 0},
    {39, 128, 0, 0, 0, 0},
    {40, 32, 0, 0, 0, 0},
    {41, 24, 0, 0, 0, 0},
    {42, 16, 0, 0, 0, 0},
    {43, 32, 0, 0, 0, 0},
};

const char* const FORMAT_NAMES[SurfaceFormat::SURFACE_LAST] = {
    "UNKNOWN",       "R8G8B8",        "B8G8R8",           "A8R8G8B8",           "X8R8G8B8",
    "X8B8G8R8",      "A8B8G8R8",      "R5G6B5",           "R5G5B5",             "R6G6B6",
    "P4",            "P8",            "L8",               "A8L8",               "A1R5G5B5",
    "X4R4G4B4",      "A4R4G4B4",      "A4B4G4R4",         "R4G4B4A4",           "A1B5G5R5",
    "R5G5B5A1",      "R3G3B2",        "R3G2B3",           "A8",                 "A8R3G3B2",
    "A8R3G2B3",      "DXT1",          "DXT3",             "DXT5",               "RGB_PVRTC_GL_2BPP",
    "RGBA_PVRTC_GL_2BPP", "RGB_PVRTC_GL_4BPP", "RGBA_PVRTC_GL_4BPP", "ETC1_RGB_4BPP", "R16F",
    "G16R16F",       "A16B16G16R16F", "R32F",             "G32R32F",            "A32B32G32R32F",
    "D32",           "D24",           "D16",              "D24S8",
};

const int32_t HDR_INFO[6][6] = {
    {SurfaceFormat::SURFACE_R16F, 16, 0, -1, -1, -1},
    {SurfaceFormat::SURFACE_G16R16F, 16, 0, 1, -1, -1},
    {SurfaceFormat::SURFACE_A16B16G16R16F, 16, 0, 1, 2, 3},
    {SurfaceFormat::SURFACE_R32F, 32, 0, -1, -1, -1},
    {SurfaceFormat::SURFACE_G32R32F, 32, 0, 1, -1, -1},
    {SurfaceFormat::SURFACE_A32B32G32R32F, 32, 0, 1, 2, 3},
};

namespace surface {

// ---------------------------------------------------------------------------------
// Channel layouts
// ---------------------------------------------------------------------------------

Layout::Layout(SurfaceFormat::SurfaceFormatType type) {
  const int t = validType(type);
  pixelBytes = int(FORMATDESC[t][1] / 8);
  const int32_t* hdr = hdrInfo(t);
  isFloat = hdr != nullptr;
  chanBytes = hdr ? hdr[1] / 8 : 0;
  for (int c = 0; c < 4; ++c) {
    const uint32_t m = FORMATDESC[t][2 + c];
    int bits = 0, low = 0;
    if (m != 0) {
      low = __builtin_ctz(m);
      bits = __builtin_popcount(m);
    }
    // Every mask of the table is at most 8 bits wide. An empty mask keeps a shift of
    // 0 instead of 32: (pixel AND 0) is 0 either way, and no shift reaches 32.
    mask[c] = m;
    shift[c] = low;
    widen[c] = 8 - bits;
    present[c] = m != 0;
    pos[c] = hdr ? hdr[2 + c] : -1;
  }
}

namespace {

// The single-precision number nearest 1/255.
const float INV255 = 0x1.010102p-8f;

inline uint32_t readLE(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 4: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 1: return p[0];
    default: return 0;
  }
}

inline void writeLE(uint8_t* p, uint32_t v, int bytes) {
  switch (bytes) {
    case 4: p[3] = uint8_t(v >> 24); [[fallthrough]];
    case 3: p[2] = uint8_t(v >> 16); [[fallthrough]];
    case 2: p[1] = uint8_t(v >> 8); [[fallthrough]];
    case 1: p[0] = uint8_t(v); break;
    default: break;
  }
}

// A float channel to 8 bits: clamped to [0, 1], times 255, truncated. NaN gives 0.
inline uint8_t floatToByte(float v) {
  return v > 0.f ? (v < 1.f ? uint8_t(v * 255.f) : uint8_t(255)) : uint8_t(0);
}

inline float readChannel(const uint8_t* p, int chanBytes) {
  if (chanBytes == 2) return halfToFloat(uint16_t(p[0] | p[1] << 8));
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

inline void writeChannel(uint8_t* p, int chanBytes, float v) {
  if (chanBytes == 2) {
    const uint16_t h = floatToHalf(v);
    p[0] = uint8_t(h);
    p[1] = uint8_t(h >> 8);
  } else {
    std::memcpy(p, &v, sizeof v);
  }
}

// The 8-bit channels of the pixel at p, in layout l; a channel the layout lacks is 0.
inline void decodeBytes(const Layout& l, const uint8_t* p, uint8_t out[4]) {
  if (l.isFloat) {
    for (int c = 0; c < 4; ++c)
      out[c] = l.pos[c] >= 0 ? floatToByte(readChannel(p + l.pos[c] * l.chanBytes, l.chanBytes))
                             : uint8_t(c == ALPHA ? 255 : 0);
    return;
  }
  const uint32_t v = readLE(p, l.pixelBytes);
  for (int c = 0; c < 4; ++c) out[c] = uint8_t(((v & l.mask[c]) >> l.shift[c]) << l.widen[c]);
}

inline void decodeFloats(const Layout& l, const uint8_t* p, float out[4]) {
  if (l.isFloat) {
    for (int c = 0; c < 4; ++c)
      out[c] = l.pos[c] >= 0 ? readChannel(p + l.pos[c] * l.chanBytes, l.chanBytes)
                             : (c == ALPHA ? 1.f : 0.f);
    return;
  }
  // A channel the integer layout lacks counts as full, as it does when packing into
  // an integer format: 255 x INV255 is exactly 1.
  const uint32_t v = readLE(p, l.pixelBytes);
  for (int c = 0; c < 4; ++c) {
    const uint32_t b = l.present[c] ? ((v & l.mask[c]) >> l.shift[c]) << l.widen[c] : 255u;
    out[c] = float(b) * INV255;
  }
}

// ---------------------------------------------------------------------------------
// Reading: pixels of a run, palette indices resolved
// ---------------------------------------------------------------------------------

struct Source {
  const uint8_t* p;       // the next pixel, or the byte holding the next index
  bool lowNibble;         // a 4-bit source's next index is in the low nibble
  int indexBits;          // 0 direct, 4 or 8 for a palettized source
  const uint8_t* pal;     // palette entries, in the layout below
  int entryBytes;
  Layout layout;          // the pixels' own layout, or the palette's

  Source(const SurfaceFormat& fmt, const void* src, const SurfaceFormat& palFmt,
         const void* palette)
      : p(static_cast<const uint8_t*>(src)),
        lowNibble(false),
        indexBits(fmt.type() == SurfaceFormat::SURFACE_P8   ? 8
                  : fmt.type() == SurfaceFormat::SURFACE_P4 ? 4
                                                            : 0),
        pal(static_cast<const uint8_t*>(palette)),
        entryBytes(palFmt.bitsPerPixel() / 8),
        layout(indexBits ? palFmt.type() : fmt.type()) {}

  // The address of the next pixel's value, and a step on.
  const uint8_t* next() {
    switch (indexBits) {
      case 8: return pal + *p++ * entryBytes;
      case 4: {
        const int index = lowNibble ? (*p++ & 15) : (*p >> 4);
        lowNibble = !lowNibble;
        return pal + index * entryBytes;
      }
      default: {
        const uint8_t* q = p;
        p += layout.pixelBytes;
        return q;
      }
    }
  }

  void readBytes(uint8_t (*out)[4], int n) {
    // Case 0 is the 8-bit index lookup; a direct format of 0 bytes per pixel (UNKNOWN)
    // must not reach it, or it would read its indices from a run that holds no bytes.
    if (!layout.isFloat && indexBits != 4 && (indexBits == 8 || layout.pixelBytes > 0)) {
      switch (indexBits ? 0 : layout.pixelBytes) {
        case 0: readIntegers<0>(out, n); return;
        case 1: readIntegers<1>(out, n); return;
        case 2: readIntegers<2>(out, n); return;
        case 3: readIntegers<3>(out, n); return;
        case 4: readIntegers<4>(out, n); return;
        default: break;
      }
    }
    for (int i = 0; i < n; ++i) decodeBytes(layout, next(), out[i]);
  }

  // The common cases in tight loops: integer pixels of BYTES bytes read in place, or
  // (BYTES 0) integer palette entries selected by 8-bit indices. The masks are copied
  // to locals, since the byte stores to out could otherwise alias them.
  template <int BYTES>
  void readIntegers(uint8_t (*out)[4], int n) {
    uint32_t mask[4];
    int shift[4], widen[4];
    for (int c = 0; c < 4; ++c) {
      mask[c] = layout.mask[c];
      shift[c] = layout.shift[c];
      widen[c] = layout.widen[c];
    }
    const uint8_t* q = p;
    const int entryBytes = this->entryBytes;
    const int pixelBytes = layout.pixelBytes;
    for (int i = 0; i < n; ++i) {
      uint32_t v;
      if (BYTES == 0) {
        v = readLE(pal + *q++ * entryBytes, pixelBytes);
      } else {
        v = readLE(q, BYTES);
        q += BYTES;
      }
      for (int c = 0; c < 4; ++c) out[i][c] = uint8_t(((v & mask[c]) >> shift[c]) << widen[c]);
    }
    p = q;
  }
  void readFloats(float (*out)[4], int n) {
    for (int i = 0; i < n; ++i) decodeFloats(layout, next(), out[i]);
  }
};

// ---------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------

struct Dest {
  enum Kind { PACKED, INDEX8, INDEX4, FLOATS };

  uint8_t* p;
  bool lowNibble;            // a 4-bit destination's next index goes to the low nibble
  Kind kind;
  Layout layout;             // the destination pixels' layout (PACKED, FLOATS)
  uint8_t force[4];          // 0xFF for a channel the source lacks: it packs as all ones
  int entries;               // palette entries (INDEX8, INDEX4)
  uint8_t palette[256][4];   // their 8-bit channels, decoded once per run
  int lastIndex;             // the previous search, reused for a repeated colour
  uint8_t last[4];

  Dest(const SurfaceFormat& fmt, void* dst, const SurfaceFormat& palFmt, const void* pal,
       const Layout& src)
      : p(static_cast<uint8_t*>(dst)), lowNibble(false), layout(fmt.type()), entries(0),
        lastIndex(-1) {
    const SurfaceFormat::SurfaceFormatType t = fmt.type();
    if (t == SurfaceFormat::SURFACE_P8 || t == SurfaceFormat::SURFACE_P4) {
      kind = t == SurfaceFormat::SURFACE_P8 ? INDEX8 : INDEX4;
      entries = t == SurfaceFormat::SURFACE_P8 ? 256 : 16;
      const Layout pl(palFmt.type());
      const uint8_t* e = static_cast<const uint8_t*>(pal);
      for (int i = 0; i < entries; ++i, e += palFmt.bitsPerPixel() / 8) decodeBytes(pl, e, palette[i]);
    } else {
      kind = layout.isFloat ? FLOATS : PACKED;
    }
    // Float sources have all four channels.
    for (int c = 0; c < 4; ++c) force[c] = src.isFloat || src.present[c] ? 0 : 0xFF;
  }

  // Nearest palette entry by the summed squared channel differences; the first of
  // equal distances wins and an exact match ends the search.
  int nearest(const uint8_t v[4]) {
    if (lastIndex >= 0 && std::memcmp(v, last, 4) == 0) return lastIndex;
    int best = 0x40000000, index = -1;
    for (int i = 0; i < entries; ++i) {
      int d = 0;
      for (int c = 0; c < 4; ++c) {
        const int diff = int(v[c]) - int(palette[i][c]);
        d += diff * diff;
      }
      if (d < best) {
        best = d;
        index = i;
        if (d == 0) break;
      }
    }
    std::memcpy(last, v, 4);
    lastIndex = index;
    return index;
  }

  void writeBytes(const uint8_t (*in)[4], int n) {
    switch (kind) {
      case INDEX8:
        for (int i = 0; i < n; ++i) *p++ = uint8_t(nearest(in[i]));
        break;
      case INDEX4:
        // The first pixel of a byte goes to its high nibble, the order in which
        // 4-bit sources are read, so an engine-written surface reads back unchanged.
        for (int i = 0; i < n; ++i) {
          const int index = nearest(in[i]);
          if (lowNibble) {
            *p = uint8_t((*p & 0xF0) | index);
            ++p;
          } else {
            *p = uint8_t((*p & 0x0F) | index << 4);
          }
          lowNibble = !lowNibble;
        }
        break;
      default:
        switch (layout.pixelBytes) {
          case 1: pack<1>(in, n); break;
          case 2: pack<2>(in, n); break;
          case 3: pack<3>(in, n); break;
          case 4: pack<4>(in, n); break;
          default: pack<0>(in, n); break;
        }
        break;
    }
  }

  // Packs 8-bit channels into integer pixels of BYTES bytes; locals as in
  // Source::readIntegers.
  template <int BYTES>
  void pack(const uint8_t (*in)[4], int n) {
    uint32_t mask[4], keep[4];
    int narrow[4], shift[4];
    uint8_t full[4];
    for (int c = 0; c < 4; ++c) {
      mask[c] = layout.mask[c];
      keep[c] = ~layout.mask[c];
      narrow[c] = layout.widen[c];  // 8 - destination bits
      shift[c] = layout.shift[c];
      full[c] = force[c];
    }
    uint8_t* q = p;
    for (int i = 0; i < n; ++i) {
      // Red, green, blue, alpha in turn replace their bits, so of overlapping masks
      // (L8) the last channel wins; bits outside every mask stay set.
      uint32_t v = 0xFFFFFFFFu;
      for (int c = 0; c < 4; ++c)
        v = (v & keep[c]) | ((uint32_t(in[i][c] | full[c]) >> narrow[c]) << shift[c] & mask[c]);
      writeLE(q, v, BYTES);
      q += BYTES;
    }
    p = q;
  }

  void writeFloats(const float (*in)[4], int n) {
    const Layout& l = layout;
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 4; ++c)
        if (l.pos[c] >= 0) writeChannel(p + l.pos[c] * l.chanBytes, l.chanBytes, in[i][c]);
      p += l.pixelBytes;
    }
  }
};

[[noreturn]] void throwMissingPalette(const char* which, const SurfaceFormat& dst,
                                      const SurfaceFormat& src) {
  lang::throwError(lang::Exception(
      lang::Format("Cannot convert pixels from {0} to {1}: the {2} palette is missing",
                   lang::String(src.toString()), lang::String(dst.toString()),
                   lang::String(which))));
}

}  // namespace

}  // namespace surface

using namespace surface;

// ---------------------------------------------------------------------------------
// SurfaceFormat
// ---------------------------------------------------------------------------------

int SurfaceFormat::bitsPerPixel() const {
  const int t = validType(m_type);
  if (t == SURFACE_DXT1 || t == SURFACE_DXT3 || t == SURFACE_DXT5) return 0;
  return int(FORMATDESC[t][1]);
}

bool SurfaceFormat::hasAlpha() const {
  const int t = validType(m_type);
  switch (t) {
    case SURFACE_DXT1:
    case SURFACE_DXT3:
    case SURFACE_DXT5:
    case SURFACE_RGBA_PVRTC_GL_2BPP:
    case SURFACE_RGBA_PVRTC_GL_4BPP:
      return true;
    default:
      return FORMATDESC[t][5] != 0;
  }
}

const char* SurfaceFormat::toString() const { return FORMAT_NAMES[validType(m_type)]; }

int64_t SurfaceFormat::getMemoryUsage(int width, int height) const {
  assert(width >= 0 && height >= 0);
  // Even 64 bits can overflow for the widest formats at the largest int sizes (2^62
  // pixels of 16 bytes); such a size saturates, which no allocation can satisfy.
  typedef unsigned __int128 Wide;
  const Wide w = width > 0 ? unsigned(width) : 0u;
  const Wide h = height > 0 ? unsigned(height) : 0u;
  Wide bytes;
  auto atLeast = [](Wide v, Wide m) { return v > m ? v : m; };
  switch (validType(m_type)) {
    case SURFACE_DXT1: bytes = (w + 3) / 4 * ((h + 3) / 4) * 8; break;
    case SURFACE_DXT3:
    case SURFACE_DXT5: bytes = (w + 3) / 4 * ((h + 3) / 4) * 16; break;
    case SURFACE_RGB_PVRTC_GL_2BPP:
    case SURFACE_RGBA_PVRTC_GL_2BPP: bytes = atLeast(w, 16) * atLeast(h, 8) * 2 / 8; break;
    case SURFACE_RGB_PVRTC_GL_4BPP:
    case SURFACE_RGBA_PVRTC_GL_4BPP: bytes = atLeast(w, 8) * atLeast(h, 8) * 4 / 8; break;
    case SURFACE_ETC1_RGB_4BPP: bytes = atLeast(w, 4) * atLeast(h, 4) * 4 / 8; break;
    default: bytes = w * h * unsigned(bitsPerPixel()) / 8; break;
  }
  return bytes > Wide(INT64_MAX) ? INT64_MAX : int64_t(bytes);
}

void SurfaceFormat::copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat,
                               const void* dstPalette, const SurfaceFormat& srcFormat,
                               const void* src, const SurfaceFormat& srcPaletteFormat,
                               const void* srcPalette, int pixels) const {
  if (pixels <= 0) return;
  const SurfaceFormat dstFormat(SurfaceFormatType(validType(m_type)));
  const SurfaceFormat srcType(SurfaceFormatType(validType(srcFormat.type())));
  if (dstFormat.type() == srcType.type()) {
    // Whole bytes: a 4-bit run of odd length carries its last byte along.
    std::memmove(dst, src, size_t((int64_t(pixels) * bitsPerPixel() + 7) / 8));
    return;
  }
  if (isBlock(dstFormat.type()) || isBlock(srcType.type())) return;
  if (isPalettized(srcType.type()) && !srcPalette) throwMissingPalette("source", dstFormat, srcType);
  if (isPalettized(dstFormat.type()) && !dstPalette)
    throwMissingPalette("destination", dstFormat, srcType);

  Source s(srcType, src, srcPaletteFormat, srcPalette);
  Dest d(dstFormat, dst, dstPaletteFormat, dstPalette, s.layout);
  // Through a small buffer of 8-bit or float channels, so that reading and writing
  // are each one tight loop.
  enum { CHUNK = 256 };
  if (d.kind == Dest::FLOATS) {
    float buf[CHUNK][4];
    for (int done = 0; done < pixels; done += CHUNK) {
      const int n = pixels - done < CHUNK ? pixels - done : CHUNK;
      s.readFloats(buf, n);
      d.writeFloats(buf, n);
    }
  } else {
    uint8_t buf[CHUNK][4];
    for (int done = 0; done < pixels; done += CHUNK) {
      const int n = pixels - done < CHUNK ? pixels - done : CHUNK;
      s.readBytes(buf, n);
      d.writeBytes(buf, n);
    }
  }
}

void SurfaceFormat::copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
                               const void* dstPalette, const SurfaceFormat& srcFormat,
                               const void* src, int srcPitch,
                               const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                               int width, int height) const {
  if (width <= 0 || height <= 0) return;
  const int st = validType(srcFormat.type());
  if (st == SURFACE_DXT1 || st == SURFACE_DXT3 || st == SURFACE_DXT5) {
    copyPixelsFromDXT(*this, dst, dstPitch, dstPaletteFormat, dstPalette, SurfaceFormatType(st),
                      src, srcPitch, width, height);
    return;
  }
  if (isBlock(st)) return;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int y = 0; y < height; ++y, d += dstPitch, s += srcPitch)
    copyPixels(d, dstPaletteFormat, dstPalette, srcFormat, s, srcPaletteFormat, srcPalette, width);
}

}  // namespace gr
