#include <lang/String.h>

#include <cfloat>
#include <cmath>

namespace lang {

// Weights of the first 18 fraction digits; later digits are weighted by repeated
// multiplication by 0.1.
extern const double FRAC_TABLE[18];
const double FRAC_TABLE[18] = {1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                               1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

namespace {

enum { NO_DIGITS = 809, BAD_EXPONENT = 834 };

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double String::scanDouble(const char* s, const char** end, int* error) {
  const char* p = s;
  auto finish = [&](double v, const char* at, int code) {
    if (end) *end = at;
    if (error) *error = code;
    return v;
  };

  while (isSpace(*p)) ++p;
  double sign = 1;
  if (*p == '+' || *p == '-') {
    if (*p == '-') sign = -1;
    ++p;
  }

  bool digits = false;
  double value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    digits = true;
  }
  if (*p == '.') {
    ++p;
    double weight = 1;
    for (int i = 0; isDigit(*p); ++p, ++i) {
      weight = i < 18 ? FRAC_TABLE[i] : weight * 0.1;
      value += (*p - '0') * weight;
      digits = true;
    }
  }
  // A text without a single mantissa digit ("", "-", ".", "abc") is no number.
  if (!digits) return finish(0, p, NO_DIGITS);

  double power = 1;
  if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
    const char* q = p + 1;
    double expSign = 1;
    if (*q == '+' || *q == '-') {
      if (*q == '-') expSign = -1;
      ++q;
    }
    if (isDigit(*q)) {
      double exponent = 0;
      for (; isDigit(*q); ++q) exponent = exponent * 10 + (*q - '0');
      power = std::pow(10.0, expSign * exponent);
      p = q;
    } else if (*q != 0) {
      return finish(0, q, BAD_EXPONENT);
    }
    // An exponent letter (and sign) at the very end is not part of the number: the
    // scan ends at the letter.
  }

  // A zero mantissa stays zero whatever the exponent; otherwise anything that reaches
  // the largest finite double becomes an infinity with the number's sign.
  if (value == 0) return finish(sign * 0.0, p, 0);
  if (value >= DBL_MAX || power >= DBL_MAX) return finish(sign * HUGE_VAL, p, 0);
  const double result = value * power;
  if (result >= DBL_MAX) return finish(sign * HUGE_VAL, p, 0);
  return finish(sign * result, p, 0);
}

}  // namespace lang
