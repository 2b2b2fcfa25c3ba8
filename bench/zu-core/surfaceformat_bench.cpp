// Pixel conversion of 1024x1024 surfaces (1M pixels) through the rectangle form, the
// way the image readers call it: bit fields, a palette, and DXT1 decoding.

#include <gr/SurfaceFormat.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using gr::SurfaceFormat;
typedef SurfaceFormat SF;

namespace {

const int SIDE = 1024;
const int PIXELS = SIDE * SIDE;

// A linear congruential sequence. Each byte is bits 16 to 23 of the state, and distinct seeds give
// distinct buffers for each benchmark.
std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = uint8_t(seed >> 16);
  }
  return v;
}

void BM_R5G6B5ToA8R8G8B8(benchmark::State& state) {
  // The source holds two bytes per R5G6B5 pixel, so a row is 2048 bytes, the pitch passed below.
  const std::vector<uint8_t> src = noise(size_t(PIXELS) * 2, 1);
  std::vector<uint8_t> dst(size_t(PIXELS) * 4);
  const SF argb(SF::SURFACE_A8R8G8B8);
  for (auto _ : state) {
    // The empty SF() and nullptr fill the palette slots on the sides that have no palette.
    argb.copyPixels(dst.data(), SIDE * 4, SF(), nullptr, SF::SURFACE_R5G6B5, src.data(), SIDE * 2, SF(), nullptr,
                    SIDE, SIDE);
    benchmark::DoNotOptimize(dst.data());
    // ClobberMemory makes the writes into dst count as observed, so the conversion cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PIXELS);
}
BENCHMARK(BM_R5G6B5ToA8R8G8B8)->Unit(benchmark::kMillisecond);

void BM_P8ToA8B8G8R8(benchmark::State& state) {
  const std::vector<uint8_t> src = noise(size_t(PIXELS), 2);
  // 256 entries of 4 bytes give 1024 bytes, one entry for every possible 8-bit index in src.
  const std::vector<uint8_t> palette = noise(256 * 4, 3);  // A8R8G8B8 entries
  std::vector<uint8_t> dst(size_t(PIXELS) * 4);
  const SF abgr(SF::SURFACE_A8B8G8R8);
  for (auto _ : state) {
    abgr.copyPixels(dst.data(), SIDE * 4, SF(), nullptr, SF::SURFACE_P8, src.data(), SIDE, SF::SURFACE_A8R8G8B8,
                    palette.data(), SIDE, SIDE);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PIXELS);
}
BENCHMARK(BM_P8ToA8B8G8R8)->Unit(benchmark::kMillisecond);

void BM_DXT1ToA8R8G8B8(benchmark::State& state) {
  // DXT1 stores 4x4-pixel blocks of 8 bytes. A row of blocks is 1024 / 4 = 256 blocks, or 2048
  // bytes, and there are 256 such rows: 524288 bytes, half a byte per pixel.
  const int blockRow = SIDE / 4 * 8;
  const std::vector<uint8_t> src = noise(size_t(blockRow) * (SIDE / 4), 4);
  std::vector<uint8_t> dst(size_t(PIXELS) * 4);
  const SF argb(SF::SURFACE_A8R8G8B8);
  for (auto _ : state) {
    argb.copyPixels(dst.data(), SIDE * 4, SF(), nullptr, SF::SURFACE_DXT1, src.data(), blockRow, SF(), nullptr,
                    SIDE, SIDE);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // Items are counted as pixels, so the three conversions compare per pixel even though their
  // source sizes differ.
  state.SetItemsProcessed(state.iterations() * PIXELS);
}
BENCHMARK(BM_DXT1ToA8R8G8B8)->Unit(benchmark::kMillisecond);

}  // namespace
