// The file cipher: AES-256-CBC with a zero IV and PKCS#7 padding. Round trips, the
// standard's answers, keys of other lengths, and every way a decryption is refused.
#include "support/ByteArrays.h"

#include <encrypt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = lang::Array<unsigned char>;

using zutest::hexBytes;
using zutest::hexOf;
using zutest::toBytes;
using zutest::toString;

// Text that tells every offset apart.
std::string text(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 26) % 26);
  return s;
}

const Bytes& key() {
  static const Bytes k = hexBytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  return k;
}

bool allZero(const Bytes& a) {
  for (int i = 0; i < a.size(); ++i)
    if (a[i]) return false;
  return true;
}

TEST(Encrypt, RoundTripsEveryLengthAroundTheBlockSize) {
  for (size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 1000, 200 * 1024}) {
    SCOPED_TRACE(n);
    const Bytes plain = toBytes(text(n));
    Bytes cipher, back;
    ASSERT_TRUE(encrypt(key(), plain, cipher));
    // PKCS#7 always pads: a whole extra block when the length is a multiple of 16.
    EXPECT_EQ(size_t(cipher.size()), (n / 16 + 1) * 16);
    if (n > 0) {
      EXPECT_NE(toString(cipher).substr(0, n), toString(plain));
    }
    ASSERT_TRUE(decrypt(key(), cipher, back));
    EXPECT_EQ(toString(back), toString(plain));
  }
}

// With a zero IV the first block is plain AES: the standard's ECB answer for AES-256
// (FIPS-197 / SP 800-38A F.1.5), followed by the padding block.
TEST(Encrypt, FirstBlockIsTheStandardsAes256Answer) {
  Bytes cipher;
  ASSERT_TRUE(encrypt(key(), hexBytes("6bc1bee22e409f96e93d7e117393172a"), cipher));
  ASSERT_EQ(cipher.size(), 32);
  EXPECT_EQ(hexOf(cipher).substr(0, 32), "f3eed1bdb5d2a03c064b5a7e3db181f8");
}

// The same bytes as any other AES-256-CBC implementation with a zero IV and PKCS#7
// (this answer comes from the openssl command line), so data files can be made and
// checked with ordinary tools.
TEST(Encrypt, MatchesTheCommonCbcFormatWithPadding) {
  Bytes cipher;
  ASSERT_TRUE(
      encrypt(hexBytes("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"), toBytes("x = 1\n"), cipher));
  EXPECT_EQ(hexOf(cipher), "0eba5608ca466c152a486a474207bd09");
}

TEST(Encrypt, ShortKeysArePaddedWithZerosAndLongOnesCut) {
  const Bytes plain = toBytes(text(40));
  Bytes padded = hexBytes("0102030405");
  padded.resize(32, 0);
  Bytes longer = key();
  for (int i = 0; i < 8; ++i) longer.add((unsigned char)(0xA0 + i));

  struct Case {
    const char* name;
    Bytes given, same;
  } cases[] = {
      {"short key", hexBytes("0102030405"), padded},
      {"long key", longer, key()},
      {"empty key", Bytes(), hexBytes(std::string(64, '0'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes a, b;
    ASSERT_TRUE(encrypt(c.given, plain, a));
    ASSERT_TRUE(encrypt(c.same, plain, b));
    EXPECT_EQ(toString(a), toString(b));
  }
}

TEST(Encrypt, PointerFormAndReusedOutputArray) {
  const std::string plain = text(100);
  Bytes out = toBytes(text(5000));  // a larger earlier content must not survive
  ASSERT_TRUE(encrypt(key(), reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()), out));
  EXPECT_EQ(out.size(), 112);
  Bytes back = toBytes(text(5000));
  ASSERT_TRUE(decrypt(key(), out.data(), out.size(), back));
  EXPECT_EQ(toString(back), plain);
  EXPECT_TRUE(encrypt(key(), nullptr, 0, out));
  EXPECT_EQ(out.size(), 16);
}

TEST(Decrypt, RefusesWhatIsNotCiphertextUnderTheKey) {
  Bytes good;  // 48 bytes: two blocks of text and a whole block of padding
  ASSERT_TRUE(encrypt(key(), toBytes(text(32)), good));
  ASSERT_EQ(good.size(), 48);
  auto cut = [&good](int n) {
    Bytes b = good;
    b.resize(n);
    return b;
  };
  // In CBC, flipping a bit of one block flips the same bit of the next block's plain
  // text: here the last padding byte turns from 0x10 into 0x30, which no padding is.
  Bytes badPadding = good;
  badPadding[31] ^= 0x20;
  Bytes wrongKey = key();
  wrongKey[0] ^= 1;

  struct Case {
    const char* name;
    Bytes key, input;
  } cases[] = {
      {"wrong key", wrongKey, good},
      {"cut by one block (ends in text, not padding)", key(), cut(32)},
      {"cut by one byte", key(), cut(47)},
      {"length not a multiple of 16", key(), toBytes(text(20))},
      {"one byte", key(), cut(1)},
      {"bad padding", key(), badPadding},
      {"empty", key(), Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out = toBytes("earlier content");
    EXPECT_FALSE(decrypt(c.key, c.input, out));
    // The failed result keeps no plain text: input + 16 zero bytes.
    EXPECT_EQ(out.size(), c.input.size() + 16);
    EXPECT_TRUE(allZero(out));
  }
  // The untouched ciphertext still decrypts: the cases above tested what they claim.
  Bytes out;
  EXPECT_TRUE(decrypt(key(), good, out));
  EXPECT_EQ(toString(out), text(32));
}

}  // namespace
