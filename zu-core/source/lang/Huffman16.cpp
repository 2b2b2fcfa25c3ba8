// The 16-bit Huffman decoder: reading a code tree from its stream form, assigning the
// codes, and decoding with a lookup table for the first bits of each code.
#include <lang/Huffman16.h>

#include <io/DataCorruptedException.h>
#include <lang/Debug.h>
#include <lang/OutOfMemoryException.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace lang {

namespace {

// Largest level-count and node-array sizes seen in this process, for the debug log.
// Plain integers: decoding happens on one thread.
int sm_maxLevelCounts = 0;
int sm_maxAllocNodes = 0;

// The longest code a 32-bit code field can hold.
const int MAX_CODE_LENGTH = 32;

[[noreturn]] void corrupt(const Format& msg) { lang::throwError(io::DataCorruptedException(msg)); }

unsigned read16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

std::uint32_t read32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint64_t read64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof(v));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// -- Table-driven decoding --------------------------------------------------------
//
// The tree walk costs a branch per bit. For speed, the first TABLE_BITS bits at the
// read position index a table that says where the walk from the root would be after
// them: at a leaf reached after `bits` bits, at an inner node after all TABLE_BITS
// bits (from which the walk goes on bit by bit), or at a missing child on bit
// `bits` - 1. The table is built from the tree, so both give the same values and fail
// on the same bit. Entries are 4 bytes so that the table stays in the first-level
// cache.

const int TABLE_BITS = 12;
const unsigned TABLE_MASK = (1u << TABLE_BITS) - 1;

enum EntryKind : std::uint8_t { LEAF, INNER, MISSING };

struct TableEntry {
  std::uint16_t value;  // LEAF: the symbol; INNER: index of the node in the inner list
  std::uint8_t bits;    // bits consumed (for MISSING: bits up to the missing child)
  std::uint8_t kind;    // an EntryKind
};

// Each inner node at depth TABLE_BITS takes at least one index of the table, so the
// inner list holds at most 2^TABLE_BITS nodes and its indices fit the 16-bit value.
void fillTable(TableEntry* table, Array<const Huffman16::HuffmanNode16*>& inner,
               const Huffman16::HuffmanNode16* node, int depth, unsigned prefix) {
  if (!node || node->m_symbol != -1 || depth == TABLE_BITS) {
    TableEntry e;
    e.bits = std::uint8_t(depth);
    if (!node) {
      e.kind = MISSING;
      e.value = 0;
    } else if (node->m_symbol != -1) {
      e.kind = LEAF;
      e.value = std::uint16_t(node->m_symbol);
    } else {
      e.kind = INNER;
      e.value = std::uint16_t(inner.size());
      inner.add(node);
    }
    // Every index whose first depth bits are prefix ends here.
    for (unsigned x = prefix; x <= TABLE_MASK; x += 1u << depth) table[x] = e;
    return;
  }
  fillTable(table, inner, node->m_child0, depth + 1, prefix);
  fillTable(table, inner, node->m_child1, depth + 1, prefix | 1u << depth);
}

[[noreturn]] void badBit(std::uint64_t bit) {
  corrupt(Format("Huffman data corrupt: coded bit {0,d} leads to no symbol of the code", double(bit)));
}

}  // namespace

Huffman16::Huffman16() : m_root(nullptr) {}

Huffman16::~Huffman16() {}

void Huffman16::clear() {
  m_leaves.resize(0);
  m_levelCounts.resize(0);
  m_nodes.resize(0);
  m_root = nullptr;
}

