// Number parsing and scanning, the saturating float-to-int conversion, and the
// number classes.
#include <lang/FormatException.h>
#include <lang/Math.h>
#include <lang/String.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

using lang::String;

const double inf = std::numeric_limits<double>::infinity();

// scanDouble skips leading whitespace and takes an optional sign, digits with at most one point,
// and an exponent introduced by e, E or D. end points just past the last character used.
TEST(ScanDouble, ReadsTheNumberAndStopsAtTheFirstCharacterOutsideIt) {
  struct Case {
    const char* s;
    double value;
    int end;  // offset of *end
    // 0 on success, 809 when no number was read, and 834 when an exponent letter with an optional
    // sign is followed by a character that is not a digit. An exponent letter at the very end is
    // simply left unread.
    int error;
  } cases[] = {
      {"  -12.5e2x", -1250, 9, 0},
      {"1e5", 100000, 3, 0},
      {"5.", 5, 2, 0},
      {".5", 0.5, 2, 0},
      {"-.25", -0.25, 4, 0},
      {"+7", 7, 2, 0},
      {"\t\n 42 rest", 42, 5, 0},
      {"3.25D-2", 0.0325, 7, 0},
      {"2E+3", 2000, 4, 0},
      {"1,5", 1, 1, 0},
      {"12abc", 12, 2, 0},
      {"0.000000000000000000001", 1e-21, 23, 0},  // beyond the 18 tabled fraction digits
      // An exponent letter (and sign) at the very end is not part of the number.
      {"1e", 1, 1, 0},
      {"1e+", 1, 1, 0},
      {"-2.5E-", -2.5, 4, 0},
      // Overflow and underflow.
      {"1e400", inf, 5, 0},
      {"-1e400", -inf, 6, 0},
      {"1e-400", 0, 6, 0},
      {"0e999", 0, 5, 0},
      {"1e99999999999999999999999999999999999999", inf, 40, 0},
      // No number.
      {".", 0, 1, 809},
      {".x", 0, 1, 809},
      {"abc", 0, 0, 809},
      {"", 0, 0, 809},
      {"   ", 0, 3, 809},
      {"-", 0, 1, 809},
      {"+e5", 0, 1, 809},
      {"1ex", 0, 2, 834},
      {"1e+x", 0, 3, 834},
      {"1e-.5", 0, 3, 834},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    int error = -1;
    const double v = String::scanDouble(c.s, &end, &error);
    // Zeros and infinities must match exactly, and other values within a relative 1e-15.
    if (c.value == 0 || std::isinf(c.value))
      EXPECT_EQ(v, c.value) << '"' << c.s << '"';
    else
      EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-15) << '"' << c.s << '"';
    EXPECT_EQ(end - c.s, c.end) << '"' << c.s << '"';
    EXPECT_EQ(error, c.error) << '"' << c.s << '"';
  }
  // "-0" keeps its sign bit, and null end and error pointers are accepted.
  EXPECT_TRUE(std::signbit(String::scanDouble("-0", nullptr, nullptr)));
  EXPECT_EQ(String::scanDouble("8.5", nullptr, nullptr), 8.5);
}

TEST(ScanDouble, HugeMantissasBecomeInfinite) {
  const std::string digits(400, '9');
  EXPECT_EQ(String::scanDouble(digits.c_str(), nullptr, nullptr), inf);
  EXPECT_EQ(String::scanDouble(("-" + digits + ".5").c_str(), nullptr, nullptr), -inf);
  EXPECT_NEAR(String::scanDouble("1.7e308", nullptr, nullptr), 1.7e308, 1e293);
}

