// Picture decoding (PNG through the engine's image reader, JPEG through libjpeg) and PNG
// encoding (libpng) for the archives.

#include <system/VTConfig.h>
#include <system/VTImage.h>

#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Throwable.h>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Compared against the first eight bytes in decode to choose the PNG path.
const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool withinLimits(unsigned long width, unsigned long height) {
  // Both sides must be between 1 and MAX_IMAGE_SIDE, and their product at most MAX_IMAGE_PIXELS.
  // Because each side is capped first, the product cannot overflow.
  return width > 0 && height > 0 && width <= unsigned(VTConfig::MAX_IMAGE_SIDE) &&
         height <= unsigned(VTConfig::MAX_IMAGE_SIDE) && width * height <= (unsigned long)VTConfig::MAX_IMAGE_PIXELS;
}

unsigned long bigEndian32(const std::string& b, size_t at) {
  // Reads four bytes, most significant first. For example, 00 00 01 00 gives 256. The caller
  // guarantees that at + 3 is in range.
  return (unsigned long)(unsigned char)b[at] << 24 | (unsigned long)(unsigned char)b[at + 1] << 16 |
         (unsigned long)(unsigned char)b[at + 2] << 8 | (unsigned long)(unsigned char)b[at + 3];
}

std::shared_ptr<const VTImage> decodePNG(const std::string& bytes) {
  // The reader decodes the whole picture as it reads the header: check the size first.
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return nullptr;
  // Offsets 16 and 20 follow the four bytes checked at 12, where the header chunk's width and
  // height sit.
  const unsigned long width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
  if (!withinLimits(width, height)) return nullptr;
  try {
    io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    const int w = reader.surfaceWidth(), h = reader.surfaceHeight();
    // Checked again on the reader's own numbers, because the buffer below is sized from them.
    if (!withinLimits((unsigned long)w, (unsigned long)h)) return nullptr;
    std::vector<std::uint8_t> rgba(size_t(w) * size_t(h) * 4);
    // Rows are written tightly at w * 4 bytes each, the layout rgba() promises.
    reader.readSurface(rgba.data(), w * 4, w, h, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, gr::SurfaceFormat::SURFACE_UNKNOWN);
    // The source bytes are kept as the PNG form, so pngData never re-encodes a PNG input.
    return std::make_shared<const VTImage>(w, h, std::move(rgba), bytes);
  } catch (const lang::Throwable&) {
    return nullptr;
  }
}

// The manager must stay the first member. libjpeg holds a pointer to it, and jpegFail casts that
// pointer back to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's error exit must not return, so it jumps back to the setjmp in decodeJPEGInto.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}

// Everything that lives across the setjmp is plain data owned outside this frame.
bool decodeJPEGInto(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  error.manager.emit_message = jpegQuiet;
  // Reached again with a nonzero result after jpegFail. The decompressor is destroyed and the call
  // reports failure.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
  // The size limits are applied from the header alone, before any pixel memory is allocated.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !withinLimits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Asks libjpeg for four bytes per pixel, so scanlines land directly in the RGBA layout.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  width = int(info.output_width);
  height = int(info.output_height);
  rgba.assign(size_t(width) * size_t(height) * 4, 0);
  // Each call decodes one scanline into its row at output_scanline * width * 4.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgba.data() + size_t(info.output_scanline) * size_t(width) * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

struct PngSink {
  std::string* out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t size) {
  // Appends each chunk libpng emits to the caller's string.
  static_cast<PngSink*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), size);
}
void pngFlush(png_structp) {}
// Jumps back to the setjmp in encodePNG. libpng's warnings are dropped by pngQuiet.
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// Empty when libpng fails (it cannot, short of memory).
std::string encodePNG(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::string out;
  PngSink sink{&out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
  if (!png) return std::string();
  png_infop info = png_create_info_struct(png);
  // The jump target is set only once both structs exist, so the failure path can destroy whatever
  // was created.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // Throws away partial output, so any failure yields an empty string.
    out.clear();
    return out;
  }
  png_set_write_fn(png, &sink, pngWrite, pngFlush);
  // Writes 8 bits per channel with alpha, not interlaced, matching the rgba() layout.
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + size_t(y) * size_t(width) * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

VTImage::VTImage(int width, int height, std::vector<std::uint8_t> rgba, std::string png)
    : m_width(width), m_height(height), m_rgba(std::move(rgba)), m_png(std::move(png)) {}

std::shared_ptr<const VTImage> VTImage::decode(const std::string& bytes) {
  // The byte limit is checked before the format is sniffed, so oversized input is never parsed.
  if (bytes.size() > VTConfig::MAX_IMAGE_BYTES) return nullptr;
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0) return decodePNG(bytes);
  // Three leading marker bytes select the JPEG path. Anything else returns null.
  if (bytes.size() >= 3 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xD8 && (unsigned char)bytes[2] == 0xFF) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!decodeJPEGInto(bytes, width, height, rgba)) return nullptr;
    // The PNG form is left empty, so pngData encodes it on first use.
    return std::make_shared<const VTImage>(width, height, std::move(rgba), std::string());
  }
  return nullptr;
}

const std::string& VTImage::pngData() const {
  // call_once runs the encoder once even when several threads ask together. The others wait for
  // it. If encoding fails, the empty result stays and is never retried.
  std::call_once(m_pngOnce, [this] {
    if (m_png.empty()) m_png = encodePNG(m_width, m_height, m_rgba);
  });
  return m_png;
}
