#include <lang/Math.h>

#include <climits>
#include <cstdlib>

namespace lang {

int Integer::parse(const char* s, const char** end, int* /*error*/) {
  char* stop = nullptr;
  const long v = std::strtol(s, &stop, 10);
  if (end) *end = stop;
  // long is 64-bit here: clamp to what the result can hold.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

}  // namespace lang
