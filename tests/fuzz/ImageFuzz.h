// The body shared by the image reader's fuzz targets: one file per input, read as the
// texture loader reads it, surface after surface, into a format that the input's last
// byte picks (so that the direct paths and the conversions are all reached). A bad
// file must end in io::IOException; anything else escaping, or any memory fault, is a
// finding.
#ifndef TESTS_FUZZ_IMAGEFUZZ_H
#define TESTS_FUZZ_IMAGEFUZZ_H

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <vector>

namespace imgfuzz {

// Surfaces of more pixels are not read: the header has been checked by then, and
// allocating and converting them only slows the fuzzer down.
const int64_t MAX_PIXELS = int64_t(1) << 20;

inline void readImage(const std::uint8_t* data, std::size_t size, io::FileFormat fmt) {
  if (size == 0 || size > (1u << 22)) return;
  typedef gr::SurfaceFormat SF;
  io::ByteArrayInputStream in(data, int(size));
  lang::Ptr<img::ImageReader> reader;
  try {
    reader = new img::ImageReader(&in, fmt);
  } catch (const io::IOException&) {
    return;
  }

  // A destination palette of 256 A8R8G8B8 entries for palettized requests.
  std::vector<std::uint8_t> palette(1024);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i * 13 + 7);
  const SF choices[] = {SF::SURFACE_A8R8G8B8, reader->format(), SF::SURFACE_A8B8G8R8,
                        SF::SURFACE_R5G6B5,   SF::SURFACE_P8,   SF::SURFACE_L8};
  const SF as = choices[data[size - 1] % (sizeof(choices) / sizeof(choices[0]))];
  const bool palettized = as.type() == SF::SURFACE_P8 || as.type() == SF::SURFACE_P4;

  // At most the stored surfaces (one face of a cube map is as good as six).
  for (int level = 0; level < reader->mipLevels(); ++level) {
    const int w = reader->surfaceWidth(), h = reader->surfaceHeight();
    const int64_t pitch = (int64_t(w) * as.bitsPerPixel() + 7) / 8;
    int64_t bytes = pitch * h;
    if (as.getMemoryUsage(w, h) > bytes) bytes = as.getMemoryUsage(w, h);
    if (int64_t(w) * h > MAX_PIXELS) return;
    std::vector<std::uint8_t> out(std::size_t(bytes > 0 ? bytes : 1));
    try {
      reader->readSurface(out.data(), int(pitch), w, h, as, palettized ? palette.data() : nullptr,
                          palettized ? SF(SF::SURFACE_A8R8G8B8) : SF());
    } catch (const io::IOException&) {
      return;
    }
  }
}

}  // namespace imgfuzz

#endif
