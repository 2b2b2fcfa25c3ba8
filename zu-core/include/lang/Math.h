#ifndef LANG_MATH_H
#define LANG_MATH_H

#include <climits>

namespace lang {

/// Single-precision limits and parsing.
class Float {
 public:
  /// The largest finite float.
  static constexpr float MAX_VALUE = 3.4028235e38f;
  /// The smallest normal float (not the smallest denormal).
  static constexpr float MIN_VALUE = 1.17549435e-38f;

  /// lang::String::scanDouble of s narrowed to float. When error is null and the text
  /// holds no number, throws lang::FormatException "Double::parse(s) failed"; when
  /// error is given, the code is left there and nothing is thrown. end may be null.
  static float parse(const char* s, const char** end, int* error);
};

/// 32-bit integer limits and parsing.
class Integer {
 public:
  static constexpr int MAX_VALUE = 2147483647;

  /// Decimal reading of s in the "C" locale: leading white space, one optional sign,
  /// digits; 0 when no digit comes. Values beyond the int range are clamped to it.
  /// *end (when end is not null) receives the position after the digits, or s when
  /// no digit was read. error is not written.
  static int parse(const char* s, const char** end, int* error);
};

/// Character classes.
class Character {
 public:
  /// True exactly for the codes of '0' to '9'.
  static bool isDigit(int c);
};

/// Single-precision constants.
class Math {
 public:
  /// Pi rounded to single precision.
  static constexpr float PI = 3.14159274f;

  /// The one way a number from a script, a file or a float computation becomes an
  /// integer: truncated toward zero and saturated to [lo, hi]; NaN gives 0 (clamped
  /// into the range). A plain conversion of an out-of-range value is undefined.
  static int saturateToInt(double v, int lo = INT_MIN, int hi = INT_MAX) {
    if (v != v) return 0 < lo ? lo : (0 > hi ? hi : 0);
    if (v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return int(v);
  }
};

}  // namespace lang

#endif
