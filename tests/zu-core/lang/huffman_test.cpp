// The 16-bit Huffman decoder: trees, codes, decoding, and corrupt streams.
#include <lang/Huffman16.h>

#include <io/DataCorruptedException.h>

#include "support/Huffman16Writer.h"
#include "support/Messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Values = std::vector<std::uint16_t>;
using zutest::huffman16Stream;

using zutest::message;

// Decodes into an output of exactly outCount values, filled with 0xdead so that
// untouched values show. Stream and output live in heap blocks of their exact size,
// so the sanitizer sees any access outside them.
Values decode(lang::Huffman16& h, const Bytes& stream, int outCount) {
  Values out(std::size_t(outCount), 0xdead);
  std::vector<unsigned char> data(stream);
  h.decompress(data.empty() ? nullptr : data.data(), int(data.size()), out.empty() ? nullptr : out.data(),
               outCount);
  return out;
}

Values decode(const Bytes& stream, int outCount) {
  lang::Huffman16 h;
  return decode(h, stream, outCount);
}

// Symbol 9 has length 1, symbol 3 length 2, symbols 1 and 5 length 3; the bits
// 1 0 0 1 1 1 code 3, 9, 5.
const Bytes kExample = {0x03, 0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0x03, 0x02, 0x00, 0x09, 0x00,
                        0x03, 0x00, 0x05, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x39};

TEST(Huffman16, WorkedExample) {
  lang::Huffman16 h;
  EXPECT_EQ(h.readTree(kExample.data(), int(kExample.size())), 18);
  EXPECT_EQ(decode(h, kExample, 4), (Values{3, 9, 5, 0xdead}));
  // The stream is exactly 18 + 4 + 1 bytes: one byte less cuts the bits.
  const Bytes cut(kExample.begin(), kExample.end() - 1);
  EXPECT_THROW(decode(cut, 4), io::DataCorruptedException);
}

TEST(Huffman16, CodesAreCanonicalWithTheFirstBitInBitZero) {
  lang::Huffman16 h;
  h.readTree(kExample.data(), int(kExample.size()));
  // The codes 9 = 0, 3 = 10, 1 = 110, 5 = 111 one after another: 0 10 110 111.
  const Bytes all = huffman16Stream({{1, 1}, {2, 1}, {3, 2}}, {9, 3, 1, 5}, 9, {0xda, 0x01});
  EXPECT_EQ(decode(all, 4), (Values{9, 3, 1, 5}));
  // Symbols of one length given in descending order get the same codes.
  const Bytes descending = huffman16Stream({{1, 1}, {2, 1}, {3, 2}}, {9, 3, 5, 1}, 9, {0xda, 0x01});
  EXPECT_EQ(decode(descending, 4), (Values{9, 3, 1, 5}));
  // So do records given in any order.
  const Bytes shuffled = huffman16Stream({{3, 2}, {1, 1}, {2, 1}}, {9, 3, 1, 5}, 9, {0xda, 0x01});
  EXPECT_EQ(decode(shuffled, 4), (Values{9, 3, 1, 5}));
}

TEST(Huffman16, ValidStreamsThatDecodeLittleOrNothing) {
  struct Case {
    const char* name;
    Bytes stream;
    int outCount;
    Values expected;
  };
  const Case cases[] = {
      {"no records, no bits", huffman16Stream({}, {}, 0, {}), 2, {0xdead, 0xdead}},
      {"bit count 0", huffman16Stream({{1, 2}}, {4, 7}, 0, {}), 1, {0xdead}},
      {"bit count with the top bit set", huffman16Stream({{1, 2}}, {4, 7}, 0x80000001u, {}), 1, {0xdead}},
      {"bits end inside a code", huffman16Stream({{1, 1}, {2, 1}, {3, 2}}, {9, 3, 1, 5}, 8, {0xf9}), 4,
       {3, 9, 5, 0xdead}},
      {"a lone symbol of length 0", huffman16Stream({{0, 1}}, {42}, 5, {0x00}), 6, {42, 42, 42, 42, 42, 0xdead}},
      {"symbol 65535", huffman16Stream({{1, 2}}, {65535, 0}, 3, {0x02}), 3, {0, 65535, 0}},
      {"zero counts and long lengths without symbols", huffman16Stream({{200, 0}, {1, 2}, {33, 0}}, {1, 2}, 2, {0x02}),
       2, {1, 2}},
      {"exactly outCount values", huffman16Stream({{1, 2}}, {1, 2}, 3, {0x05}), 3, {2, 1, 2}},
      {"bytes after the bits are ignored", huffman16Stream({{1, 2}}, {1, 2}, 2, {0x01, 0xff, 0xff}), 2, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.stream, c.outCount), c.expected);
  }
}

