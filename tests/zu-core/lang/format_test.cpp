// Message templates: placeholders, argument forms and the expansion into buffers and
// strings, malformed templates included.
#include <lang/Format.h>
#include <lang/FormatException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using lang::Format;
using lang::Formattable;

// Copies exactly length() bytes of the expanded lang::String, so the comparison does not rely on a
// terminating NUL.
std::string expand(const Format& f) {
  const lang::String s = f.format();
  return std::string(s.data(), s.length());
}

// Gives the expected text for a pattern through the platform's own printf rounding, so cases such
// as -1.005 under "%01.2f" match whatever that rounding yields.
std::string printed(const char* conv, double v) {
  char buf[512];
  std::snprintf(buf, sizeof(buf), conv, v);
  return buf;
}

// Each template is expanded with argument 0 "A" and argument 1 "B1". A backslash takes the next
// character literally, and a lone trailing backslash vanishes. A final '{' and a stray '}' are
// copied. "{0}{1}{0}" gives "A" + "B1" + "A" = "AB1A".
TEST(Format, TemplateGrammar) {
  struct Case {
    const char* fmt;
    std::string expected;
  } cases[] = {
      {"no placeholders", "no placeholders"},
      {"\\{0}", "{0}"},
      {"a\\\\b", "a\\b"},
      {"\\q", "q"},
      {"trailing {", "trailing {"},
      {"trailing \\", "trailing "},
      {"x}", "x}"},
      {"{0}{1}{0}", "AB1A"},
      {"{1,ignored pattern}", "B1"},
      {"", ""},
  };
  // Streaming the template after a failure shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(expand(Format(c.fmt, "A", "B1")), c.expected) << c.fmt;

  // Placeholders may appear in any order: {1} takes 4 and {0} takes "data.bin".
  EXPECT_EQ(expand(Format("Failed to read {1} bytes from {0}", "data.bin", 4)),
            "Failed to read 4 bytes from data.bin");
}

// Integer letters truncate toward zero: 255.9 under x gives "ff", and -2.9 under d gives "-2".
// Zeros set a minimum digit count with rounding, so 7.6 under 000 gives "008". A comma inside the
// pattern adds no grouping.
TEST(Format, NumberSpecs) {
  struct Case {
    const char* fmt;
    double value;
    std::string expected;
  } cases[] = {
      {"{0}", 2.5, "2.5"},
      {"{0,}", 3, "3"},
      {"{0}", 1e6, "1e+06"},
      {"{0,0}", 1e6, "1000000"},
      {"{0,0.00}", -1.005, printed("%01.2f", -1.005)},
      {"{0,#.##}", 2.345, printed("%.2f", 2.345)},
      {"{0,000}", 7.6, "008"},
      {"{0,#,##0.0}", 1234.56, "1234.6"},
      {"{0,#}", 2.5, "2"},
      {"{12}", 2.5, "2.5"},  // one digit only: '2' is the pattern and ignored
      {"{0,x}", 255.9, "ff"},
      {"{0,X}", 255, "FF"},
      {"{0,x}", -1, "ffffffff"},
      {"{0,d}", 2.9, "2"},
      {"{0,d}", -2.9, "-2"},
      {"{0,i}", 42, "42"},
      {"{0,00x.00}", 12, "c"},  // the integer letter ends the reading
      // Integer patterns saturate instead of converting out of range.
      {"{0,d}", 1e10, "2147483647"},
      {"{0,d}", -1e10, "-2147483648"},
      {"{0,d}", std::numeric_limits<double>::quiet_NaN(), "0"},
      {"{0,d}", std::numeric_limits<double>::infinity(), "2147483647"},
      // Renderings longer than 31 characters come out whole.
      {"{0,0.00}", 1e40, printed("%01.2f", 1e40)},
      {"{0,0.0000000000000000000000000000000000000000}", 0.5, printed("%01.40f", 0.5)},
  };
  for (const Case& c : cases) {
    // "{12}" reads only '1' as the index, so this case passes the value as argument 1 behind a
    // 0.0.
    if (c.fmt == std::string("{12}"))
      EXPECT_EQ(expand(Format(c.fmt, 0.0, c.value)), c.expected) << c.fmt;
    else
      EXPECT_EQ(expand(Format(c.fmt, c.value)), c.expected) << c.fmt << " " << c.value;
  }
  // A string argument ignores the pattern, even an integer letter.
  EXPECT_EQ(expand(Format("{0,x}", "text ignores patterns")), "text ignores patterns");
}

