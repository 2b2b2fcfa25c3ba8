// Byte streams: big-endian typed reads, byte-array input and output, the default skip
// and reading a stream whole.
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/DataInputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "support/Messages.h"

namespace {

using Bytes = std::vector<unsigned char>;

using zutest::text;

// A stream that hands out a fixed number of bytes and counts the reads asked of it.
class CountingStream : public io::InputStream {
 public:
  // Each read hands out min(size, bytes left) bytes of 0x5A and counts every call, including calls
  // that find nothing left.
  explicit CountingStream(int size) : m_left(size) {}
  int read(void* data, int size) override {
    ++reads;
    const int n = size < m_left ? size : m_left;
    // Once drained, or when asked for zero or a negative count, read returns 0 without touching
    // the buffer.
    if (n <= 0) return 0;
    std::memset(data, 0x5A, size_t(n));
    m_left -= n;
    return n;
  }
  // seek always fails, so anything built on this stream has to manage without seeking.
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return m_left; }
  lang::String toString() const override { return "counting"; }
  // Public, so tests can check how many read calls a skip made.
  int reads = 0;

 private:
  int m_left;
};

// --- typed reads -------------------------------------------------------------------

TEST(DataInputStream, TypedReadsAreBigEndian) {
  const Bytes b = {0xFF, 0xFE,                                       // short -2
                   0x00, 0x00, 0x01, 0x00,                           // int 256
                   0x3F, 0x80, 0x00, 0x00,                           // float 1
                   0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // double 1
                   0xFF, 0xFF,                                       // byte 255, char -1
                   0x00, 0x02,                                       // false, true
                   0x80, 0x00,                                       // short -32768
                   0x7F, 0xFF, 0xFF, 0xFF,                           // int max
                   0x80, 0x00, 0x00, 0x00,                           // int min
                   0xC0, 0x49, 0x0F, 0xDB,                           // float -pi
                   0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};  // double pi
  // The stream reads the vector's bytes in place. The final available() check shows the typed
  // reads consume exactly the bytes listed.
  io::ByteArrayInputStream bytes(b.data(), int(b.size()));
  io::DataInputStream in(&bytes);
  EXPECT_EQ(in.readShort(), -2);
  EXPECT_EQ(in.readInt(), 256);
  EXPECT_EQ(in.readFloat(), 1.0f);
  EXPECT_EQ(in.readDouble(), 1.0);
  // The same 0xFF byte reads as 255 through readByte and as char(-1) through readChar.
  EXPECT_EQ(in.readByte(), 255);
  EXPECT_EQ(in.readChar(), char(-1));
  EXPECT_FALSE(in.readBoolean());
  // Any nonzero byte is true, so 0x02 reads as true.
  EXPECT_TRUE(in.readBoolean());
  EXPECT_EQ(in.readShort(), -32768);
  EXPECT_EQ(in.readInt(), 2147483647);
  EXPECT_EQ(in.readInt(), -2147483647 - 1);
  EXPECT_EQ(in.readFloat(), -3.14159274f);
  EXPECT_EQ(in.readDouble(), 3.141592653589793);
  EXPECT_EQ(in.available(), 0);
}

TEST(DataInputStream, TheDataInputViewReachesTheSameReads) {
  const Bytes b = {0x12, 0x34, 0x00, 0x02, 'h', 'i', 0x07};
  io::ByteArrayInputStream bytes(b.data(), int(b.size()));
  io::DataInputStream stream(&bytes);
  // The same reads made through a DataInput reference must reach this stream. skip(5) with one
  // byte left returns 1, and a zero-byte read into null returns 0.
  io::DataInput& in = stream;
  EXPECT_EQ(in.readShort(), 0x1234);
  EXPECT_EQ(text(in.readUTF()), "hi");
  EXPECT_EQ(in.skip(5), 1);
  EXPECT_EQ(in.read(nullptr, 0), 0);
}