// With a null error pointer a bad text throws a FormatException whose message reads
// Double::parse(text) failed. With an error pointer, parse returns 0 and sets a nonzero code.
TEST(FloatParse, ThrowsOnlyWhenNoErrorCodeIsAsked) {
  struct Case {
    const char* s;
  } bad[] = {{".x"}, {"abc"}, {""}, {"1ex"}};
  for (const Case& c : bad) {
    try {
      lang::Float::parse(c.s, nullptr, nullptr);
      ADD_FAILURE() << "no exception for \"" << c.s << '"';
    } catch (const lang::FormatException& e) {
      EXPECT_EQ(zutest::message(e), "Double::parse(" + std::string(c.s) + ") failed");
    }
    int error = 0;
    EXPECT_EQ(lang::Float::parse(c.s, nullptr, &error), 0.0f);
    EXPECT_NE(error, 0);
  }

  const char* end = nullptr;
  EXPECT_EQ(lang::Float::parse(" 2.5e1;", &end, nullptr), 25.0f);
  EXPECT_EQ(*end, ';');
  // Values beyond the float range become infinities of their sign, while 3.4028235e38 rounds to
  // FLT_MAX.
  EXPECT_EQ(lang::Float::parse("1e39", nullptr, nullptr), std::numeric_limits<float>::infinity());
  EXPECT_EQ(lang::Float::parse("-1e39", nullptr, nullptr), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(lang::Float::parse("3.4028235e38", nullptr, nullptr), FLT_MAX);
}

// Integer::parse reads an optional sign and decimal digits and clamps to the int range, moving end
// past every digit even when it clamps, as the 23-digit case shows. With no digits it returns 0
// and leaves end at the start, and "0x1F" stops at the x.
TEST(IntegerParse, ReadsDecimalDigitsAndClampsToInt) {
  struct Case {
    const char* s;
    int value, end;
  } cases[] = {
      {"42", 42, 2},           {"  -17x", -17, 5},          {"+8", 8, 2},
      {"abc", 0, 0},           {"", 0, 0},                   {"0x1F", 0, 1},
      {"2147483647", INT_MAX, 10}, {"2147483648", INT_MAX, 10}, {"-2147483649", INT_MIN, 11},
      {"99999999999999999999999", INT_MAX, 23},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    int error = 1234;
    EXPECT_EQ(lang::Integer::parse(c.s, &end, &error), c.value) << c.s;
    EXPECT_EQ(end - c.s, c.end) << c.s;
    // The error code is left untouched in every case here.
    EXPECT_EQ(error, 1234);
  }
  EXPECT_EQ(lang::Integer::parse("12", nullptr, nullptr), 12);
}

TEST(NumberClasses, ConstantsAndDigits) {
  EXPECT_EQ(lang::Integer::MAX_VALUE, INT_MAX);
  EXPECT_EQ(lang::Float::MAX_VALUE, FLT_MAX);
  EXPECT_EQ(lang::Float::MIN_VALUE, FLT_MIN);
  EXPECT_EQ(lang::Math::PI, float(3.14159265358979323846));
  // isDigit is true only for '0' through '9' over the whole range -1 to 255.
  for (int c = -1; c < 256; ++c) EXPECT_EQ(lang::Character::isDigit(c), c >= '0' && c <= '9') << c;
}

}  // namespace

// saturateToInt truncates toward zero and clamps to [lo, hi]. NaN gives 0 in the full int range
// and 1 in [1, 8], as if 0 were clamped into range.
TEST(MathSaturateToInt, TruncatesAndSaturates) {
  struct Case {
    double in;
    int lo, hi, out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.9, INT_MIN, INT_MAX, 2},          {-2.9, INT_MIN, INT_MAX, -2},
      {3e9, INT_MIN, INT_MAX, INT_MAX},    {-3e9, INT_MIN, INT_MAX, INT_MIN},
      {inf, INT_MIN, INT_MAX, INT_MAX},    {-inf, INT_MIN, INT_MAX, INT_MIN},
      {nan, INT_MIN, INT_MAX, 0},          {300.0, -128, 127, 127},
      {-300.0, -128, 127, -128},           {nan, 1, 8, 1},
      {2147483647.0, INT_MIN, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.out, lang::Math::saturateToInt(c.in, c.lo, c.hi)) << c.in << " in [" << c.lo << ", " << c.hi << "]";
}
