#ifndef GR_SURFACEFORMAT_H
#define GR_SURFACEFORMAT_H

#include <cstdint>

namespace gr {

/// The layout of one pixel of a surface: a texture level, an image, a palette entry or
/// a colour. A plain value of one field, copied freely; it owns nothing.
///
/// An integer pixel is a little-endian unit of bitsPerPixel() bits (8, 16, 24 or 32)
/// whose channels are the bits of the masks in FORMATDESC: R8G8B8 is stored as the
/// bytes blue, green, red and A8B8G8R8 as red, green, blue, alpha. P4 and P8 hold
/// indices into a palette of 16 or 256 entries. The float formats hold 16-bit (half)
/// or 32-bit channels in the order of HDR_INFO. The block formats (DXT1 to
/// ETC1_RGB_4BPP) are sized and copied; of them only DXT1, DXT3 and DXT5 can be
/// decoded, and nothing is ever encoded into a block format.
class SurfaceFormat {
 public:
  /// The pixel-format types; each value is its row in FORMATDESC and FORMAT_NAMES.
  enum SurfaceFormatType : int32_t {
    SURFACE_UNKNOWN = 0,
    SURFACE_R8G8B8,
    SURFACE_B8G8R8,
    SURFACE_A8R8G8B8,
    SURFACE_X8R8G8B8,
    SURFACE_X8B8G8R8,
    SURFACE_A8B8G8R8,
    SURFACE_R5G6B5,
    SURFACE_R5G5B5,
    SURFACE_R6G6B6,
    SURFACE_P4,
    SURFACE_P8,
    SURFACE_L8,
    SURFACE_A8L8,
    SURFACE_A1R5G5B5,
    SURFACE_X4R4G4B4,
    SURFACE_A4R4G4B4,
    SURFACE_A4B4G4R4,
    SURFACE_R4G4B4A4,
    SURFACE_A1B5G5R5,
    SURFACE_R5G5B5A1,
    SURFACE_R3G3B2,
    SURFACE_R3G2B3,
    SURFACE_A8,
    SURFACE_A8R3G3B2,
    SURFACE_A8R3G2B3,
    SURFACE_DXT1,
    SURFACE_DXT3,
    SURFACE_DXT5,
    SURFACE_RGB_PVRTC_GL_2BPP,
    SURFACE_RGBA_PVRTC_GL_2BPP,
    SURFACE_RGB_PVRTC_GL_4BPP,
    SURFACE_RGBA_PVRTC_GL_4BPP,
    SURFACE_ETC1_RGB_4BPP,
    SURFACE_R16F,
    SURFACE_G16R16F,
    SURFACE_A16B16G16R16F,
    SURFACE_R32F,
    SURFACE_G32R32F,
    SURFACE_A32B32G32R32F,
    SURFACE_D32,
    SURFACE_D24,
    SURFACE_D16,
    SURFACE_D24S8,
    /// The number of types; not a type. Values from here on are not valid formats.
    SURFACE_LAST
  };

  /// SURFACE_UNKNOWN.
  SurfaceFormat() : m_type(SURFACE_UNKNOWN) {}
  /// The given type. A value outside 0 to SURFACE_LAST - 1 is a broken contract; such
  /// a format describes itself as SURFACE_UNKNOWN.
  SurfaceFormat(SurfaceFormatType type) : m_type(type) {}

  SurfaceFormatType type() const { return m_type; }
  /// Bits per pixel from FORMATDESC; 0 for UNKNOWN, DXT1, DXT3 and DXT5.
  int bitsPerPixel() const;
  /// True when the alpha mask is not zero, and for DXT1, DXT3, DXT5 and the two RGBA
  /// PVRTC formats.
  bool hasAlpha() const;
  /// The type's name in FORMAT_NAMES ("A8R8G8B8"); a static text.
  const char* toString() const;

  /// Bytes of a width x height surface of this format. Block formats round up to whole
  /// blocks (DXT 4x4 pixels; PVRTC at least 16x8 or 8x8 pixels, ETC1 at least 4x4),
  /// other formats take width x height x bitsPerPixel / 8 rounded down. Computed in 64
  /// bits, so the result of any int width and height is exact. width and height must
  /// not be negative.
  int64_t getMemoryUsage(int width, int height) const;

  /// Converts a run of pixels of srcFormat at src into this format at dst.
  ///
  /// A palette is used only when its pixel format is P4 or P8 (the source palette for
  /// srcFormat, the destination palette for this format); it then holds 16 or 256
  /// entries stored in its palette format. A palettized destination receives the
  /// index of the nearest palette entry (the lowest index on a tie).
  ///
  /// Equal types are copied byte for byte: (pixels x bitsPerPixel + 7) / 8 bytes, so
  /// an odd run of 4-bit pixels copies the byte that holds its last pixel whole. Runs
  /// of 4-bit pixels always start at the high nibble of a byte, in the source and in
  /// the destination; a 4-bit destination keeps the nibble after an odd run's last
  /// pixel. Different types of which one is a block format write nothing. Channels
  /// the source lacks come out at their full value (alpha opaque, unused bits set),
  /// except that a float source lacking red, green or blue gives 0 there.
  ///
  /// The buffers must hold the run; they must not overlap unless the types are equal
  /// and dst == src. Throws lang::Exception, before anything is written, when a
  /// palettized format that the conversion reads or writes comes without its palette.
  void copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                  const SurfaceFormat& srcFormat, const void* src,
                  const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                  int pixels) const;

  /// Converts a width x height rectangle of srcFormat at src into this format at dst,
  /// row by row, as the run conversion does; pitches are the byte distances between
  /// rows and may be negative.
  ///
  /// A DXT1, DXT3 or DXT5 source is decoded: src is the surface's first block and
  /// srcPitch the bytes of one row of blocks; each decoded pixel goes through the run
  /// conversion as A8R8G8B8, so a DXT source into its own type writes nothing. A PVRTC
  /// or ETC1 source writes nothing. Throws as the run conversion does.
  void copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
                  const void* dstPalette, const SurfaceFormat& srcFormat, const void* src,
                  int srcPitch, const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                  int width, int height) const;

 private:
  SurfaceFormatType m_type;
};

/// The descriptor of each type, indexed by the type: type, bits per pixel, red mask,
/// green mask, blue mask, alpha mask.
extern const uint32_t FORMATDESC[SurfaceFormat::SURFACE_LAST][6];

/// The name of each type, indexed by the type.
extern const char* const FORMAT_NAMES[SurfaceFormat::SURFACE_LAST];

/// The float formats R16F to A32B32G32R32F, in type order: type, bits per channel (16
/// half, 32 single), then the position of red, green, blue and alpha in the pixel's
/// array of channels (-1 where the format lacks the channel).
extern const int32_t HDR_INFO[6][6];

/// The 8-byte DXT colour block: colours 0 and 1 as little-endian R5G6B5 (red in bits
/// 11 to 15, green in 5 to 10, blue in 0 to 4), then one byte of 2-bit colour indices
/// per pixel row, column x at bits 2x and 2x + 1. Bytes only, so a block may lie at
/// any address.
struct DXTColBlock {
  uint8_t col0[2];
  uint8_t col1[2];
  uint8_t row[4];
};

/// Writes the four colours of a DXT colour block as A8R8G8B8 (0xAARRGGBB) values. When
/// colour 0 is not greater than colour 1, colour 3 is transparent black.
void getBlockColorsA8R8G8B8(const DXTColBlock* block, uint32_t colors[4]);

}  // namespace gr

#endif
