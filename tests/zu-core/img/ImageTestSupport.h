// Helpers for the image reader tests: decoding a file held in memory into a buffer of
// a chosen format, and the message of the error that a file gives.
#ifndef TESTS_IMG_IMAGETESTSUPPORT_H
#define TESTS_IMG_IMAGETESTSUPPORT_H

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/IOException.h>
#include <lang/Ptr.h>

#include "support/ImageWriters.h"
#include "support/Messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imgtest {

using zutest::Bytes;

using zutest::message;
using zutest::text;

/// One decoded surface.
struct Decoded {
  int width = 0;
  int height = 0;
  Bytes pixels;  // rows of getMemoryUsage(width, 1) bytes
};

/// Reads every surface of the file as the texture loader does: a zeroed buffer of the
/// format's memory usage, one row of it as the pitch.
inline std::vector<Decoded> decodeAll(const Bytes& file, io::FileFormat fmt, gr::SurfaceFormat as,
                                      int surfaces = 1, const void* palette = nullptr,
                                      gr::SurfaceFormat paletteFormat = gr::SurfaceFormat()) {
  zutest::NamedByteStream in(file, "test.img");
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, fmt);
  std::vector<Decoded> out;
  for (int i = 0; i < surfaces; ++i) {
    Decoded d;
    d.width = reader->surfaceWidth();
    d.height = reader->surfaceHeight();
    d.pixels.assign(size_t(as.getMemoryUsage(d.width, d.height)), 0);
    reader->readSurface(d.pixels.data(), int(as.getMemoryUsage(d.width, 1)), d.width, d.height, as,
                        palette, paletteFormat);
    out.push_back(d);
  }
  return out;
}

inline Decoded decode(const Bytes& file, io::FileFormat fmt, gr::SurfaceFormat as) {
  return decodeAll(file, fmt, as).front();
}

/// The expanded message of the io::IOException that reading the header and the first
/// surface (in A8R8G8B8) throws; "no error" when nothing is thrown.
inline std::string readError(const Bytes& file, io::FileFormat fmt, const char* name = "bad.img") {
  try {
    zutest::NamedByteStream in(file, name);
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, fmt);
    const gr::SurfaceFormat as(gr::SurfaceFormat::SURFACE_A8R8G8B8);
    Bytes pixels(size_t(as.getMemoryUsage(reader->surfaceWidth(), reader->surfaceHeight())));
    reader->readSurface(pixels.data(), int(as.getMemoryUsage(reader->surfaceWidth(), 1)),
                        reader->surfaceWidth(), reader->surfaceHeight(), as, nullptr,
                        gr::SurfaceFormat());
  } catch (const io::IOException& e) {
    return message(e);
  }
  return "no error";
}

/// The expanded message of the io::IOException that reading the header alone throws,
/// before anyone could size a surface from it; "no error" when nothing is thrown.
inline std::string headerError(const Bytes& file, io::FileFormat fmt, const char* name = "bad.img") {
  try {
    zutest::NamedByteStream in(file, name);
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, fmt);
  } catch (const io::IOException& e) {
    return message(e);
  }
  return "no error";
}

/// Little-endian 32-bit pixels of a decoded A8R8G8B8 surface.
inline std::vector<uint32_t> argb(const Decoded& d) {
  std::vector<uint32_t> v(d.pixels.size() / 4);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = uint32_t(d.pixels[4 * i]) | uint32_t(d.pixels[4 * i + 1]) << 8 |
           uint32_t(d.pixels[4 * i + 2]) << 16 | uint32_t(d.pixels[4 * i + 3]) << 24;
  return v;
}

/// A mutation of a valid file and the message it must give.
struct BadFile {
  const char* what;
  Bytes bytes;
  std::string message;
};

inline void expectErrors(const std::vector<BadFile>& cases, io::FileFormat fmt) {
  for (const BadFile& c : cases) EXPECT_EQ(readError(c.bytes, fmt), c.message) << c.what;
}

}  // namespace imgtest

#endif
