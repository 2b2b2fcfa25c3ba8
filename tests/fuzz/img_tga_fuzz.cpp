// Fuzz target of img::ImageReader on TGA files.

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  imgfuzz::readImage(data, size, io::FILEFORMAT_TGA);
  return 0;
}
