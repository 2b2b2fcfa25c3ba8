// Fuzz target of img::ImageReader on BMP files.

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  imgfuzz::readImage(data, size, io::FILEFORMAT_BMP);
  return 0;
}