TEST(Format, UpToFourArgumentsInAnyOrder) {
  EXPECT_EQ(expand(Format("{3}{2}{1}{0}", 1, 2, 3, 4)), "4321");
  EXPECT_EQ(expand(Format("{0}", lang::String("shared"))), "shared");
  // A null C string expands to nothing.
  EXPECT_EQ(expand(Format("[{0}]", static_cast<const char*>(nullptr))), "[]");
  EXPECT_EQ(expand(Format()), "");
}

// format(buf, n) stores at most n-1 characters plus a NUL and returns the full length plus one.
// "abcdef" with n = 4 stores "abc" and returns 7. buf[4] keeps its '#'.
TEST(Format, BufferExpansionCutsAndCountsTheWhole) {
  char buf[16];
  std::memset(buf, '#', sizeof(buf));
  EXPECT_EQ(Format("abcdef").format(buf, 4), 7);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[4], '#');

  // A string argument longer than the room left is cut; the count stays whole.
  std::memset(buf, '#', sizeof(buf));
  // "ab" + "0123456789" + "yz" is 14 characters, so 15 comes back while only 7 fit.
  EXPECT_EQ(Format("ab{0}yz", "0123456789").format(buf, 8), 15);
  EXPECT_STREQ(buf, "ab01234");
  EXPECT_EQ(buf[8], '#');

  // So is a number, and whatever follows it.
  std::memset(buf, '#', sizeof(buf));
  // "123456 and more" is 15 characters, giving 16.
  EXPECT_EQ(Format("{0} and {1}", 123456.0, "more").format(buf, 4), 16);
  EXPECT_STREQ(buf, "123");

  // With n = 1 only the NUL fits.
  EXPECT_EQ(Format("abcdef").format(buf, 1), 7);
  EXPECT_STREQ(buf, "");
  std::memset(buf, '#', sizeof(buf));
  // With n = 0 nothing is written, not even the NUL, yet the count is still returned.
  EXPECT_EQ(Format("abc{0}", "def").format(buf, 0), 7);
  EXPECT_EQ(Format("abc{0}", "def").format(nullptr, -3), 7);
  EXPECT_EQ(buf[0], '#');
}

TEST(Format, LongExpansionsComeOutWhole) {
  const std::string part(300, 'x');
  const Format f("{0}{1}", part.c_str(), part.c_str());
  // A second expansion gives the same text, so format() keeps no state between calls.
  EXPECT_EQ(expand(f), part + part);
  EXPECT_EQ(expand(f), part + part);  // expanding is pure

  const std::string edge(510, 'e');  // 511 with the NUL: the stack buffer's limit
  // With the '.' the expansion is 511 characters, 512 bytes with the NUL: one past that limit. The
  // next case sits exactly on it.
  EXPECT_EQ(expand(Format("{0}.", edge.c_str())), edge + ".");
  EXPECT_EQ(expand(Format("{0}", edge.c_str())), edge);
}

// Positions are zero-based. An index error reports the digit after '{'. A missing '}' reports the
// last digit read: in "x{0} {1" that digit is at 6.
TEST(Format, MalformedTemplatesThrowWithTheirPosition) {
  struct Case {
    const char* fmt;
    const char* message;
  } cases[] = {
      {"{5}", "Failed to format \"{5}\", invalid argument index at 1"},
      {"{2}", "Failed to format \"{2}\", invalid argument index at 1"},
      {"{}", "Failed to format \"{}\", argument index not found at 1"},
      {"{a}", "Failed to format \"{a}\", digit expected at 1"},
      {"ab{0", "Failed to format \"ab{0\", '}' not found after 3"},
      {"ok {0} then {", "ok {0} then {"},  // a trailing '{' is literal
      {"x{0} {1", "Failed to format \"x{0} {1\", '}' not found after 6"},
  };
  for (const Case& c : cases) {
    const Format f(c.fmt, "A", "B");
    char buf[64];
    try {
      f.format(buf, sizeof(buf));
      // The one case that expands stores its own text, with "{0}" at offsets 3 to 5 replaced by
      // argument "A".
      EXPECT_EQ(std::string(buf), std::string(c.message).replace(3, 3, "A")) << c.fmt;
    } catch (const lang::FormatException& e) {
      EXPECT_EQ(expand(e.getMessage()), c.message) << c.fmt;
    }
  }

  // What was stored before the error stays, and the format itself is unchanged.
  const Format f("abc{9}", "A");
  char buf[16];
  // Index 9 has no argument, so the expansion throws after "abc" has been stored.
  EXPECT_THROW(f.format(buf, sizeof(buf)), lang::FormatException);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // The same Format throws again, so the failed call left it unchanged.
  EXPECT_THROW(f.format(), lang::FormatException);
}

}  // namespace