// Each read runs on too few bytes and must throw an end-of-file error naming the wrapped stream by
// its toString. It must also consume the partial bytes, so readInt over three bytes still leaves
// nothing behind.
TEST(DataInputStream, EndOfFileNamesTheWrappedStreamAndConsumesWhatWasThere) {
  struct Case {
    const char* what;
    Bytes bytes;
    void (*read)(io::DataInputStream&);
  } cases[] = {
      {"readByte", {}, [](io::DataInputStream& in) { in.readByte(); }},
      {"readBoolean", {}, [](io::DataInputStream& in) { in.readBoolean(); }},
      {"readChar", {}, [](io::DataInputStream& in) { in.readChar(); }},
      {"readShort", {1}, [](io::DataInputStream& in) { in.readShort(); }},
      {"readInt", {1, 2, 3}, [](io::DataInputStream& in) { in.readInt(); }},
      {"readFloat", {1, 2}, [](io::DataInputStream& in) { in.readFloat(); }},
      {"readDouble", {1, 2, 3, 4, 5, 6, 7}, [](io::DataInputStream& in) { in.readDouble(); }},
      {"readUTF without length", {0}, [](io::DataInputStream& in) { in.readUTF(); }},
      {"readUTF past the end", {0, 5, 'a', 'b'}, [](io::DataInputStream& in) { in.readUTF(); }},
      {"readUTF into buffer", {0, 5, 'a'}, [](io::DataInputStream& in) { char buf[16]; in.readUTF(buf, 16); }},
      {"readChars", {'a', 'b'}, [](io::DataInputStream& in) { in.readChars(3); }},
      {"readFully", {1, 2, 3}, [](io::DataInputStream& in) { char buf[4]; in.readFully(buf, 4); }},
  };
  for (const Case& c : cases) {
    io::ByteArrayInputStream bytes(c.bytes.data(), int(c.bytes.size()));
    io::DataInputStream in(&bytes);
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { c.read(in); }), "Unexpected end of file in ByteArrayInputStream.") << c.what;
    EXPECT_EQ(bytes.available(), 0) << c.what;
  }
}

// A stream over bytes that is no byte-array stream: data streams read it through read().
class ForwardingStream : public io::InputStream {
 public:
  // The byte-array stream is a member here, not a base class, so a DataInputStream over this
  // stream can only reach the bytes through its virtual calls.
  explicit ForwardingStream(const Bytes& b) : m_bytes(b.data(), int(b.size())) {}
  int read(void* data, int size) override { return m_bytes.read(data, size); }
  int skip(int n) override { return m_bytes.skip(n); }
  bool seek(int offset, SeekMode mode) override { return m_bytes.seek(offset, mode); }
  int available() const override { return m_bytes.available(); }
  // The name matches the byte-array stream's own, so the end-of-file messages of all three streams
  // compare equal.
  lang::String toString() const override { return "ByteArrayInputStream"; }

 private:
  io::ByteArrayInputStream m_bytes;
};

// A byte-array stream with a name of its own, as the loaders' files are.
class NamedBytes : public io::ByteArrayInputStream {
 public:
  // Only toString is overridden, so this stays a byte-array stream with a name supplied by an
  // override.
  explicit NamedBytes(const Bytes& b) : io::ByteArrayInputStream(b.data(), int(b.size())) {}
  lang::String toString() const override { return "ByteArrayInputStream"; }
};