TEST(Huffman16, EmptyDescriptionOccupiesOneByte) {
  lang::Huffman16 h;
  const Bytes s = huffman16Stream({}, {}, 0, {});
  EXPECT_EQ(h.readTree(s.data(), int(s.size())), 1);
}

TEST(Huffman16, LengthListedTwiceTakesTheLastCount) {
  // Both counts size the node array (7 symbols' worth), so the stream must be long
  // enough to have held them; the padding after the bits provides that.
  Bytes s = huffman16Stream({{1, 5}, {1, 2}}, {10, 20}, 4, {0x06}); // bits 0 1 1 0
  s.resize(s.size() + 8, 0);
  lang::Huffman16 h;
  std::vector<unsigned char> data(s);
  EXPECT_EQ(h.readTree(data.data(), int(data.size())), 1 + 6 + 4);
  EXPECT_EQ(decode(h, s, 4), (Values{10, 20, 20, 10}));
}

TEST(Huffman16, EachStreamDecodesByItsOwnDescription) {
  lang::Huffman16 h;
  EXPECT_EQ(decode(h, kExample, 3), (Values{3, 9, 5}));
  // Same bits, another code: 1 0 0 1 1 1 with 7 = 0 and 8 = 1.
  const Bytes other = huffman16Stream({{1, 2}}, {7, 8}, 6, {0x39});
  EXPECT_EQ(decode(h, other, 6), (Values{8, 7, 7, 8, 8, 8}));
  EXPECT_EQ(decode(h, kExample, 3), (Values{3, 9, 5}));
}

// -- Round trips through the test encoder --------------------------------------------

Values randomValues(std::size_t n, unsigned seed, int spread) {
  std::mt19937 rng(seed);
  std::geometric_distribution<int> skewed(1.0 / spread);
  Values v(n);
  for (auto& x : v) x = std::uint16_t(skewed(rng) * 257 % 65536);
  return v;
}

