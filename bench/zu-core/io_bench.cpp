// Byte streams and the file bundle index against plain standard-library code doing the
// same work. Each pair has the same name with a "Lang" or "Std" prefix.

#include <io/ByteArrayInputStream.h>
#include <io/DataInputStream.h>
#include <io/FileBundle.h>
#include <lang/String.h>

#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// --- typed reads -------------------------------------------------------------------

// 16 MB of records as the toolkit's binary files hold them: int, short, byte, char,
// float, double and a short UTF-8 string, all big-endian.
const std::vector<unsigned char>& typedData() {
  static std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d;
    d.reserve(16 << 20);
    auto put = [&d](std::uint64_t v, int bytes) {
      for (int i = bytes - 1; i >= 0; --i) d.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    for (std::uint32_t i = 0; d.size() < (16u << 20) - 64; ++i) {
      put(i * 2654435761u, 4);
      put(i & 0xFFFF, 2);
      put(i & 0xFF, 1);
      put((i * 7) & 0xFF, 1);
      float f = float(i) * 0.25f;
      std::uint32_t fb;
      std::memcpy(&fb, &f, 4);
      put(fb, 4);
      double g = double(i) * 0.125;
      std::uint64_t gb;
      std::memcpy(&gb, &g, 8);
      put(gb, 8);
      const std::string s = "sprite" + std::to_string(i % 1000);
      put(s.size(), 2);
      d.insert(d.end(), s.begin(), s.end());
    }
    return d;
  }();
  return data;
}

void LangDataInputStream(benchmark::State& state) {
  const std::vector<unsigned char>& data = typedData();
  // Made once, as the standard side's bytes are: a fresh 16 MB copy for every run
  // lands on other pages each time, which swung the figure by half.
  static io::ByteArrayInputStream bytes(data.data(), int(data.size()));
  for (auto _ : state) {
    bytes.seek(0, io::InputStream::SEEKMODE_BEGIN);
    io::DataInputStream in(&bytes);
    double sum = 0;
    int strings = 0;
    while (in.available() > 0) {
      sum += in.readInt();
      sum += in.readShort();
      sum += in.readByte();
      sum += in.readChar();
      sum += in.readFloat();
      sum += in.readDouble();
      strings += in.readUTF().length();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(strings);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(data.size()));
}

// The same records decoded from a pointer with byte swaps and std::string.
void StdDataInputStream(benchmark::State& state) {
  const std::vector<unsigned char>& data = typedData();
  for (auto _ : state) {
    const unsigned char* p = data.data();
    const unsigned char* end = p + data.size();
    double sum = 0;
    int strings = 0;
    auto take = [&p, end](void* out, size_t n) {
      if (size_t(end - p) < n) std::abort();
      std::memcpy(out, p, n);
      p += n;
    };
    while (p < end) {
      std::uint32_t i32;
      take(&i32, 4);
      sum += std::int32_t(__builtin_bswap32(i32));
      std::uint16_t i16;
      take(&i16, 2);
      sum += std::int16_t(__builtin_bswap16(i16));
      unsigned char b;
      take(&b, 1);
      sum += b;
      take(&b, 1);
      sum += static_cast<signed char>(b);
      take(&i32, 4);
      i32 = __builtin_bswap32(i32);
      float f;
      std::memcpy(&f, &i32, 4);
      sum += f;
      std::uint64_t i64;
      take(&i64, 8);
      i64 = __builtin_bswap64(i64);
      double g;
      std::memcpy(&g, &i64, 8);
      sum += g;
      take(&i16, 2);
      const size_t len = __builtin_bswap16(i16);
      if (size_t(end - p) < len) std::abort();
      std::string s(reinterpret_cast<const char*>(p), len);
      p += len;
      strings += int(s.size());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(strings);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(data.size()));
}

// --- bundle index ------------------------------------------------------------------

// A 10 000-record index in a temporary folder, removed with it at exit.
const std::string& indexPath() {
  static const zutest::TempFolder folder;
  static const std::string path = [] {
    const std::string file = folder / "bundleIndex.idx";
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 10000; ++i)
      out << "bundles/pack" << i % 8 << ".bin," << (i % 3 == 0 ? "images" : i % 3 == 1 ? "audio" : "levels")
          << "/file_" << i << ".dat," << i * 4096 << "," << 100 + i % 4000 << "\r\n";
    return file;
  }();
  return path;
}

// The argument is a number of other strings kept alive in the string pool meanwhile,
// as a running game keeps its names and texts: parsing must cost the same with them.
std::vector<lang::String> otherStrings(int n) {
  std::vector<lang::String> v;
  for (int i = 0; i < n; ++i) v.push_back(("alive/elsewhere/name_" + std::to_string(i)).c_str());
  return v;
}

void LangParseBundleIndex(benchmark::State& state) {
  const std::vector<lang::String> others = otherStrings(int(state.range(0)));
  const lang::String path(indexPath().c_str());
  for (auto _ : state) {
    io::FileBundle bundle;
    bundle.parseIndex(path, "data_iphone");
    benchmark::DoNotOptimize(bundle.containsFile("data_iphone/images/file_9999.dat"));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

// The same index read with streams into std::unordered_map, paths joined by hand.
void StdParseBundleIndex(benchmark::State& state) {
  const std::vector<lang::String> others = otherStrings(int(state.range(0)));
  struct Descriptor {
    std::string bundle;
    int offset, size;
  };
  for (auto _ : state) {
    std::ifstream in(indexPath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::unordered_map<std::string, Descriptor> files;
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && (text[i] == ',' || text[i] == '\n')) ++i;
      const size_t start = i;
      while (i < text.size() && text[i] != ',' && text[i] != '\n') ++i;
      if (i > start) tokens.emplace_back(text, start, i - start);
      if (tokens.size() == 4) {
        files["data_iphone/" + tokens[1]] =
            Descriptor{"data_iphone/" + tokens[0], std::atoi(tokens[2].c_str()), std::atoi(tokens[3].c_str())};
        tokens.clear();
      }
    }
    benchmark::DoNotOptimize(files.count("data_iphone/images/file_9999.dat"));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace

BENCHMARK(LangDataInputStream)->Unit(benchmark::kMillisecond);
BENCHMARK(StdDataInputStream)->Unit(benchmark::kMillisecond);
BENCHMARK(LangParseBundleIndex)->ArgName("others")->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdParseBundleIndex)->ArgName("others")->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);