// Over a byte-array stream the typed reads take their bytes in place; over any other
// stream they go through read(). Cut at every length, a run of records reads the same
// values, fails at the same read with the same message, and leaves the same bytes.
TEST(DataInputStream, BytesReadInPlaceGiveWhatReadingThroughTheStreamGives) {
  const Bytes record = {0xFF, 0xFE, 0x00, 0x00, 0x01, 0x00, 0xC0, 0x49, 0x0F, 0xDB, 0x40, 0x09, 0x21,
                        0xFB, 0x54, 0x44, 0x2D, 0x18, 0x9C, 0x01, 0x00, 0x03, 'a', 'b', 'c', 0x00, 0x02,
                        'x', 0xE9, 0x00, 0x02, 'h', 'i', 0x00, 0x04, 'q', 'r', 's', 't', 0x11};
  // Reads records in a fixed order until an IOException. It records each value and the bytes
  // available after each record, then the message and the bytes left in the stream underneath.
  auto trace = [](io::DataInputStream& in, const io::InputStream& under) {
    std::string t;
    try {
      for (;;) {
        t += std::to_string(in.readShort()) + " " + std::to_string(in.readInt()) + " ";
        t += std::to_string(in.readFloat()) + " " + std::to_string(in.readDouble()) + " ";
        t += std::to_string(in.readByte()) + " " + std::to_string(int(in.readChar())) + " ";
        t += text(in.readUTF()) + " " + text(in.readUTF()) + " ";
        char buf[8];
        in.readUTF(buf, sizeof buf);
        t += std::string(buf) + " ";
        char raw[5];
        in.readFully(raw, 5);
        t += std::string(raw, 5) + " " + std::to_string(in.readBoolean()) + " ";
        t += std::to_string(in.available()) + "|";
      }
    } catch (const io::IOException& e) {
      t += zutest::message(e) + " left " + std::to_string(under.available());
    }
    return t;
  };
  // Two records plus seven extra bytes are cut to every length from 0 to the full size. Every
  // read, including reads cut partway through a value, meets the end of the stream at some cut.
  for (size_t cut = 0; cut <= 2 * record.size() + 7; ++cut) {
    Bytes b = record;
    b.insert(b.end(), record.begin(), record.end());
    for (unsigned char x : {'x', 'y', 'z', 'w', 'v', 'u', 't'}) b.push_back(x);
    b.resize(cut);
    io::ByteArrayInputStream plain(b.data(), int(b.size()));
    NamedBytes named(b);
    ForwardingStream forwarding(b);
    io::DataInputStream overPlain(&plain), overNamed(&named), overStream(&forwarding);
    // The stream reached only through read() gives the reference trace; both byte-array streams
    // must match it exactly.
    const std::string expected = trace(overStream, forwarding);
    EXPECT_EQ(trace(overPlain, plain), expected) << cut;
    EXPECT_EQ(trace(overNamed, named), expected) << cut;
  }
}

TEST(DataInputStream, MessagesNameTheStreamUnderneath) {
  CountingStream counting(3);
  io::DataInputStream in(&counting);
  EXPECT_EQ(text(in.toString()), "counting");
  EXPECT_EQ(in.available(), 3);
  // Three bytes are not enough for readInt, and the message names the stream as "counting".
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.readInt(); }), "Unexpected end of file in counting.");
}

// A stream whose read and available() throw until it is told to stop.
class FailingStream : public io::InputStream {
 public:
  // While failing is true, read and available throw. Otherwise read fills the whole request with
  // 0x01, and available reports 100.
  int read(void* data, int size) override {
    if (failing) lang::throwError(io::IOException(lang::Format("Disk gone in {0}.", "read")));
    std::memset(data, 0x01, size_t(size));
    return size;
  }
  bool seek(int, SeekMode) override { return false; }
  int available() const override {
    if (failing) lang::throwError(io::IOException(lang::Format("Disk gone in {0}.", "available")));
    return 100;
  }
  lang::String toString() const override { return "failing"; }
  bool failing = true;
};

TEST(DataInputStream, WhatTheStreamUnderneathThrowsComesThroughUnchanged) {
  FailingStream failing;
  io::DataInputStream in(&failing);
  // The stream's own exception must reach the caller with its message intact, not be replaced by
  // an end-of-file error.
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.available(); }), "Disk gone in available.");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.readInt(); }), "Disk gone in read.");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.readByte(); }), "Disk gone in read.");
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.readDouble(); }), "Disk gone in read.");
  // Nothing of a failure is left over for the reads after it.
  failing.failing = false;
  // Once failing is turned off, reads see fresh 0x01 bytes, giving 0x0101 and then 0x01010101.
  EXPECT_EQ(in.available(), 100);
  EXPECT_EQ(in.readShort(), 0x0101);
  EXPECT_EQ(in.readInt(), 0x01010101);
}

// Direct reads, skips, seeks and resets on the byte-array stream between typed reads are all seen.
// readShort takes bytes 0 and 1; the plain stream then reads 2 and skips 3; readByte gives 4; a
// seek back three bytes lets readInt take bytes 2 to 5, leaving 6.
TEST(DataInputStream, ReadsInterleaveWithTheByteArrayStreamUnderneath) {
  const Bytes b = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  io::ByteArrayInputStream plain(b.data(), int(b.size()));
  io::DataInputStream in(&plain);
  EXPECT_EQ(in.readShort(), 0x0001);
  unsigned char c = 0;
  EXPECT_EQ(plain.read(&c, 1), 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(plain.skip(1), 1);
  EXPECT_EQ(in.readByte(), 4);
  EXPECT_TRUE(plain.seek(-3, io::InputStream::SEEKMODE_CURRENT));
  EXPECT_EQ(in.readInt(), 0x02030405);
  EXPECT_EQ(plain.available(), 6);
  EXPECT_EQ(in.available(), 6);
  EXPECT_TRUE(plain.seek(-1, io::InputStream::SEEKMODE_END));
  // Seeking to one byte before the end leaves too little for a short. The failed read still
  // consumes that last byte.
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.readShort(); }),
            "Unexpected end of file in ByteArrayInputStream.");
  EXPECT_EQ(plain.available(), 0);
  plain.reset(b.data() + 8, 4);
  // After reset points the stream at bytes 8 to 11, the typed reads take them straight away.
  EXPECT_EQ(in.readInt(), 0x08090A0B);
  EXPECT_EQ(in.available(), 0);
}

