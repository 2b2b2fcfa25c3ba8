/*
 * Reads a PNG file through libpng's simplified API into a Screenshot of 8-bit RGBA bytes. On
 * failure it throws std::runtime_error with the path and libpng's message.
 */
#include "support/PngReader.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace zutest {

framework::Screenshot readPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) throw std::runtime_error(path + ": " + png.message);
  png.format = PNG_FORMAT_RGBA;
  framework::Screenshot picture;
  picture.width = int(png.width);
  picture.height = int(png.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 asks for packed rows, top row first.
  if (!png_image_finish_read(&png, nullptr, picture.rgba.data(), 0, nullptr))
    throw std::runtime_error(path + ": " + png.message);
  return picture;
}

}  // namespace zutest
