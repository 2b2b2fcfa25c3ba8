// 32-bit images in memory, read from and written to PNG files with libpng's
// simplified interface.
#include <tools/Files.h>
#include <tools/Image.h>
#include <tools/ToolError.h>

#include <png.h>

#include <cstring>

namespace tools {

namespace {

// Neither file format nor memory makes sense past this (the sheets are at most
// 32767 pixels a side); it keeps width x height x 4 far inside size_t and int.
const png_uint_32 MAX_SIDE = 32767;

}  // namespace

// src must lie wholly inside this image at (x, y); each of its rows is copied with one memcpy.
void Image::paste(const Image& src, int x, int y) {
  for (int row = 0; row < src.height; ++row)
    std::memcpy(&at(x, y + row), &src.argb[std::size_t(row) * std::size_t(src.width)],
                std::size_t(src.width) * sizeof(std::uint32_t));
}

Image readPng(const std::string& path) {
  const std::string bytes = readFile(path);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  // The signature is checked first, so a non-PNG file gets a plain message rather than libpng's.
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    throw ToolError(path + ": not a PNG file");
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    throw ToolError(path + ": damaged PNG file (" + png.message + ")");
  if (png.width == 0 || png.height == 0 || png.width > MAX_SIDE || png.height > MAX_SIDE) {
    // The header was read, so libpng's state must be freed before giving up. A width of 0 or over
    // 32767 is refused.
    png_image_free(&png);
    throw ToolError(path + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                    " pixels; sides of 1 to " + std::to_string(MAX_SIDE) + " are supported");
  }
  // Straight (not premultiplied) 8-bit RGBA, whatever the file's colour type.
  png.format = PNG_FORMAT_RGBA;
  // Sized by libpng for the chosen format, with rows packed (stride 0 below).
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
    throw ToolError(path + ": damaged PNG file (" + png.message + ")");

  Image image(int(png.width), int(png.height));
  for (std::size_t i = 0; i < image.argb.size(); ++i) {
    const png_byte* p = &rgba[4 * i];
    // Reorders each RGBA byte quadruple into one ARGB word: bytes FF 00 00 80 become 0x80FF0000.
    image.argb[i] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  return image;
}

void writePng(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.argb.size() != std::size_t(image.width) * std::size_t(image.height))
    throw ToolError(path + ": the image to write has no pixels");
  std::vector<png_byte> rgba(image.argb.size() * 4);
  for (std::size_t i = 0; i < image.argb.size(); ++i) {
    const std::uint32_t c = image.argb[i];
    // Splits each ARGB word into R, G, B, A bytes: 0x80FF0000 gives FF 00 00 80.
    rgba[4 * i + 0] = png_byte(c >> 16);
    rgba[4 * i + 1] = png_byte(c >> 8);
    rgba[4 * i + 2] = png_byte(c);
    rgba[4 * i + 3] = png_byte(c >> 24);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // First pass: libpng reports the encoded size without writing.
  if (!png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr))
    throw ToolError(path + ": cannot encode the PNG (" + png.message + ")");
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, &bytes[0], &size, 0, rgba.data(), 0, nullptr))
    throw ToolError(path + ": cannot encode the PNG (" + png.message + ")");
  // The second pass may produce fewer bytes than estimated; the string is cut to the count
  // written.
  bytes.resize(size);
  writeFile(path, bytes);
}

}  // namespace tools
