// Image reader benchmarks: a 1024x1024 RGBA PNG decoded through img::ImageReader (as
// the texture loader reads it, into A8B8G8R8) against the same file decoded with bare
// libpng into one buffer, and 1024x1024 Huffman-coded NTX files.

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Ptr.h>

#include "support/ImageWriters.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using zutest::Bytes;
const int SIZE = 1024;

// A picture rather than noise or flat colour: gradients, a few shapes and some grain,
// so that the deflate and Huffman coders have real work on both sides.
Bytes pictureRGBA() {
  Bytes rows(size_t(SIZE) * SIZE * 4);
  uint32_t seed = 12345;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int(seed >> 28) - 8;
      const bool disc = (x - 400) * (x - 400) + (y - 500) * (y - 500) < 200 * 200;
      unsigned char* p = &rows[(size_t(y) * SIZE + x) * 4];
      p[0] = uint8_t((disc ? 220 : x / 4) + grain);
      p[1] = uint8_t((disc ? 60 : y / 4) + grain);
      p[2] = uint8_t(((x ^ y) & 64 ? 180 : 40) + grain);
      p[3] = uint8_t(disc ? 255 : 128 + (x + y) / 16);
    }
  }
  return rows;
}

const Bytes& pngFile() {
  static const Bytes file = [] {
    zutest::PngImage im;
    im.width = SIZE;
    im.height = SIZE;
    im.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    im.rows = pictureRGBA();
    return zutest::writePng(im);
  }();
  return file;
}

void BM_Png1024_ImageReader(benchmark::State& state) {
  const Bytes& file = pngFile();
  const gr::SurfaceFormat as(gr::SurfaceFormat::SURFACE_A8B8G8R8);
  std::vector<unsigned char> out(size_t(as.getMemoryUsage(SIZE, SIZE)));
  // Made once, as the bare decoder reads the file where it lies.
  io::ByteArrayInputStream in(file.data(), int(file.size()));
  for (auto _ : state) {
    in.seek(0, io::InputStream::SEEKMODE_BEGIN);
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
    reader->readSurface(out.data(), SIZE * 4, SIZE, SIZE, as, nullptr, gr::SurfaceFormat());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}
BENCHMARK(BM_Png1024_ImageReader)->Unit(benchmark::kMillisecond);

struct MemoryRead {
  const Bytes* file;
  size_t pos;
};

void memoryRead(png_structp png, png_bytep data, size_t length) {
  MemoryRead* m = static_cast<MemoryRead*>(png_get_io_ptr(png));
  if (m->pos + length > m->file->size()) png_error(png, "short read");
  std::memcpy(data, m->file->data() + m->pos, length);
  m->pos += length;
}

// The least a program can do with libpng: read the rows straight into the buffer.
void BM_Png1024_BareLibpng(benchmark::State& state) {
  const Bytes& file = pngFile();
  std::vector<unsigned char> out(size_t(SIZE) * SIZE * 4);
  std::vector<png_bytep> rows(SIZE);
  for (int y = 0; y < SIZE; ++y) rows[y] = out.data() + size_t(y) * SIZE * 4;
  for (auto _ : state) {
    MemoryRead m = {&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
    png_set_read_fn(png, &m, memoryRead);
    png_read_info(png, info);
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}
BENCHMARK(BM_Png1024_BareLibpng)->Unit(benchmark::kMillisecond);

const Bytes& ntxArgbFile() {
  static const Bytes file = [] {
    zutest::NtxImage im;
    im.width = SIZE;
    im.height = SIZE;
    im.pixelFormat = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    im.huffman = true;
    im.rows = pictureRGBA();
    return zutest::writeNtx(im);
  }();
  return file;
}

const Bytes& ntxPaletteFile() {
  static const Bytes file = [] {
    zutest::NtxImage im;
    im.width = SIZE;
    im.height = SIZE;
    im.pixelFormat = gr::SurfaceFormat::SURFACE_A8B8G8R8;
    im.paletteEntries = 256;
    im.huffman = true;
    for (int i = 0; i < 256; ++i) {
      const uint8_t e[4] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 255};
      im.palette.insert(im.palette.end(), e, e + 4);
    }
    const Bytes rgba = pictureRGBA();
    for (size_t p = 0; p < rgba.size(); p += 4) im.rows.push_back(uint8_t(rgba[p] / 2 + rgba[p + 1] / 2));
    return zutest::writeNtx(im);
  }();
  return file;
}

// Header (which decodes the whole Huffman stream) and rows, into the given format.
void readNtx(benchmark::State& state, const Bytes& file, gr::SurfaceFormat as) {
  std::vector<unsigned char> out(size_t(as.getMemoryUsage(SIZE, SIZE)));
  const int pitch = int(as.getMemoryUsage(SIZE, 1));
  io::ByteArrayInputStream in(file.data(), int(file.size()));
  for (auto _ : state) {
    in.seek(0, io::InputStream::SEEKMODE_BEGIN);
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_NTX);
    reader->readSurface(out.data(), pitch, SIZE, SIZE, as, nullptr, gr::SurfaceFormat());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
  state.counters["file_bytes"] = double(file.size());
}

void BM_Ntx1024_HuffmanA8R8G8B8(benchmark::State& state) {
  readNtx(state, ntxArgbFile(), gr::SurfaceFormat::SURFACE_A8R8G8B8);
}
BENCHMARK(BM_Ntx1024_HuffmanA8R8G8B8)->Unit(benchmark::kMillisecond);

// Palette indices looked up into the palette's own format.
void BM_Ntx1024_HuffmanP8ToA8B8G8R8(benchmark::State& state) {
  readNtx(state, ntxPaletteFile(), gr::SurfaceFormat::SURFACE_A8B8G8R8);
}
BENCHMARK(BM_Ntx1024_HuffmanP8ToA8B8G8R8)->Unit(benchmark::kMillisecond);

}  // namespace