// --- strings -----------------------------------------------------------------------

TEST(DataInputStream, ReadUTF) {
  const Bytes b = {0x00, 0x00,                          // empty
                   0x00, 0x03, 'a', 'b', 'c',           // abc
                   0x00, 0x03, 'x', 0xC3, 0xA9,         // x e-acute
                   0x00, 0x01, 'z',                     // shorter than the one before
                   0x00, 0x04, 'a', 0xFF, 'b', 0x80,    // bytes that do not decode are dropped
                   0x00, 0x03, 'c', 0x00, 'd',          // and so is a zero byte
                   0x00, 0x01, '!'};
  io::ByteArrayInputStream bytes(b.data(), int(b.size()));
  io::DataInputStream in(&bytes);
  // The empty string has no data, and only its two length bytes are consumed.
  EXPECT_FALSE(in.readUTF().hasData());
  EXPECT_EQ(bytes.available(), int(b.size()) - 2);
  EXPECT_EQ(text(in.readUTF()), "abc");
  EXPECT_EQ(text(in.readUTF()), "x\xC3\xA9");
  EXPECT_EQ(text(in.readUTF()), "z");
  // The length counts bytes in the stream, not characters kept: all four bytes are consumed and
  // "ab" remains.
  EXPECT_EQ(text(in.readUTF()), "ab");
  EXPECT_EQ(text(in.readUTF()), "cd");
  EXPECT_EQ(text(in.readUTF()), "!");
}

// The length is a big-endian signed 16-bit count, so 0x7FFF, which is 32767, is the longest
// string, and all of it must come back.
TEST(DataInputStream, LongestStringThatTheLengthAllows) {
  Bytes b = {0x7F, 0xFF};
  for (int i = 0; i < 32767; ++i) b.push_back(char('a' + i % 26));
  io::ByteArrayInputStream bytes(b.data(), int(b.size()));
  io::DataInputStream in(&bytes);
  const lang::String s = in.readUTF();
  ASSERT_EQ(s.length(), 32767);
  EXPECT_EQ(text(s), std::string(reinterpret_cast<const char*>(b.data() + 2), 32767));
}

// 0x8000 reads as a negative length. Both overloads refuse it after taking the two length bytes,
// so 'a' and 'b' are still left.
TEST(DataInputStream, NegativeStringLengthIsRejectedAfterTheLength) {
  const Bytes b = {0x80, 0x00, 'a', 'b'};
  for (bool intoBuffer : {false, true}) {
    io::ByteArrayInputStream bytes(b.data(), int(b.size()));
    io::DataInputStream in(&bytes);
    EXPECT_EQ(zutest::thrown<io::IOException>([&] {
                if (intoBuffer) {
                  char buf[8];
                  in.readUTF(buf, 8);
                } else {
                  in.readUTF();
                }
              }),
              "Invalid UTF-8 data in ByteArrayInputStream.");
    EXPECT_EQ(bytes.available(), 2);
  }
}

// A three-byte string needs four bytes of buffer for its terminating zero. With three it throws
// and writes nothing, but the length bytes are already consumed, leaving five. After rewinding,
// four bytes are enough.
TEST(DataInputStream, ReadUTFIntoCallersBuffer) {
  const Bytes b = {0x00, 0x03, 'a', 'b', 'c', 0x00, 0x00};
  io::ByteArrayInputStream bytes(b.data(), int(b.size()));
  io::DataInputStream in(&bytes);

  char buf[4];
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { in.readUTF(buf, 3); }), "Too small buffer (3) for UTF-8 data in ByteArrayInputStream.");
  EXPECT_EQ(std::string(buf, 4), "XXXX");  // nothing stored
  EXPECT_EQ(bytes.available(), 5);          // the length is consumed

  bytes.seek(0, io::InputStream::SEEKMODE_BEGIN);
  in.readUTF(buf, 4);
  EXPECT_EQ(std::string(buf, 4), std::string("abc\0", 4));

  // The zero-length string writes only the terminator.
  in.readUTF(buf, 1);  // the empty string fits a one-byte buffer
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(bytes.available(), 0);
}

