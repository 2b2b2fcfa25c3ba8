// Huffman decoding of 4 MB of 16-bit values, next to zlib's inflate of the same bytes
// compressed by zlib (default level). Throughput counts decoded bytes.
//
// Two data sets, chosen by the argument "set": 0 is a 1024 x 2048 RGB565 picture of
// soft gradients with a little noise (many distinct values, long codes); 1 is
// geometrically distributed values such as prediction residuals (short codes).

#include <lang/Huffman16.h>

#include "support/Huffman16Writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const std::size_t kValues = 2 * 1024 * 1024;  // 4 MB

std::vector<std::uint16_t> imageData() {
  std::vector<std::uint16_t> v(kValues);
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> noise(-1, 1);
  const int w = 1024;
  for (std::size_t i = 0; i < kValues; ++i) {
    const int x = int(i % w), y = int(i / w);
    auto clamp = [](int c, int hi) { return c < 0 ? 0 : c > hi ? hi : c; };
    const int r = clamp(x * 31 / (w - 1) + noise(rng), 31);
    const int g = clamp((x + y) * 63 / (w + 2047) + noise(rng), 63);
    const int b = clamp(y * 31 / 2047 + noise(rng), 31);
    v[i] = std::uint16_t(r << 11 | g << 5 | b);
  }
  return v;
}

std::vector<std::uint16_t> skewedData() {
  std::vector<std::uint16_t> v(kValues);
  std::mt19937 rng(2);
  std::geometric_distribution<int> g(0.15);
  for (auto& x : v) x = std::uint16_t(g(rng));
  return v;
}

const std::vector<std::uint16_t>& data(int which) {
  static const std::vector<std::uint16_t> image = imageData();
  static const std::vector<std::uint16_t> skewed = skewedData();
  return which == 0 ? image : skewed;
}

void HuffmanDecode(benchmark::State& state) {
  const auto& values = data(int(state.range(0)));
  const std::vector<unsigned char> stream = zutest::huffman16Encode(values);
  std::vector<unsigned short> out(values.size());
  lang::Huffman16 h;
  for (auto _ : state) {
    h.decompress(stream.data(), int(stream.size()), out.data(), int(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  if (!std::equal(out.begin(), out.end(), values.begin())) state.SkipWithError("decoded data differ");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(values.size() * 2));
  state.counters["ratio"] = double(stream.size()) / double(values.size() * 2);
}

void ZlibInflate(benchmark::State& state) {
  const auto& values = data(int(state.range(0)));
  const auto* raw = reinterpret_cast<const Bytef*>(values.data());
  const uLong rawSize = uLong(values.size() * 2);
  std::vector<Bytef> packed(compressBound(rawSize));
  uLongf packedSize = uLongf(packed.size());
  if (compress2(packed.data(), &packedSize, raw, rawSize, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  std::vector<Bytef> out(rawSize);
  for (auto _ : state) {
    uLongf outSize = rawSize;
    if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK || outSize != rawSize)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rawSize));
  state.counters["ratio"] = double(packedSize) / double(rawSize);
}

}  // namespace

BENCHMARK(HuffmanDecode)->ArgName("set")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->ArgName("set")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