TEST(Huffman16, RoundTripsEncodedData) {
  struct Case {
    const char* name;
    Values data;
  };
  Values fib;  // Fibonacci frequencies give the deepest code the data allows
  {
    std::uint32_t a = 1, b = 1;
    for (int sym = 0; sym < 20; ++sym) {
      fib.insert(fib.end(), a, std::uint16_t(sym * 1000));
      const std::uint32_t c = a + b;
      a = b;
      b = c;
    }
    std::shuffle(fib.begin(), fib.end(), std::mt19937(7));
  }
  Values ramp(70000);  // 65000 values, some of them twice (a length holds at most 65535)
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::uint16_t(i % 65000 * 65535 / 64999);
  const Case cases[] = {
      {"one value", Values(1000, 123)},
      {"two values", {0, 65535, 65535, 0, 0}},
      {"skewed", randomValues(50000, 1, 4)},
      {"wide", randomValues(50000, 2, 3000)},
      {"deep code", fib},
      {"every value", ramp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes s = zutest::huffman16Encode(c.data);
    EXPECT_EQ(decode(s, int(c.data.size())), c.data);
  }
}

TEST(Huffman16, CodesOfEveryLengthUpTo32) {
  // Lengths 1, 2, ..., 32, 32: a complete code with the longest codes allowed.
  std::vector<std::pair<std::uint16_t, int>> lengths;
  for (int len = 1; len <= 32; ++len) lengths.push_back({std::uint16_t(len * 3), len});
  lengths.push_back({7, 32});
  Values data;
  std::mt19937 rng(3);
  for (int i = 0; i < 4000; ++i) data.push_back(lengths[rng() % lengths.size()].first);
  const Bytes s = zutest::huffman16EncodeWithLengths(data.data(), data.size(), lengths);
  EXPECT_EQ(decode(s, int(data.size())), data);
}

// -- Streams that must be refused ----------------------------------------------------

TEST(Huffman16, RefusesCorruptStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    int outCount;
    const char* says;  // part of the message
  };
  Bytes manyRecords = huffman16Stream(std::vector<zutest::Huffman16Record>(255, {0, 0}), {}, 0, {});
  manyRecords.resize(200);
  Bytes oversized = huffman16Stream({{1, 60000}, {1, 2}}, {1, 2}, 2, {0x02});
  // Lengths 1 to 31 once and 32 with the given count: 2 completes the code exactly.
  auto deepCode = [](int at32) {
    std::vector<zutest::Huffman16Record> records;
    for (int len = 1; len <= 31; ++len) records.push_back({len, 1});
    records.push_back({32, at32});
    return huffman16Stream(records, std::vector<int>(std::size_t(31 + at32), 1), 1, {0});
  };
  Bytes lateOne(25, 0);  // 200 bits, bit 70 set
  lateOne[70 / 8] = 1 << (70 % 8);
  const Case cases[] = {
      {"no bytes", {}, 4, "hold no code description"},
      {"records cut", Bytes{0x02, 0x01, 0x02, 0x00, 0x01}, 4, "2 code-length records need 7 bytes"},
      {"255 records cut", manyRecords, 4, "255 code-length records need 766 bytes"},
      {"symbols cut", Bytes{0x01, 0x01, 0x02, 0x00, 0x05, 0x00}, 4, "2 symbol values need 4 bytes"},
      {"bit count missing", Bytes{0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x06, 0x00, 0x01}, 4, "no bit count"},
      {"bits cut", huffman16Stream({{1, 2}}, {1, 2}, 9, {0xff}), 9, "9 coded bits need 2 bytes, only 1"},
      {"huge bit count", huffman16Stream({{1, 2}}, {1, 2}, 0x7fffffffu, {0xff}), 9, "need 268435456 bytes"},
      {"code longer than 32 bits", huffman16Stream({{1, 1}, {33, 2}}, {1, 2, 3}, 1, {0}), 4, "longer than 32 bits"},
      {"oversubscribed", huffman16Stream({{1, 3}}, {1, 2, 3}, 1, {0}), 4, "oversubscribe"},
      {"oversubscribed by one code of length 32", deepCode(3), 4, "oversubscribe"},
      {"one code of length 32 missing", deepCode(1), 4, "incomplete"},
      {"incomplete", huffman16Stream({{1, 1}, {2, 1}, {3, 1}}, {1, 2, 3}, 3, {0x07}), 4, "incomplete"},
      {"lone symbol of length 1", huffman16Stream({{1, 1}}, {5}, 3, {0x00}), 4, "incomplete"},
      {"two symbols of length 0", huffman16Stream({{0, 2}}, {1, 2}, 1, {0}), 4, "must be the only symbol"},
      {"length 0 beside others", huffman16Stream({{0, 1}, {1, 2}}, {1, 2, 3}, 1, {0}), 4, "must be the only symbol"},
      {"counts beyond the bytes", oversized, 4, "count 60002 symbols in all"},
      {"bits without symbols", huffman16Stream({}, {}, 5, {0x00}), 4, "without symbols"},
      {"a 1 bit after a lone symbol of length 0", huffman16Stream({{0, 1}}, {42}, 4, {0x04}), 4,
       "coded bit 2 leads to no symbol"},
      {"the same, deep into the bits", huffman16Stream({{0, 1}}, {42}, 200, lateOne), 200,
       "coded bit 70 leads to no symbol"},
      {"more values than the output holds", kExample, 2, "more than the 2 values"},
      {"no output at all", kExample, 0, "more than the 0 values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      decode(c.stream, c.outCount);
      ADD_FAILURE() << "accepted";
    } catch (const io::DataCorruptedException& e) {
      EXPECT_NE(message(e).find(c.says), std::string::npos) << message(e);
    }
  }
}

TEST(Huffman16, RefusedStreamKeepsWhatWasDecodedAndTheDecoderWorksOn) {
  lang::Huffman16 h;
  Values out(2, 0xdead);
  std::vector<unsigned char> data(kExample);
  EXPECT_THROW(h.decompress(data.data(), int(data.size()), out.data(), 2), io::DataCorruptedException);
  EXPECT_EQ(out, (Values{3, 9}));

  const Bytes bad = huffman16Stream({{1, 3}}, {1, 2, 3}, 1, {0});
  EXPECT_THROW(decode(h, bad, 4), io::DataCorruptedException);
  EXPECT_EQ(decode(h, kExample, 3), (Values{3, 9, 5}));
}

TEST(Huffman16, DamagedStreamsDecodeOrThrowNeverMore) {
  // Every cut of a stream, and random damage to it, must decode within the output or
  // be refused; the sanitizer catches any access outside the exact-size buffers.
  const Values data = randomValues(300, 11, 20);
  const Bytes good = zutest::huffman16Encode(data);
  for (std::size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
    EXPECT_THROW(decode(cut, int(data.size())), io::DataCorruptedException) << n;
  }
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    Bytes s = good;
    const int flips = 1 + int(rng() % 4);
    for (int k = 0; k < flips; ++k) s[rng() % s.size()] ^= std::uint8_t(1u << (rng() % 8));
    try {
      decode(s, int(data.size()));
    } catch (const io::DataCorruptedException&) {
    }
  }
}

}  // namespace