TEST(DataInputStream, ReadChars) {
  Bytes b;
  for (int i = 0; i < 300; ++i) b.push_back(char('A' + i % 50));
  b.push_back('$');
  io::ByteArrayInputStream bytes(b.data(), int(b.size()));
  io::DataInputStream in(&bytes);
  // A count of zero or less gives an empty string and consumes nothing, so all 301 bytes remain.
  EXPECT_FALSE(in.readChars(0).hasData());
  EXPECT_FALSE(in.readChars(-3).hasData());
  EXPECT_EQ(bytes.available(), 301);
  EXPECT_EQ(text(in.readChars(300)), std::string(b.begin(), b.begin() + 300));
  EXPECT_EQ(in.readChar(), '$');
}

// readChars stops the string at the first zero byte but still consumes the whole count, so the '$'
// after the 500 bytes is the next read.
TEST(DataInputStream, ReadCharsEndsAtTheFirstZeroButConsumesTheWholeCount) {
  // Zero bytes in the first and in a later chunk of the read.
  for (int zeroAt : {0, 3, 248, 249, 260, 499}) {
    Bytes b;
    for (int i = 0; i < 500; ++i) b.push_back(char('a' + i % 26));
    b[size_t(zeroAt)] = 0;
    b.push_back('$');
    io::ByteArrayInputStream bytes(b.data(), int(b.size()));
    io::DataInputStream in(&bytes);
    EXPECT_EQ(text(in.readChars(500)), std::string(b.begin(), b.begin() + zeroAt)) << zeroAt;
    EXPECT_EQ(in.readChar(), '$') << zeroAt;
  }
}

// --- byte-array input --------------------------------------------------------------

