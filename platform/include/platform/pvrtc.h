#ifndef PLATFORM_PVRTC_H
#define PLATFORM_PVRTC_H

// PVRTC textures without the GL extension.
//
// The phone's GL takes PVRTC (2 and 4 bits per pixel) through glCompressedTexImage2D.
// Where the GL lacks GL_IMG_texture_compression_pvrtc, the platform layer puts a stand-in
// for glCompressedTexImage2D into platform::gl that decodes the PVRTC formats with
// decodePvrtc and uploads the pixels as GL_RGBA / GL_UNSIGNED_BYTE; every other format
// passes through to the driver. The renderer therefore uploads PVRTC the same way on
// every GL. A level the stand-in cannot decode (bad size, too few bytes, no data) goes
// to the driver unchanged, which rejects the unknown format with a GL error.

#include <cstddef>
#include <cstdint>

namespace platform {

/// Bytes of one PVRTC level of width x height pixels: whole blocks of 8 bytes, each 4x4
/// pixels at 4 bits per pixel or 8x4 pixels at 2 bits, and at least 2 x 2 blocks. 0 when
/// a side is not above 0.
std::size_t pvrtcSize(int width, int height, bool twoBitsPerPixel);

/// Decodes one PVRTC level into rgba: width x height pixels of 4 bytes (red, green,
/// blue, alpha), rows from the top, no padding. With alpha false the alpha bytes are
/// 255 (the RGB formats). The blocks follow each other in the order of their interleaved
/// block coordinates (y in the lowest bit), as the format stores them.
///
/// Returns false and writes nothing when a side is not above 0, when the number of
/// blocks across or down is not a power of two, or when size is below
/// pvrtcSize(width, height, twoBitsPerPixel). Reads no byte beyond that size.
bool decodePvrtc(const void* data, std::size_t size, int width, int height, bool twoBitsPerPixel, bool alpha,
                 std::uint8_t* rgba);

}  // namespace platform

#endif