int Huffman16::readTree(const unsigned char* data, int size) {
  clear();

  if (size < 1) corrupt(Format("Huffman data truncated: {0,d} bytes hold no code description", size));
  const int records = data[0];
  const int recordsEnd = 1 + 3 * records;
  if (recordsEnd > size)
    corrupt(Format("Huffman data truncated: {0,d} code-length records need {1,d} bytes, only {2,d} given",
                   records, recordsEnd, size));

  // A length listed twice keeps its last count, but both count towards the total that
  // sizes the node array.
  std::int64_t total = 0;
  for (int r = 0; r < records; ++r) {
    const unsigned char* rec = data + 1 + 3 * r;
    const int length = rec[0];
    const int count = int(read16(rec + 1));
    if (m_levelCounts.size() <= length) m_levelCounts.resize(length + 1, 0);
    m_levelCounts[length] = count;
    total += count;
  }
  if (m_levelCounts.size() > sm_maxLevelCounts) {
    sm_maxLevelCounts = m_levelCounts.size();
    Debug::printf("maxlevelcounts = %d\n", sm_maxLevelCounts);
  }

  // Check the code before anything is allocated for it. The Kraft sum of the lengths,
  // in units of 2^-32, must be exactly 2^32 for a complete prefix code: a larger sum
  // cannot be decoded unambiguously, a smaller one leaves bit paths that end nowhere.
  std::int64_t symbols = 0;
  std::uint64_t kraft = 0;
  for (int length = 0; length < m_levelCounts.size(); ++length) {
    const int count = m_levelCounts[length];
    if (count == 0) continue;
    if (length > MAX_CODE_LENGTH)
      corrupt(Format("Huffman data corrupt: {0,d} symbols have code length {1,d}, longer than 32 bits",
                     count, length));
    symbols += count;
    if (length > 0) kraft += std::uint64_t(count) << (MAX_CODE_LENGTH - length);
  }
  const int available = size - recordsEnd;
  if (2 * symbols > available)
    corrupt(Format("Huffman data truncated: {0,d} symbol values need {1,d} bytes, only {2,d} follow the "
                   "code-length records",
                   double(symbols), double(2 * symbols), available));
  if (2 * total > available)
    corrupt(Format("Huffman data corrupt: the code-length records count {0,d} symbols in all, more than "
                   "the {1,d} bytes after them can hold",
                   double(total), available));
  if (m_levelCounts.size() > 0 && m_levelCounts[0] != 0) {
    if (symbols != 1)
      corrupt(Format("Huffman data corrupt: a symbol of code length 0 must be the only symbol, "
                     "but the code has {0,d}",
                     double(symbols)));
  } else if (symbols > 0 && kraft != std::uint64_t(1) << MAX_CODE_LENGTH) {
    if (kraft > std::uint64_t(1) << MAX_CODE_LENGTH)
      corrupt(Format("Huffman data corrupt: the code lengths of the {0,d} symbols oversubscribe the code",
                     double(symbols)));
    corrupt(Format("Huffman data corrupt: the code lengths of the {0,d} symbols leave the code incomplete",
                   double(symbols)));
  }

  // Twice the smallest power of two that holds every counted symbol: room for the
  // leaves, the root and the inner nodes of any complete code over them.
  std::int64_t nodeCount = 2;
  if (total > 1) {
    std::int64_t p = 1;
    while (p < total) p <<= 1;
    nodeCount = 2 * p;
  }
  if (nodeCount > INT_MAX) throw_OutOfMemoryException();
  if (nodeCount > sm_maxAllocNodes) {
    sm_maxAllocNodes = int(nodeCount);
    Debug::printf("maxallocnodes = %d\n", sm_maxAllocNodes);
  }
  m_nodes.resize(int(nodeCount));
  if (m_leaves.capacity() < total) m_leaves.setNewCapacity(int(total));

  const unsigned char* sym = data + recordsEnd;
  int next = 0;
  for (int length = 0; length < m_levelCounts.size(); ++length) {
    for (int k = 0; k < m_levelCounts[length]; ++k) {
      HuffmanNode16* leaf = &m_nodes[next++];
      leaf->m_codeLength = length;
      leaf->m_symbol = int(read16(sym));
      sym += 2;
      m_leaves.add(leaf);
    }
  }
  const int leafCount = next;

  assignCodes(m_leaves);

  // The checks above guarantee a prefix code that fits the node array; the guards
  // below only keep a broken invariant from writing through a wrong pointer.
  HuffmanNode16* root = &m_nodes[leafCount];
  next = leafCount + 1;
  for (int i = 0; i < m_leaves.size(); ++i) {
    HuffmanNode16* leaf = m_leaves[i];
    const int length = leaf->m_codeLength;
    if (length == 0) {
      root->m_child0 = leaf;
      break;
    }
    HuffmanNode16* node = root;
    for (int k = 0; k < length; ++k) {
      const bool one = (std::uint32_t(leaf->m_code) >> k) & 1;
      HuffmanNode16*& child = one ? node->m_child1 : node->m_child0;
      const bool last = k == length - 1;
      if (last ? child != nullptr
               : (child ? child->m_symbol != -1 : next >= m_nodes.size())) {
        clear();
        corrupt(Format("Huffman data corrupt: the code lengths do not form a prefix code"));
      }
      if (last) {
        child = leaf;
      } else {
        if (!child) child = &m_nodes[next++];
        node = child;
      }
    }
  }
  m_root = root;
  return recordsEnd + 2 * leafCount;
}

