// Writing code trees and coded streams in the 16-bit Huffman decoder's format.
#include "support/Huffman16Writer.h"

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <stdexcept>

namespace zutest {

namespace {

void put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Plain Huffman code lengths for the weights (all > 0, at least two of them).
std::vector<int> huffmanLengths(const std::vector<std::uint64_t>& weights) {
  const std::size_t n = weights.size();
  // n leaves and n - 1 merged nodes; the root keeps parent -1.
  std::vector<int> parent(2 * n - 1, -1);
  using Item = std::pair<std::uint64_t, int>;  // weight, node
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
  for (std::size_t i = 0; i < n; ++i) heap.push({weights[i], int(i)});
  int next = int(n);
  while (heap.size() > 1) {
    const Item a = heap.top();
    heap.pop();
    const Item b = heap.top();
    heap.pop();
    parent[a.second] = parent[b.second] = next;
    heap.push({a.first + b.first, next++});
  }
  std::vector<int> lengths(n);
  for (std::size_t i = 0; i < n; ++i) {
    int d = 0;
    // The code length is the leaf's depth, counted by climbing parent links until the root.
    for (int k = int(i); parent[k] != -1; k = parent[k]) ++d;
    lengths[i] = d;
  }
  return lengths;
}

}  // namespace

std::vector<unsigned char> huffman16Stream(const std::vector<Huffman16Record>& records,
                                           const std::vector<int>& symbols, std::uint32_t bitCount,
                                           const std::vector<unsigned char>& bits, int recordCountByte) {
  std::vector<unsigned char> out;
  // A negative recordCountByte means records.size(); only the low 8 bits are written either way.
  out.push_back(static_cast<unsigned char>(recordCountByte >= 0 ? recordCountByte : int(records.size())));
  for (const Huffman16Record& r : records) {
    out.push_back(static_cast<unsigned char>(r.length));
    // Each record is one length byte followed by a 16-bit little-endian count.
    put16(out, unsigned(r.count));
  }
  for (int s : symbols) put16(out, unsigned(s));
  // The bit count is 32-bit little-endian and is followed by the bit bytes exactly as given.
  put32(out, bitCount);
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

std::vector<std::pair<std::uint16_t, int>> huffman16CodeLengths(const std::uint16_t* data, std::size_t count,
                                                                 int maxLength) {
  if (maxLength < 1 || maxLength > 32) throw std::invalid_argument("code length limit out of 1..32");
  // A 65536-entry table counts each value, so scanning it yields the distinct values already in
  // ascending order.
  std::vector<std::uint64_t> freq(65536, 0);
  for (std::size_t i = 0; i < count; ++i) ++freq[data[i]];
  std::vector<std::uint16_t> values;  // the distinct values, ascending
  for (unsigned v = 0; v < 65536; ++v)
    if (freq[v]) values.push_back(std::uint16_t(v));
  std::vector<std::pair<std::uint16_t, int>> result;
  if (values.empty()) return result;
  // One distinct value needs no bits to tell it apart, so it gets length 0;
  // huffman16EncodeWithLengths then writes it as one 0 bit.
  if (values.size() == 1) {
    result.push_back({values[0], 0});
    return result;
  }
  // A code of at most maxLength bits has at most 2^maxLength words, so maxLength 1 allows only two
  // values; at 32 the check is skipped, since 65536 values always fit.
  if (maxLength < 32 && values.size() > (std::size_t(1) << maxLength))
    throw std::invalid_argument("too many values for the code length limit");

  std::vector<std::uint64_t> weights;
  for (std::uint16_t v : values) weights.push_back(freq[v]);
  // Over-long codes are rare; flattening the weights until the tree is shallow enough
  // gives up a little compression, which fixtures do not mind.
  std::vector<int> lengths;
  for (;;) {
    lengths = huffmanLengths(weights);
    if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) break;
    // w / 2 + 1 keeps each weight above 0 while narrowing the gaps; for example, weights 1 and
    // 1000 become 1 and 501, then 1 and 251.
    for (std::uint64_t& w : weights) w = w / 2 + 1;
  }
  for (std::size_t i = 0; i < values.size(); ++i) result.push_back({values[i], lengths[i]});
  return result;
}

std::vector<unsigned char> huffman16Encode(const std::uint16_t* data, std::size_t count, int maxLength) {
  return huffman16EncodeWithLengths(data, count, huffman16CodeLengths(data, count, maxLength));
}

std::vector<unsigned char> huffman16EncodeWithLengths(const std::uint16_t* data, std::size_t count,
                                                      const std::vector<std::pair<std::uint16_t, int>>& lengths) {

  std::vector<Huffman16Record> records;
  std::vector<int> symbols;
  // value -> stored code (first bit in bit 0), length; length -1 for values without a code
  std::vector<std::pair<std::uint32_t, int>> codes(65536, {0, -1});
  // The record says length 0 with count 1, while each occurrence of the value is written as one 0
  // bit, so count values take count bits.
  if (lengths.size() == 1) {
    records.push_back({0, 1});
    symbols.push_back(lengths[0].first);
    codes[lengths[0].first] = {0, 1};  // a lone value is one 0 bit
  } else if (!lengths.empty()) {
    // Canonical order: by length, then value.
    auto sorted = lengths;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    std::uint64_t code = 0;
    int prev = sorted[0].second;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      const int len = sorted[k].second;
      if (k > 0) {
        // Canonical assignment: each code is the previous code plus one, shifted left by the
        // growth in length; lengths 1, 2, 2 give 0, 10 and 11.
        ++code;
        code <<= len - prev;
      }
      prev = len;
      std::uint32_t stored = 0;  // first bit of the code in bit 0
      for (int b = 0; b < len; ++b)
        if ((code >> (len - 1 - b)) & 1) stored |= std::uint32_t(1) << b;
      codes[sorted[k].first] = {stored, len};
      symbols.push_back(sorted[k].first);
      // Sorting puts equal lengths side by side, so each distinct length gets exactly one record,
      // in ascending order.
      if (records.empty() || records.back().length != len) records.push_back({len, 0});
      ++records.back().count;
    }
  }
  // These limits follow the stream layout: the record count is one byte and each record's count is
  // 16 bits.
  if (records.size() > 255) throw std::invalid_argument("more than 255 code lengths");
  for (const Huffman16Record& r : records)
    if (r.count > 0xffff) throw std::invalid_argument("more than 65535 values of one length");

  std::vector<unsigned char> bits;
  std::uint64_t bitCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& c = codes[data[i]];
    if (c.second < 0) throw std::invalid_argument("a value of the data has no code");
    for (int b = 0; b < c.second; ++b, ++bitCount) {
      // A fresh zero byte starts every 8 bits; bit number 10 of the stream goes into bit 2 of the
      // second byte.
      if ((bitCount & 7) == 0) bits.push_back(0);
      if ((c.first >> b) & 1) bits.back() |= static_cast<unsigned char>(1u << (bitCount & 7));
    }
  }
  // Checked after coding because the stream stores the bit count in 32 bits.
  if (bitCount > 0x7fffffffu) throw std::invalid_argument("more than 2^31 - 1 coded bits");
  return huffman16Stream(records, symbols, std::uint32_t(bitCount), bits);
}

}  // namespace zutest
