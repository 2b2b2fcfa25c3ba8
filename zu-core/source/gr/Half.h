#ifndef GR_HALF_H
#define GR_HALF_H

// IEEE 754 half precision, shared by the float pixel formats and the half vertex
// components. Private to the gr sources.

#include <cstdint>
#include <cstring>

namespace gr {

inline uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline float bitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Half to single: exact for every half value. Subnormals are normalised; infinities
// and NaN (with their payload's top bits) are kept.
inline float halfToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h & 0x8000) << 16;
  const uint32_t exp = (h >> 10) & 0x1F;
  uint32_t mant = h & 0x3FF;
  if (exp == 0x1F) return bitsFloat(sign | 0x7F800000 | (mant << 13));
  if (exp != 0) return bitsFloat(sign | ((exp + 112) << 23) | (mant << 13));
  if (mant == 0) return bitsFloat(sign);
  // A subnormal is mant x 2^-24; shift its leading one up to the implicit bit.
  int e = 113;
  while ((mant & 0x400) == 0) {
    mant <<= 1;
    --e;
  }
  return bitsFloat(sign | (uint32_t(e) << 23) | ((mant & 0x3FF) << 13));
}

// Single to half. The first dropped mantissa bit rounds the magnitude up (a carry
// may reach the exponent, and from the largest finite half on to infinity);
// magnitudes too large give infinity with the sign; NaN stays NaN; magnitudes below
// the smallest subnormal (2^-24) give +0, whatever their sign.
inline uint16_t floatToHalf(float f) {
  const uint32_t u = floatBits(f);
  const uint32_t sign = (u >> 16) & 0x8000;
  const int exp = int((u >> 23) & 0xFF);
  const uint32_t mant = u & 0x7FFFFF;
  if (exp == 0xFF) return uint16_t(sign | 0x7C00 | (mant ? 0x200 | (mant >> 13) : 0));
  const int e = exp - 127 + 15;  // the half's biased exponent
  if (e >= 0x1F) return uint16_t(sign | 0x7C00);
  if (e <= -10) return 0;
  if (e <= 0) {
    // Subnormal: the value (1.m x 2^(e - 15)) in units of 2^-24 is the 24-bit
    // significand shifted right by 14 - e.
    const uint32_t sig = mant | 0x800000;
    const int shift = 14 - e;
    uint32_t h = sig >> shift;
    if ((sig >> (shift - 1)) & 1) ++h;
    return uint16_t(sign | h);
  }
  uint32_t h = (uint32_t(e) << 10) | (mant >> 13);
  if (mant & 0x1000) ++h;
  return uint16_t(sign | h);
}

}  // namespace gr

#endif
