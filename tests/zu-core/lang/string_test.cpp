// Pooled strings: construction, comparison, search, substrings, the c_str ring and
// the copy and scan helpers.
#include <lang/String.h>
#include <lang/UTFConverter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "support/Messages.h"

namespace {

using lang::String;

// The shared pool that holds the text blocks of strings.
lang::MemoryPool& pool() { return lang::lang_Globals::get().m_stringPool; }

using zutest::text;

// Default, null and empty constructions all give a string without a block: length 0, "" from c_str
// and data, and an unchanged pool top.
TEST(String, EmptyStringsHoldNoBlock) {
  const int top = pool().top();
  for (const String& s : {String(), String(nullptr), String("")}) {
    EXPECT_FALSE(s.hasData());
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_STREQ(s.data(), "");
  }
  EXPECT_EQ(pool().top(), top);
}

// Copy construction and assignment share one block, and the top falls only once s and both copies
// have let go.
TEST(String, CopiesShareOneBlockUntilTheLastLetsGo) {
  String s("shared text");  // the newest block: freeing it lowers the pool's top
  const int top = pool().top();
  {
    String copy(s);
    String assigned;
    assigned = s;
    EXPECT_EQ(copy.data(), s.data());
    EXPECT_EQ(assigned.data(), s.data());
    EXPECT_EQ(pool().top(), top);
    s = String();
    EXPECT_EQ(text(copy), "shared text");
    EXPECT_EQ(pool().top(), top);  // still held by the copies
  }
  EXPECT_LT(pool().top(), top);
}

TEST(String, SelfAssignmentKeepsTheText) {
  String s("self");
  String& alias = s;
  s = alias;
  EXPECT_EQ(text(s), "self");
}

// hashCode starts at 0 and takes h * 31 plus each byte read as a signed char. So "ab" is 97 * 31 +
// 98 = 3105, and the byte 0xE9 counts as -23.
TEST(String, HashCode) {
  struct Case {
    const char* text;
    int hash;
  } cases[] = {{"", 0}, {"a", 97}, {"ab", 3105}, {"\xE9", -23}, {"hello", 99162322}};
  for (const Case& c : cases) EXPECT_EQ(String(c.text).hashCode(), c.hash) << c.text;

  // Long texts wrap around in 32 bits.
  const std::string longText(100, '\xC3');
  std::uint32_t h = 0;
  // Unsigned arithmetic gives the 32-bit wraparound without signed overflow.
  for (char ch : longText) h = h * 31u + std::uint32_t(std::int32_t(static_cast<signed char>(ch)));
  EXPECT_EQ(String(longText.c_str()).hashCode(), std::int32_t(h));
}

String fillPool();

// The hash code the slow way, over the bytes of a std::string.
std::int32_t referenceHash(const std::string& t) {
  std::uint32_t h = 0;
  for (char ch : t) h = h * 31u + std::uint32_t(std::int32_t(static_cast<signed char>(ch)));
  return std::int32_t(h);
}

// Every way of making a string gives a block whose stored length and hash code agree
// with its text, and the code stays right once it is kept (asked twice, asked of a
// copy, asked after the pool moved the block).
TEST(String, LengthAndHashCodeOfEveryKindOfString) {
  const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
  const lang::UTFConverter ascii(lang::UTFConverter::ENCODING_ASCII);
  const short utf16[] = {'h', 'i', short(0xD83D), short(0xDE00), 0};
  const String base("0123456789abcdefghij");
  // The cases run through every constructor and operation that yields a string. Lengths 7, 8 and 9
  // sit around eight bytes, the 0xFF byte and the NUL are dropped by the UTF-8 converter, and the
  // surrogate pair becomes four UTF-8 bytes.
  struct Case {
    const char* what;
    String s;
    std::string expected;
  } cases[] = {
      {"C string", String("resource/name.png"), "resource/name.png"},
      {"one byte", String("x"), "x"},
      {"seven bytes", String("1234567"), "1234567"},
      {"eight bytes", String("12345678"), "12345678"},
      {"nine bytes", String("123456789"), "123456789"},
      {"high bytes", String("\xE9t\xE9 \xC3\x9F"), "\xE9t\xE9 \xC3\x9F"},
      {"ASCII through UTF-8", String("plain ascii", 11, utf8), "plain ascii"},
      {"ASCII through ASCII", String("plain ascii", 11, ascii), "plain ascii"},
      {"UTF-8 decoded", String("a\xC3\xA9\xFF" "b", 5, utf8), "a\xC3\xA9" "b"},
      {"NUL dropped", String("a\0b", 3, utf8), "ab"},
      {"UTF-16", String::fromUTF16(utf16), "hi\xF0\x9F\x98\x80"},
      {"substring", base.substring(3, 17), "3456789abcdefg"},
      {"concatenation", base + String("XY"), "0123456789abcdefghijXY"},
      {"concatenation with C text", String("ab") + "c", "abc"},
      {"upper case", String("straße").toUpperCase(), "STRAßE"},
      {"hash code 0", String("\x01\xE1"), "\x01\xE1"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.s.length(), int(c.expected.size()));
    EXPECT_EQ(text(c.s), c.expected);
    EXPECT_EQ(int(std::strlen(c.s.data())), c.s.length());
    EXPECT_EQ(c.s.hashCode(), referenceHash(c.expected));
    EXPECT_EQ(c.s.hashCode(), referenceHash(c.expected)) << "kept";
    EXPECT_EQ(String(c.s).hashCode(), referenceHash(c.expected)) << "copy";
  }
  // "\x01\xE1" hashes to 1 * 31 + (-31) = 0, so a hash that really is zero must still come out
  // right when asked again.
  EXPECT_EQ(String("\x01\xE1").hashCode(), 0);
  // fillPool followed by a 64-byte string forces growth, so every case's block has moved before
  // the second round of checks.
  String pad = fillPool();
  String(std::string(64, 'g').c_str());  // grows the pool, moving every block
  for (Case& c : cases) {
    EXPECT_EQ(c.s.hashCode(), referenceHash(c.expected)) << c.what;
    EXPECT_EQ(c.s.length(), int(c.expected.size())) << c.what;
  }
}

// Lengths 0 to 69, where every third byte is 0x80 or above, so negative bytes show up at many
// positions.
TEST(String, HashCodeOfTextsOfEveryLength) {
  std::string t;
  for (int n = 0; n < 70; ++n) {
    const String s(t.c_str());
    ASSERT_EQ(s.length(), n);
    ASSERT_EQ(s.hashCode(), referenceHash(t)) << n;
    t += char(n % 3 == 0 ? 0x80 + n : 'a' + n % 26);
  }
}

// compareTo orders bytes as unsigned, so 0xE9 sorts after 'z' even though the hash treats it as
// negative. Only the sign of the result is checked, from both sides and against a C string.
TEST(String, CompareToIsBytewise) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"ab", "abc", -1},
               {"", "", 0},       {"", "a", -1},      {"\xE9", "z", 1}};
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(String(c.a).compareTo(String(c.b))), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(String(c.a).compareTo(c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(String(c.b).compareTo(c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

// The search starts at from, inclusive. Starting at the length, or looking for the terminating
// NUL, gives -1.
TEST(String, IndexOf) {
  struct Case {
    const char* text;
    char c;
    int from, index;
  } cases[] = {{"", 'x', 0, -1},     {"hello", 'l', 3, 3}, {"hello", 'l', 0, 2},
               {"hello", 'h', 1, -1}, {"hello", 'o', 5, -1}, {"hello", '\0', 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(String(c.text).indexOf(c.c, c.from), c.index) << c.text << " " << c.from;
}

// substring(begin, end) excludes end. Empty or inverted ranges, and a start at the length, give a
// string without a block and leave the top alone.
TEST(String, Substring) {
  const String s("hello world");
  const int top = pool().top();
  EXPECT_FALSE(s.substring(3, 3).hasData());
  EXPECT_FALSE(s.substring(5, 2).hasData());
  EXPECT_FALSE(s.substring(11).hasData());
  EXPECT_EQ(pool().top(), top);
  EXPECT_EQ(text(s.substring(0, 5)), "hello");
  EXPECT_EQ(text(s.substring(6)), "world");
  EXPECT_EQ(text(s.substring(0)), "hello world");
}

// Only ASCII a to z change, and bytes 0x80 and above pass through untouched.
TEST(String, ToUpperCaseLeavesMultiByteCharactersAlone) {
  EXPECT_EQ(text(String("stra\xC3\x9F" "e").toUpperCase()), "STRA\xC3\x9F" "E");
  EXPECT_EQ(text(String("a-z {} 09 \xE9").toUpperCase()), "A-Z {} 09 \xE9");
  EXPECT_FALSE(String().toUpperCase().hasData());
}

TEST(String, Concatenation) {
  const int top = pool().top();
  // Two empty operands allocate nothing, whereas a non-empty operand joined with an empty one
  // still gets a block of its own.
  EXPECT_FALSE((String() + String()).hasData());
  EXPECT_FALSE((String() + "").hasData());
  EXPECT_EQ(pool().top(), top);

  const String ab("ab");
  const String joined = ab + String();
  EXPECT_EQ(text(joined), "ab");
  EXPECT_NE(joined.data(), ab.data());  // a block of its own
  EXPECT_EQ(text(ab + ab), "abab");
  EXPECT_EQ(text(ab + "cd"), "abcd");
  EXPECT_EQ(text(String() + "cd"), "cd");
}

// Makes the pool's next allocation of more than a few bytes grow the buffer, which
// moves every block to a new one and frees the old.
String fillPool() {
  // Compacting first makes size minus top the whole free room.
  pool().compact();
  // The padding string takes nearly all of that room, and it never asks for fewer than 1
  // character, so it is never empty.
  const int room = pool().size() - pool().top() - 12 - 1 - 4;
  return String(std::string(room > 1 ? room : 1, 'p').c_str());
}

// decodeUTF8 copies plain ASCII a word at a time and hands anything else to the
// decoder: for every length around the word sizes, with an odd byte at every place,
// it gives what the constructor with a UTF-8 converter gives.
TEST(String, DecodeUTF8GivesWhatTheUTF8ConverterGives) {
  const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
  const std::vector<std::string> odd = {
      std::string(1, '\0'), "\x7F", "\x80", "\xFF", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\x01"};
  // Lengths 0 to 26 cover several multiples of four and eight bytes. Each odd sequence is inserted
  // at every position from 0 to n and compared on text, length and hash.
  for (int n = 0; n <= 26; ++n) {
    std::string plain;
    for (int i = 0; i < n; ++i) plain += char('a' + i % 26);
    std::vector<std::string> texts = {plain};
    for (const std::string& o : odd)
      for (int at = 0; at <= n; ++at) texts.push_back(plain.substr(0, at) + o + plain.substr(at));
    for (const std::string& t : texts) {
      const String expected(t.data(), int(t.size()), utf8);
      const String got = lang::decodeUTF8(t.data(), int(t.size()));
      ASSERT_EQ(text(got), text(expected)) << n << " " << t;
      ASSERT_EQ(got.length(), expected.length());
      ASSERT_EQ(got.hashCode(), expected.hashCode());
    }
  }
  // A null pointer, a zero length or a negative length gives an empty string.
  EXPECT_FALSE(lang::decodeUTF8(nullptr, 4).hasData());
  EXPECT_FALSE(lang::decodeUTF8("abc", 0).hasData());
  EXPECT_FALSE(lang::decodeUTF8("abc", -1).hasData());
}

// Each block first fills the pool, so that the operation's own allocation grows it and moves a and
// b. Their text must be read after the move or copied before it.
TEST(String, OperationsSurviveThePoolMovingTheirSources) {
  const String a(std::string(300, 'a').c_str());
  const String b(std::string(200, 'b').c_str());
  {
    String pad = fillPool();
    EXPECT_EQ(text(a + b), std::string(300, 'a') + std::string(200, 'b'));
  }
  {
    String pad = fillPool();
    EXPECT_EQ(text(a.substring(10, 290)), std::string(280, 'a'));
  }
  {
    String pad = fillPool();
    EXPECT_EQ(text(a.toUpperCase()), std::string(300, 'A'));
  }
  // Sources given as pool addresses are copied before the allocation can move them.
  {
    String pad = fillPool();
    EXPECT_EQ(text(String(a.data())), std::string(300, 'a'));
  }
  {
    String pad = fillPool();
    EXPECT_EQ(text(b + a.data()), std::string(200, 'b') + std::string(300, 'a'));
  }
  {
    String pad = fillPool();
    EXPECT_EQ(text(lang::decodeUTF8(a.data(), 300)), std::string(300, 'a'));
  }
  {
    String pad = fillPool();  // a short text, as a data file's names are
    EXPECT_EQ(text(lang::decodeUTF8(a.data() + 5, 12)), std::string(12, 'a'));
  }
}

// Of 20000 strings a third are dropped at once and half the rest later, leaving holes. Then 2000
// short-lived strings of 1 to 500 bytes churn the pool, and the surviving half must keep their
// text.
TEST(String, ManyStringsKeepTheirTextThroughCompactionAndGrowth) {
  std::vector<String> kept;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    std::string t = "item " + std::to_string(i) + std::string(i % 97, char('a' + i % 26));
    String s(t.c_str());
    if (i % 3 != 0) {
      kept.push_back(s);
      expected.push_back(t);
    }
  }
  for (size_t i = 0; i < kept.size(); i += 2) kept[i] = String();
  for (int i = 0; i < 2000; ++i) String(std::string(i % 500 + 1, 'z').c_str());
  for (size_t i = 1; i < kept.size(); i += 2) ASSERT_EQ(text(kept[i]), expected[i]) << i;
}

// c_str copies into a 2000-byte ring in the globals. The 1000 characters and their NUL take 1001
// bytes, and the 1201 needed next do not fit in the remaining 999, so that copy starts again at 0.
TEST(String, CStrRingWrapsAndNeverSplitsACopy) {
  lang::lang_Globals& g = lang::lang_Globals::get();
  const String t1000(std::string(1000, 'x').c_str());
  const String t1200(std::string(1200, 'y').c_str());

  // Setting m_ringPos directly pins where the next copy goes.
  g.m_ringPos = 0;
  const char* first = t1000.c_str();
  EXPECT_EQ(first, g.m_ring);
  EXPECT_EQ(g.m_ringPos, 1001);
  const char* second = t1200.c_str();
  EXPECT_EQ(second, g.m_ring);  // does not fit behind the first: back to the start
  EXPECT_EQ(std::string(second), std::string(1200, 'y'));

  // A copy that ends on the ring's last byte sends the next one back to the start.
  g.m_ringPos = 0;
  const String t1999(std::string(1999, 'z').c_str());
  EXPECT_EQ(t1999.c_str(), g.m_ring);
  EXPECT_EQ(g.m_ringPos, 2000);
  EXPECT_EQ(String("a").c_str(), g.m_ring);

  // The empty string takes its NUL.
  g.m_ringPos = 10;
  EXPECT_EQ(String().c_str(), g.m_ring + 10);
  EXPECT_EQ(g.m_ringPos, 11);
}

// c_str keeps only the first 1999 bytes, as much as the ring holds with its NUL, while length,
// data and get see all 2403.
TEST(String, LongTextsAreCutByCStrButNotByLengthBasedAccess) {
  const std::string longText = std::string(2400, 'q') + "end";
  const String s(longText.c_str());
  EXPECT_EQ(std::string(s.c_str()), longText.substr(0, 1999));
  EXPECT_EQ(s.length(), int(longText.size()));
  EXPECT_EQ(std::string(s.data(), s.length()), longText);
  std::vector<char> buf(longText.size() + 1);
  s.get(buf.data(), int(buf.size()));
  EXPECT_EQ(std::string(buf.data()), longText);
}

// get(buf, size) copies at most size - 1 bytes and terminates them. getChars copies [begin, end)
// without a terminator, so "ell" leaves the fourth byte '#', and an empty range writes nothing.
TEST(String, CopyingIntoCallerBuffers) {
  char buf[8];
  std::memset(buf, '#', sizeof(buf));
  String("hello").get(buf, 4);
  EXPECT_STREQ(buf, "hel");
  String().get(buf, 4);
  EXPECT_STREQ(buf, "");

  std::memset(buf, '#', sizeof(buf));
  String("hello").getChars(1, 4, buf);
  EXPECT_EQ(std::string(buf, 4), "ell#");
  String("hello").getChars(3, 3, buf);
  EXPECT_EQ(buf[0], 'e');

  EXPECT_EQ(String("hello").charAt(1), 'e');
  // charAt returns a plain char, so 0xE9 reads back as -23.
  EXPECT_EQ(String("\xE9").charAt(0), char(-23));
}

// size counts the terminating NUL, and the result says whether the whole source fit. Nothing is
// ever written at or past buf[size].
TEST(String, CpyAndCatAlwaysTerminate) {
  struct Case {
    const char* dst;  // existing text, for cat; null for cpy
    const char* src;
    int size;
    const char* result;
    bool complete;
  } cases[] = {
      {nullptr, "hello", 4, "hel", false}, {nullptr, "abc", 4, "abc", true},
      {nullptr, "", 1, "", true},          {nullptr, "a", 1, "", false},
      {"ab", "cd", 8, "abcd", true},       {"ab", "cdef", 4, "abc", false},
      {"abc", "d", 4, "abc", false},       {"", "", 1, "", true},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, '#', sizeof(buf));
    bool complete;
    if (c.dst) {
      std::strcpy(buf, c.dst);
      // With "abc" already in a 4-byte buffer, cat has no room left, adds nothing and reports
      // false.
      complete = String::cat(buf, c.size, c.src);
    } else {
      complete = String::cpy(buf, c.size, c.src);
    }
    EXPECT_STREQ(buf, c.result) << (c.dst ? c.dst : "") << " + " << c.src << " in " << c.size;
    EXPECT_EQ(complete, c.complete) << c.src << " in " << c.size;
    EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
  }
  char buf[4];
  EXPECT_TRUE(String::cpy(buf, 4, String("abc")));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(String::cpy(buf, 4, String()));
  EXPECT_STREQ(buf, "");
}

// scanString skips whitespace, including \v and \f, then copies at most size - 1 bytes of the next
// token and returns how many it copied. It moves end past the whole token even when the copy is
// cut, so "  foo bar" in 3 bytes gives "fo" with end at 5.
TEST(String, ScanString) {
  struct Case {
    const char* s;
    int size;
    const char* token;
    int copied, end;
  } cases[] = {{"  foo bar", 3, "fo", 2, 5},  {"  foo bar", 16, "foo", 3, 5},
               {"\t\r\n\v\fx", 16, "x", 1, 6}, {"   ", 16, "", 0, 3},
               {"", 16, "", 0, 0},             {"word", 1, "", 0, 4}};
  for (const Case& c : cases) {
    char buf[16];
    const char* end = nullptr;
    EXPECT_EQ(String::scanString(c.s, buf, c.size, &end), c.copied) << c.s;
    EXPECT_STREQ(buf, c.token) << c.s;
    EXPECT_EQ(end - c.s, c.end) << c.s;
  }
  char buf[4];
  // A null end pointer is accepted.
  EXPECT_EQ(String::scanString("x y", buf, 4, nullptr), 1);
}

}  // namespace
