// Shelf packing of rectangles into a power-of-two sheet.
#include <tools/RectPacker.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tools {

namespace {

// Places the rectangles, in the given order, on shelves across a sheet `width` wide.
// Returns the height used (bottom padding included), or -1 when one is too wide.
long long shelve(std::vector<PackRect>& rects, const std::vector<size_t>& order, int padding, int width) {
  long long x = padding, y = padding, shelfHeight = 0;
  for (size_t i : order) {
    PackRect& r = rects[i];
    if (padding + static_cast<long long>(r.width) + padding > width) return -1;
    if (x + r.width + padding > width) {
      y += shelfHeight + padding;
      x = padding;
      shelfHeight = 0;
    }
    r.x = int(x);
    r.y = int(y);
    x += r.width + padding;
    shelfHeight = std::max<long long>(shelfHeight, r.height);
  }
  return y + shelfHeight + padding;
}

int powerOfTwoAtLeast(long long n) {
  long long p = 1;
  while (p < n) p *= 2;
  return int(std::min<long long>(p, 1LL << 30));
}

}  // namespace

bool packRects(std::vector<PackRect>& rects, int padding, int maxSize, SheetSize& size) {
  if (padding < 0 || maxSize < 1) return false;
  // Tallest first, then widest, then list order: shelves fill with rectangles of
  // nearly one height, and equal sizes keep their order so the result is repeatable.
  std::vector<size_t> order(rects.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&rects](size_t a, size_t b) {
    if (rects[a].height != rects[b].height) return rects[a].height > rects[b].height;
    return rects[a].width > rects[b].width;
  });

  // Try every power-of-two width and keep the sheet of the smallest area; on equal
  // areas the first found wins, the one closest to square among them.
  std::vector<PackRect> best;
  SheetSize bestSize;
  long long bestArea = -1;
  for (long long width = 1; width <= maxSize; width *= 2) {
    std::vector<PackRect> trial = rects;
    const long long used = shelve(trial, order, padding, int(width));
    if (used < 0 || used > maxSize) continue;
    const int height = powerOfTwoAtLeast(used);
    if (height > maxSize) continue;
    const long long area = width * height;
    const long long skew = std::abs(width - height), bestSkew = std::abs(bestSize.width - bestSize.height);
    if (bestArea < 0 || area < bestArea || (area == bestArea && skew < bestSkew)) {
      best = trial;
      bestSize = SheetSize{int(width), height};
      bestArea = area;
    }
  }
  if (bestArea < 0) return false;
  rects = best;
  size = bestSize;
  return true;
}

}  // namespace tools
