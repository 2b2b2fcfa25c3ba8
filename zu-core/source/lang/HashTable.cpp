#include <lang/HashTable.h>

#include <climits>

namespace lang {

int Hashtable_getLargerInt(int n) {
  // Primes near the powers of two from 32 to 131072 (the last one a little below).
  static const int PRIMES[] = {37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403};
  for (int p : PRIMES)
    if (p > n) return p;
  // Beyond the ladder the step stays constant. Near the int limit the result stays at
  // the limit (odd), whose bucket array no allocator can give.
  if (n > INT_MAX - 129403) return INT_MAX;
  return (n + 129403) | 1;
}

}  // namespace lang