void Huffman16::assignCodes(Array<HuffmanNode16*>& leaves) {
  for (int i = 0; i < leaves.size(); ++i)
    leaves[i]->m_sortKey = leaves[i]->m_codeLength * 65536 + leaves[i]->m_symbol;
  std::sort(leaves.data(), leaves.data() + leaves.size(), HuffmanNodeSorter16());

  // Canonical codes: consecutive within a length; moving to a longer length appends
  // zeros. The code is written most significant bit first and stored reversed, so that
  // bit k of the stored code is the k-th bit the decoder reads.
  std::int64_t code = -1;
  for (int i = 0; i < leaves.size(); ++i) {
    HuffmanNode16* leaf = leaves[i];
    const int length = leaf->m_codeLength;
    ++code;
    if (i > 0 && length > leaves[i - 1]->m_codeLength) code <<= length - leaves[i - 1]->m_codeLength;
    std::uint32_t stored = 0;
    for (int k = 0; k < length; ++k)
      if ((code >> (length - 1 - k)) & 1) stored |= std::uint32_t(1) << k;
    std::memcpy(&leaf->m_code, &stored, sizeof(stored));
  }
}

void Huffman16::decompress(const unsigned char* data, int size, unsigned short* out, int outCount) {
  const int described = readTree(data, size);
  if (size - described < 4)
    corrupt(Format("Huffman data truncated: no bit count after the {0,d}-byte code description", described));
  const std::uint32_t bitCount = read32(data + described);
  if (std::int32_t(bitCount) <= 0) return;

  const std::uint64_t total = bitCount;
  const std::int64_t bytesNeeded = (std::int64_t(bitCount) + 7) / 8;
  const std::int64_t bytesGiven = std::int64_t(size) - described - 4;
  if (bytesNeeded > bytesGiven)
    corrupt(Format("Huffman data truncated: {0,d} coded bits need {1,d} bytes, only {2,d} given",
                   double(bitCount), double(bytesNeeded), double(bytesGiven)));
  if (m_leaves.size() == 0)
    corrupt(Format("Huffman data corrupt: {0,d} coded bits follow a code without symbols", double(bitCount)));

  Array<TableEntry> table;
  table.resize(TABLE_MASK + 1);
  Array<const HuffmanNode16*> inner;
  fillTable(table.data(), inner, m_root, 0, 0);

  const unsigned char* bits = data + described + 4;
  std::uint64_t pos = 0;
  int written = 0;
  auto emit = [&](int symbol) {
    if (written >= outCount)
      corrupt(Format("Huffman data corrupt: the coded bits hold more than the {0,d} values expected", outCount));
    out[written++] = static_cast<unsigned short>(symbol);
  };

  // While 64 bits remain, a 64-bit window is loaded, and codes are decoded from it as
  // long as at least 32 of its bits (the longest code) are left.
  while (total - pos >= 64) {
    const int shift = int(pos & 7);
    std::uint64_t window = read64(bits + (pos >> 3)) >> shift;
    int left = 64 - shift;
    while (left >= MAX_CODE_LENGTH) {
      const TableEntry e = table[window & TABLE_MASK];
      if (e.kind == LEAF) {
        emit(e.value);
        window >>= e.bits;
        left -= e.bits;
        pos += e.bits;
        continue;
      }
      if (e.kind == MISSING) badBit(pos + e.bits - 1);
      const HuffmanNode16* node = inner[e.value];
      int used = TABLE_BITS;
      window >>= TABLE_BITS;
      do {
        node = (window & 1) ? node->m_child1 : node->m_child0;
        window >>= 1;
        ++used;
        if (!node) badBit(pos + used - 1);
      } while (node->m_symbol == -1);
      emit(node->m_symbol);
      left -= used;
      pos += used;
    }
  }

  // The last bits one at a time; the window loop always stops between two codes.
  const HuffmanNode16* node = m_root;
  for (; pos < total; ++pos) {
    node = ((bits[pos >> 3] >> (pos & 7)) & 1) ? node->m_child1 : node->m_child0;
    if (!node) badBit(pos);
    if (node->m_symbol != -1) {
      emit(node->m_symbol);
      node = m_root;
    }
  }
}

}  // namespace lang
