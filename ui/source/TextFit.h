#ifndef UI_SOURCE_TEXTFIT_H
#define UI_SOURCE_TEXTFIT_H

#include <cmath>
#include <cstddef>

namespace ui {
namespace detail {

/// How many whole lines of lineHeight fit in height: at least 1 (the first line is always
/// drawn), and never more than a count that makes sense for any height a skin could give.
inline size_t fittingLines(float height, float lineHeight) {
  if (!(lineHeight > 0.f)) return 1;
  const double n = std::floor(double(height) / double(lineHeight));
  if (!(n >= 1.0)) return 1;
  return n > 1e6 ? size_t(1000000) : size_t(n);
}

}  // namespace detail
}  // namespace ui

#endif
