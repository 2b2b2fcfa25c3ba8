#ifndef ZUTEST_HUFFMAN16WRITER_H
#define ZUTEST_HUFFMAN16WRITER_H

// Writers of the 16-bit Huffman streams that lang::Huffman16 decodes: a real encoder
// for fixtures made from data, and a raw assembler for hand-made (and broken) streams.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zutest {

/// One code-length record of a stream: a code length and the number of symbols of it.
struct Huffman16Record {
  int length;
  int count;
};

/// Assembles a stream from its parts exactly as given, without checking anything:
/// the record count byte (records.size() unless recordCountByte is 0..255), the
/// records, the symbol values, the 32-bit bit count and the bit bytes.
std::vector<unsigned char> huffman16Stream(const std::vector<Huffman16Record>& records,
                                           const std::vector<int>& symbols, std::uint32_t bitCount,
                                           const std::vector<unsigned char>& bits,
                                           int recordCountByte = -1);

/// Canonical code lengths for the distinct values of data, limited to maxLength bits
/// (1 to 32): pairs of (value, length), ascending by value. A single distinct value
/// gets length 0; no data gives no pairs.
std::vector<std::pair<std::uint16_t, int>> huffman16CodeLengths(const std::uint16_t* data,
                                                                 std::size_t count, int maxLength = 32);

/// A compressed stream of the values with the given code lengths, which must cover
/// every value of data and form a complete code (or be one value of length 0). Records
/// come in ascending order of length, symbols ascending within a length.
std::vector<unsigned char> huffman16EncodeWithLengths(const std::uint16_t* data, std::size_t count,
                                                      const std::vector<std::pair<std::uint16_t, int>>& lengths);

/// A complete compressed stream of the values, decodable by lang::Huffman16 into
/// count values. Records come in ascending order of length, symbols ascending within
/// a length.
std::vector<unsigned char> huffman16Encode(const std::uint16_t* data, std::size_t count, int maxLength = 32);

inline std::vector<unsigned char> huffman16Encode(const std::vector<std::uint16_t>& data, int maxLength = 32) {
  return huffman16Encode(data.data(), data.size(), maxLength);
}

}  // namespace zutest

#endif
