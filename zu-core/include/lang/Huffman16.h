#ifndef LANG_HUFFMAN16_H
#define LANG_HUFFMAN16_H

#include <lang/Array.h>

namespace lang {

/// Decoder of 16-bit values compressed with a canonical Huffman code.
///
/// A compressed stream (all integers little-endian, unaligned):
///
///     n            1 byte    number of code-length records, 0 to 255
///     records      3n bytes  code length L (8 bits), number of symbols of length L (16 bits)
///     symbols      2S bytes  the S symbol values (16 bits), grouped by ascending length
///     B            4 bytes   number of coded bits; 0, or the top bit set, means none
///     bits         ceil(B/8) bit i is bit (i mod 8) of byte (i div 8)
///
/// Records may come in any order; when a length is listed twice the last count holds.
/// Codes are assigned canonically (shorter codes first, consecutive within a length in
/// the order of the symbol values), and each code is read from the stream first bit
/// first. A description of one symbol of length 0 codes that symbol as a single 0 bit.
///
/// Every stream is checked before it is used. io::DataCorruptedException, with a
/// message naming the fault, is thrown for: a truncated description, bit count or bit
/// data; a code length above 32 or a length-0 symbol that is not alone; code lengths
/// that oversubscribe the code or leave it incomplete; record counts that add up to
/// more symbols than the bytes after the records can hold; coded bits without any
/// symbol, or a 1 bit after a lone length-0 symbol; and more decoded values than the
/// output holds. A failed call leaves the decoder usable.
///
/// Not copyable; used by one thread at a time.
class Huffman16 {
 public:
  /// One node of the decoding tree: a leaf (symbol 0 to 65535) or an inner node
  /// (symbol -1).
  class HuffmanNode16 {
   public:
    HuffmanNode16()
        : m_child0(nullptr), m_child1(nullptr), m_symbol(-1), m_code(-1), m_codeLength(0),
          m_sortKey(0) {}

    HuffmanNode16* m_child0;  // reached on a 0 bit; null when absent
    HuffmanNode16* m_child1;  // reached on a 1 bit; null when absent
    int m_symbol;             // the decoded value of a leaf; -1 marks an inner node
    int m_code;               // a leaf's code, bit k being the k-th bit read
    int m_codeLength;         // a leaf's number of code bits
    int m_sortKey;            // code length * 65536 + symbol
  };

  /// Orders leaves by code length, then by symbol value.
  class HuffmanNodeSorter16 {
   public:
    bool operator()(const HuffmanNode16* a, const HuffmanNode16* b) const {
      return a->m_sortKey < b->m_sortKey;
    }
  };

  /// An empty decoder.
  Huffman16();
  ~Huffman16();

  /// Reads the code description at data, where size bytes are available, and builds
  /// its decoding tree in place of any earlier one. Returns the number of bytes the
  /// description occupies (1 + 3n + 2S). Throws io::DataCorruptedException for an
  /// invalid description (see the class comment) and lang::OutOfMemoryException when
  /// the tree cannot be allocated; the earlier tree is gone either way.
  int readTree(const unsigned char* data, int size);

  /// Decodes the whole stream of size bytes at data into out, which holds outCount
  /// values, writing from out[0] on; values beyond those decoded are left as they
  /// were. Bits after the last complete code produce nothing. Throws what readTree
  /// throws, and io::DataCorruptedException for invalid bits or when the stream
  /// decodes to more than outCount values; the values decoded before the fault stay
  /// in out.
  void decompress(const unsigned char* data, int size, unsigned short* out, int outCount);

  /// Orders the leaves by code length and symbol, and gives each its canonical code.
  /// The lengths must form a valid code (readTree checks them first).
  void assignCodes(Array<HuffmanNode16*>& leaves);

 private:
  Array<HuffmanNode16*> m_leaves;  // one per symbol; in canonical order once coded
  HuffmanNode16* m_root;           // root of the tree in m_nodes; null without a description
  Array<int> m_levelCounts;        // symbols per code length, while reading a description
  Array<HuffmanNode16> m_nodes;    // every node: the leaves, the root, then inner nodes

  void clear();

  Huffman16(const Huffman16&) = delete;
  Huffman16& operator=(const Huffman16&) = delete;
};

}  // namespace lang

#endif
