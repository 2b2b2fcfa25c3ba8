// Fuzz target of lang::Huffman16::decompress, checked against a small independent
// decoder of the same stream format. The first two input bytes give the output size
// in values; the rest is the stream.
//
// The reference decodes canonically the textbook way (first code and offset per
// length) and applies the same acceptance rules, so any difference in acceptance,
// decoded values or values written before a refusal is a fault of one of the two.

#include <io/DataCorruptedException.h>
#include <lang/Huffman16.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Decodes like the decoder should; false when the stream must be refused. out keeps
// what was decoded up to the fault.
bool reference(const unsigned char* d, int size, std::vector<std::uint16_t>& out) {
  if (size < 1) return false;
  const int n = d[0];
  if (1 + 3 * n > size) return false;
  std::vector<long> counts(33, 0);
  std::vector<bool> listedLong(256, false);
  std::vector<long> longCounts(256, 0);
  long long total = 0;
  for (int r = 0; r < n; ++r) {
    const int len = d[1 + 3 * r];
    const long c = d[2 + 3 * r] | d[3 + 3 * r] << 8;
    if (len <= 32)
      counts[len] = c;
    else
      longCounts[len] = c, listedLong[len] = true;
    total += c;
  }
  long long symbols = 0;
  for (int len = 0; len <= 32; ++len) symbols += counts[len];
  for (int len = 33; len < 256; ++len)
    if (longCounts[len]) return false;
  const long long avail = size - (1 + 3 * n);
  if (2 * symbols > avail || 2 * total > avail) return false;
  if (counts[0] != 0 && symbols != 1) return false;
  if (counts[0] == 0 && symbols > 0) {
    unsigned long long kraft = 0;
    for (int len = 1; len <= 32; ++len) kraft += (unsigned long long)counts[len] << (32 - len);
    if (kraft != 1ull << 32) return false;
  }
  // Symbols by length, each length sorted by value: the canonical order.
  const unsigned char* p = d + 1 + 3 * n;
  std::vector<std::vector<int>> byLength(33);
  for (int len = 0; len <= 32; ++len)
    for (long k = 0; k < counts[len]; ++k, p += 2) byLength[len].push_back(p[0] | p[1] << 8);
  for (auto& v : byLength) std::sort(v.begin(), v.end());
  const int described = int(p - d);
  if (size - described < 4) return false;
  const std::uint32_t bitCount = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                 std::uint32_t(p[3]) << 24;
  if (std::int32_t(bitCount) <= 0) return true;
  if ((long long)(bitCount + 7ull) / 8 > size - described - 4) return false;
  if (symbols == 0) return false;
  const unsigned char* bits = p + 4;
  std::size_t written = 0;
  auto emit = [&](int s) {
    if (written == out.size()) return false;
    out[written++] = std::uint16_t(s);
    return true;
  };
  if (counts[0]) {
    for (std::uint32_t i = 0; i < bitCount; ++i) {
      if ((bits[i >> 3] >> (i & 7)) & 1) return false;
      if (!emit(byLength[0][0])) return false;
    }
    return true;
  }
  std::uint64_t first[34];
  std::uint64_t code = 0;
  for (int len = 1; len <= 32; ++len) {
    first[len] = code;
    code = (code + std::uint64_t(counts[len])) << 1;
  }
  std::uint64_t acc = 0;
  int len = 0;
  for (std::uint32_t i = 0; i < bitCount; ++i) {
    acc = acc << 1 | ((bits[i >> 3] >> (i & 7)) & 1);
    ++len;
    if (acc - first[len] < std::uint64_t(counts[len])) {
      if (!emit(byLength[len][std::size_t(acc - first[len])])) return false;
      acc = 0;
      len = 0;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const int outCount = data[0] | data[1] << 8;
  std::vector<unsigned char> stream(data + 2, data + size);
  const int n = int(stream.size());
  const unsigned char* s = n ? stream.data() : nullptr;

  std::vector<std::uint16_t> got(std::size_t(outCount), 0xabcd), want(std::size_t(outCount), 0xabcd);
  bool accepted = true;
  try {
    lang::Huffman16 h;
    h.decompress(s, n, got.empty() ? nullptr : got.data(), outCount);
  } catch (const io::DataCorruptedException&) {
    accepted = false;
  }
  const bool valid = reference(s, n, want);
  if (accepted != valid || got != want) {
    std::fprintf(stderr, "decoder %s, reference %s, outputs %s\n", accepted ? "accepted" : "refused",
                 valid ? "accepts" : "refuses", got == want ? "equal" : "differ");
    std::abort();
  }
  return 0;
}
