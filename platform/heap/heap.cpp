#include <platform/heap.h>

#include <malloc.h>

namespace platform {

namespace {

const int TRIM_THRESHOLD = 32 * 1024 * 1024;
const int MMAP_THRESHOLD = 16 * 1024 * 1024;

}  // namespace

void useFrameHeapPolicy() {
  // Setting either turns off the C library's own adjustment of both, so both are set.
  mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
}

}  // namespace platform