TEST(ByteArrayInputStream, ReadSkipAndAvailable) {
  // Skipping or reading past the end returns only what was there: a 10-byte read gets the 6 bytes
  // left after skipping 4, then 0.
  const Bytes b = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  io::ByteArrayInputStream in(b.data(), 10);
  EXPECT_EQ(in.skip(4), 4);
  EXPECT_EQ(in.available(), 6);
  unsigned char buf[10] = {};
  EXPECT_EQ(in.read(buf, 10), 6);
  EXPECT_EQ(Bytes(buf, buf + 6), Bytes({4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(in.read(buf, 10), 0);
  EXPECT_EQ(in.skip(3), 0);
  EXPECT_EQ(text(in.toString()), "ByteArrayInputStream");
}

// Negative counts return 0 and leave the position where it was.
TEST(ByteArrayInputStream, NegativeCountsReadNothing) {
  const Bytes b = {1, 2, 3};
  io::ByteArrayInputStream in(b.data(), 3);
  unsigned char buf[4];
  EXPECT_EQ(in.read(buf, -1), 0);
  EXPECT_EQ(in.skip(-2), 0);
  EXPECT_EQ(in.available(), 3);
}

// The position may be anywhere from 0 to 10 inclusive. A target outside that range fails and
// leaves the position unchanged, so 7 bytes stay available after a start of 3. Mode 3 is not a
// seek mode and fails. INT_MAX from the current position fails too. Example: from 3, an offset of
// -3 from the current position lands on 0, leaving 10 bytes.
TEST(ByteArrayInputStream, Seek) {
  using S = io::InputStream;
  struct Case {
    int start;
    int offset;
    int mode;
    bool ok;
    int available;  // after the seek, of 10 bytes
  } cases[] = {
      {3, 0, S::SEEKMODE_BEGIN, true, 10},  {3, 10, S::SEEKMODE_BEGIN, true, 0},
      {3, 11, S::SEEKMODE_BEGIN, false, 7}, {3, -1, S::SEEKMODE_BEGIN, false, 7},
      {3, 2, S::SEEKMODE_CURRENT, true, 5}, {3, -3, S::SEEKMODE_CURRENT, true, 10},
      {3, -4, S::SEEKMODE_CURRENT, false, 7}, {3, 8, S::SEEKMODE_CURRENT, false, 7},
      {3, 0, S::SEEKMODE_END, true, 0},     {3, -10, S::SEEKMODE_END, true, 10},
      {3, 1, S::SEEKMODE_END, false, 7},    {3, -11, S::SEEKMODE_END, false, 7},
      {3, 0, 3, false, 7},                  {3, 2147483647, S::SEEKMODE_CURRENT, false, 7},
  };
  Bytes b(10, 9);
  for (const Case& c : cases) {
    io::ByteArrayInputStream in(b.data(), 10);
    in.skip(c.start);
    EXPECT_EQ(in.seek(c.offset, S::SeekMode(c.mode)), c.ok) << c.offset << " from " << c.mode;
    EXPECT_EQ(in.available(), c.available) << c.offset << " from " << c.mode;
  }
}

// With null data and a size, the stream holds that many zero bytes in storage of its own. The
// caller can fill that storage through data() and then read from it.
TEST(ByteArrayInputStream, NullDataGivesZerosToFillInPlace) {
  io::ByteArrayInputStream in(nullptr, 16);
  EXPECT_EQ(in.available(), 16);
  ASSERT_NE(in.data(), nullptr);
  EXPECT_EQ(Bytes(in.data(), in.data() + 16), Bytes(16, 0));
  std::memcpy(in.data(), "0123456789abcdef", 16);
  io::DataInputStream data(&in);
  EXPECT_EQ(data.readInt(), 0x30313233);

  // A default-constructed stream is empty, and a read from it returns 0 without touching the null
  // buffer.
  io::ByteArrayInputStream empty;
  EXPECT_EQ(empty.available(), 0);
  EXPECT_EQ(empty.read(nullptr, 5), 0);
}

TEST(ByteArrayInputStream, ResetReplacesAndRewinds) {
  io::ByteArrayInputStream in(reinterpret_cast<const unsigned char*>("abcdefgh"), 8);
  in.skip(5);
  // reset replaces the bytes and rewinds to the start, whatever had been read before.
  in.reset(reinterpret_cast<const unsigned char*>("xyz"), 3);
  char buf[8] = {};
  EXPECT_EQ(in.read(buf, 8), 3);
  EXPECT_EQ(std::string(buf, 3), "xyz");

  // Refilling from its own bytes, as a caller that keeps a tail does.
  in.reset(reinterpret_cast<const unsigned char*>("0123456789"), 10);
  // The new start points into the stream's current bytes, so reset must still see them while it
  // takes them in.
  in.reset(in.data() + 4, 6);
  EXPECT_EQ(in.read(buf, 8), 6);
  EXPECT_EQ(std::string(buf, 6), "456789");

  // Growing past the old storage keeps nothing stale.
  Bytes big(1000, 7);
  // After a reset with a larger block, every byte must come from the new data.
  in.reset(big.data(), 1000);
  EXPECT_EQ(in.available(), 1000);
  EXPECT_EQ(in.data()[999], 7);
}

// --- default skip ------------------------------------------------------------------

TEST(InputStream, DefaultSkipReadsInChunksAndStopsAtTheEnd) {
  // Zero and negative counts make no read at all. The default skip reads in chunks, and once the
  // stream runs dry it returns only what it got: 100 of a 600-byte request, then 0.
  CountingStream s(700);
  EXPECT_EQ(s.skip(0), 0);
  EXPECT_EQ(s.skip(-5), 0);
  EXPECT_EQ(s.reads, 0);
  EXPECT_EQ(s.skip(600), 600);
  EXPECT_EQ(s.reads, 3);  // 256 + 256 + 88
  EXPECT_EQ(s.skip(600), 100);
  EXPECT_EQ(s.skip(1), 0);
}

// --- reading whole --------------------------------------------------------------------

// A stream that states a size, then hands out at most chunk bytes per read (the text
// "abcdefghij..." repeated) and dries up after delivering bytes in all.
class TricklingStream : public io::InputStream {
 public:
  // stated fixes what available() reports, bytes is how many bytes will actually be delivered, and
  // chunk caps each read.
  TricklingStream(int stated, int bytes, int chunk) : m_stated(stated), m_left(bytes), m_chunk(chunk) {}
  int read(void* data, int size) override {
    int n = size < m_chunk ? size : m_chunk;
    if (n > m_left) n = m_left;
    if (n <= 0) return 0;
    // The letters continue from m_pos, so bytes gathered over several reads form one unbroken
    // alphabet.
    for (int i = 0; i < n; ++i) static_cast<char*>(data)[i] = char('a' + (m_pos + i) % 26);
    m_pos += n;
    m_left -= n;
    return n;
  }
  bool seek(int, SeekMode) override { return false; }
  // What is reported can differ from what is really left, and goes negative when stated is
  // negative.
  int available() const override { return m_stated - m_pos; }
  lang::String toString() const override { return "trickle"; }

 private:
  int m_stated, m_left, m_chunk, m_pos = 0;
};

// readWhole gathers the 30 stated bytes from reads of at most 7, sets the size, and puts a zero
// after the data. An empty stream gives a buffer holding just that zero and a size of 0.
TEST(InputStream, ReadWholeGathersShortReadsAndEndsWithAZero) {
  TricklingStream in(30, 30, 7);
  int size = -1;
  const std::unique_ptr<char[]> bytes = io::readWhole(&in, &size);
  ASSERT_EQ(size, 30);
  EXPECT_EQ(std::string(bytes.get()), "abcdefghijklmnopqrstuvwxyzabcd");

  TricklingStream empty(0, 0, 7);
  EXPECT_EQ(io::readWhole(&empty, &size)[0], 0);
  EXPECT_EQ(size, 0);
}

TEST(InputStream, ReadWholeRefusesAStreamThatDeliversLessThanItStated) {
  struct Case {
    int stated, bytes;
    const char* failure;
    std::string message;
  } cases[] = {
      {30, 29, nullptr, "Failed to read 30 bytes from trickle"},
      {30, 0, nullptr, "Failed to read 30 bytes from trickle"},
      {-4, 0, nullptr, "Failed to read -4 bytes from trickle"},
      {30, 12, "Failed to read particle system {0}", "Failed to read particle system trickle"},
  };
  // When the stream delivers less than it stated, readWhole throws with the stated count and the
  // stream's name, and leaves size at -1. A failure text with {0} replaces the default message,
  // with the stream's name in place of {0}. A negative stated size is refused too.
  for (const Case& c : cases) {
    TricklingStream in(c.stated, c.bytes, 5);
    int size = -1;
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { io::readWhole(&in, &size, c.failure); }), c.message);
    EXPECT_EQ(size, -1);
  }
}

// --- byte-array output -------------------------------------------------------------

TEST(ByteArrayOutputStream, AppendsInOrder) {
  // A capacity of 0 reserves nothing, and writes of zero or a negative count add nothing.
  io::ByteArrayOutputStream out(0);
  EXPECT_EQ(out.toByteArray().size(), 0);
  EXPECT_EQ(out.toByteArray().capacity(), 0);
  EXPECT_EQ(text(out.toString()), "ByteArrayOutputStream");

  Bytes expected;
  for (int i = 0; i < 45; ++i) expected.push_back(static_cast<unsigned char>(i * 7));
  out.write(expected.data(), 5);
  out.write(expected.data() + 5, 40);
  out.write(expected.data(), 0);
  out.write(expected.data(), -4);
  // a is a reference to the stream's own array, so it reflects later writes and growth.
  const lang::Array<unsigned char>& a = out.toByteArray();
  ASSERT_EQ(a.size(), 45);
  EXPECT_EQ(Bytes(a.data(), a.data() + 45), expected);

  // Writing the stream's own bytes back to it, across a growth.
  for (int i = 0; i < 3; ++i) out.write(a.data(), a.size());
  // Each write appends the array's current bytes to itself, so the size doubles from 45 to 90, 180
  // and then 360. The bytes must still be read correctly while the storage grows under them.
  ASSERT_EQ(a.size(), 360);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Bytes(a.data() + i * 45, a.data() + i * 45 + 45), expected) << i;
}

TEST(ByteArrayOutputStream, ReservesAtLeast32Bytes) {
  // A positive capacity below 32 is raised to 32, a larger one is kept, and a negative one
  // reserves nothing.
  EXPECT_EQ(io::ByteArrayOutputStream(1).toByteArray().capacity(), 32);
  EXPECT_EQ(io::ByteArrayOutputStream(100).toByteArray().capacity(), 100);
  EXPECT_EQ(io::ByteArrayOutputStream(-1).toByteArray().capacity(), 0);
}

}  // namespace
