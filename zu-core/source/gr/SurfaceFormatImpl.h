#ifndef GR_SURFACEFORMATIMPL_H
#define GR_SURFACEFORMATIMPL_H

// Pieces of the pixel conversion shared by SurfaceFormat.cpp and the DXT decoder in
// SurfaceFormat_dxt.cpp. Private to the gr sources.

#include <gr/SurfaceFormat.h>

namespace gr {
namespace surface {

enum { RED, GREEN, BLUE, ALPHA };

// Out-of-range types describe themselves as SURFACE_UNKNOWN, so no table is indexed
// out of bounds.
inline int validType(int t) { return t >= 0 && t < SurfaceFormat::SURFACE_LAST ? t : 0; }

inline bool isPalettized(int t) {
  return t == SurfaceFormat::SURFACE_P4 || t == SurfaceFormat::SURFACE_P8;
}

// DXT1 to ETC1_RGB_4BPP.
inline bool isBlock(int t) {
  return t >= SurfaceFormat::SURFACE_DXT1 && t <= SurfaceFormat::SURFACE_ETC1_RGB_4BPP;
}

// The HDR_INFO row of a float format, else null.
inline const int32_t* hdrInfo(int t) {
  return t >= SurfaceFormat::SURFACE_R16F && t <= SurfaceFormat::SURFACE_A32B32G32R32F
             ? HDR_INFO[t - SurfaceFormat::SURFACE_R16F]
             : nullptr;
}

// How the channels of one pixel are laid out, derived once per run.
struct Layout {
  int pixelBytes;     // bytes per pixel (0 for formats under 8 bits per pixel)
  bool isFloat;       // a float format: channels at pos, chanBytes each
  int chanBytes;      // 2 (half) or 4 (single)
  uint32_t mask[4];   // red, green, blue, alpha masks of an integer pixel
  int shift[4];       // lowest bit of each mask (0 for an empty mask)
  int widen[4];       // 8 - bits of each mask: the left shift that makes it 8 bits
  bool present[4];    // the mask is not empty
  int pos[4];         // float channel positions, -1 where absent

  explicit Layout(SurfaceFormat::SurfaceFormatType type);
};

// The rectangle conversion from a DXT1, DXT3 or DXT5 source into dstFormat.
void copyPixelsFromDXT(const SurfaceFormat& dstFormat, void* dst, int dstPitch,
                       const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                       SurfaceFormat::SurfaceFormatType srcType, const void* src, int srcPitch,
                       int width, int height);

}  // namespace surface
}  // namespace gr

#endif
