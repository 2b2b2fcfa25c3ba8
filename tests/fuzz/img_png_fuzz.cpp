// Fuzz target of img::ImageReader on PNG files.

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Images the reader accepts but that are too large to be worth decoding here are
  // skipped by their IHDR; those it refuses for their size still go through.
  if (size >= 24) {
    auto be32 = [&](std::size_t at) {
      return std::uint64_t(data[at]) << 24 | std::uint64_t(data[at + 1]) << 16 |
             std::uint64_t(data[at + 2]) << 8 | data[at + 3];
    };
    const double bytes = double(be32(16)) * double(be32(20)) * 4;
    if (bytes > double(16 << 20) && bytes <= 2147483647.0) return 0;
  }
  imgfuzz::readImage(data, size, io::FILEFORMAT_PNG);
  return 0;
}
