#include <lang/Math.h>

#include <lang/FormatException.h>
#include <lang/String.h>

#include <cmath>

namespace lang {

float Float::parse(const char* s, const char** end, int* error) {
  int code = 0;
  const double v = String::scanDouble(s, end, &code);
  if (error)
    *error = code;
  else if (code)
    lang::throwError(FormatException(Format("Double::parse({0}) failed", s)));
  // Doubles beyond the float range have no defined conversion; they become infinite
  // (from FLT_MAX plus half a unit in the last place, which rounds up).
  if (std::fabs(v) >= 0x1.ffffffp127) return v > 0 ? HUGE_VALF : -HUGE_VALF;
  return float(v);
}

}  // namespace lang
