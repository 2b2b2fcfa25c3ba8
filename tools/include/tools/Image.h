// 32-bit images in memory, read from and written to PNG files.
#ifndef TOOLS_IMAGE_H
#define TOOLS_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

/// width x height pixels 0xAARRGGBB (straight alpha), rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;

  Image() = default;
  /// A transparent image (all pixels 0).
  Image(int w, int h) : width(w), height(h), argb(std::size_t(w) * std::size_t(h), 0) {}

  std::uint32_t& at(int x, int y) { return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }

  /// Copies the whole of src with its top-left corner at (x, y); src must fit.
  void paste(const Image& src, int x, int y);
};

/// Reads a PNG file of any colour type and depth as 8-bit RGBA. Throws ToolError
/// "<path>: <reason>" for a file that cannot be read or is not a valid PNG.
Image readPng(const std::string& path);

/// Writes an 8-bit RGBA PNG (tools::writeFile). Throws ToolError naming path.
void writePng(const std::string& path, const Image& image);

}  // namespace tools

#endif
