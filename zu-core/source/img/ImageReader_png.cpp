// PNG files through libpng: the header is read (and checked) when the reader is made,
// the pixels when they are asked for, straight into the caller's buffer when it wants
// the stored format at the stored size, else into a surface that is then converted.
//
// Every channel arrives as 8 bits: images below 8 bits are expanded (palettes of such
// images to RGB or RGBA), 16-bit channels are cut to their high bytes, and interlaced
// images are assembled from their passes. An 8-bit palette image stays P8 with its
// colour map. All of these transforms are set before libpng is asked for the final
// layout, so the rows it writes match the rows sized here.
//
// libpng reports a decoding error through errorhandler, which throws io::IOException.
// The exception unwinds through libpng's frames (libpng keeps no state on the stack
// that needs cleaning up, since it is built to be left by a long jump at the same
// point), and the reader's PngDecoder releases its structures when the reader lets go
// of it.

#include <img/ImageReader.h>

#include "ImageReaderImpl.h"

#include <lang/Array.h>

#include <png.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace img {

using detail::decimal;
using detail::throwCorrupt;
using detail::throwIO;

/// libpng's read callback: exactly length bytes from the reader's stream, else
/// io::IOException "Failed to read ...".
void readfunc(png_struct_def* png, unsigned char* data, size_t length);
/// libpng's warning callback; warnings are ignored.
void warninghandler(png_struct_def* png, const char* msg);
/// libpng's error callback: throws io::IOException naming the stream and libpng's
/// message. Never returns to libpng.
[[noreturn]] void errorhandler(png_struct_def* png, const char* msg);

void readfunc(png_struct_def* png, unsigned char* data, size_t length) {
  io::InputStream* in = static_cast<io::InputStream*>(png_get_io_ptr(png));
  // A short read is an error: libpng would otherwise decode whatever the buffer held.
  if (length > size_t(INT_MAX)) detail::throwShortRead(in, int64_t(length));
  ImageReader::readFully(in, data, int(length));
}

void warninghandler(png_struct_def*, const char*) {}

void errorhandler(png_struct_def* png, const char* msg) {
  const io::InputStream* in = static_cast<const io::InputStream*>(png_get_error_ptr(png));
  throwIO(lang::Format("PNG decoding failed while loading \"{0}\": {1}",
                       in ? in->toString() : lang::String("?"), msg ? msg : ""));
}

// The read and info structures, released however the decoding ends.
struct ImageReader::PngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngDecoder() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void ImageReader::PngDecoderDelete::operator()(PngDecoder* d) const { delete d; }

void ImageReader::readHeader_png() {
  unsigned char signature[8];
  const int got = m_in->read(signature, sizeof(signature));
  if (got != int(sizeof(signature)) || png_sig_cmp(signature, 0, sizeof(signature)) != 0)
    throwIO(lang::Format("png_check_sig failed while loading \"{0}\". File is not png?",
                         m_in->toString()));

  m_png.reset(new PngDecoder);
  PngDecoder& s = *m_png;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, m_in, errorhandler, warninghandler);
  if (!s.png)
    throwIO(lang::Format("png_create_read_struct failed while loading \"{0}\"", m_in->toString()));
  s.info = png_create_info_struct(s.png);
  if (!s.info)
    throwIO(lang::Format("png_create_info_struct failed while loading \"{0}\"", m_in->toString()));

  png_set_read_fn(s.png, m_in, readfunc);
  png_set_sig_bytes(s.png, 8);
  png_read_info(s.png, s.info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(s.png, s.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  const int64_t storedBits = int64_t(width) * height * png_get_channels(s.png, s.info) * depth;
  const bool hasTRNS = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
  if (depth < 8) png_set_expand(s.png);
  if (depth > 8) {
    png_set_strip_16(s.png);
    if (hasTRNS) png_set_tRNS_to_alpha(s.png);
  }
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  png_get_IHDR(s.png, s.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);

  gr::SurfaceFormat format;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: format = gr::SurfaceFormat::SURFACE_L8; break;
    case PNG_COLOR_TYPE_RGB: format = gr::SurfaceFormat::SURFACE_B8G8R8; break;
    case PNG_COLOR_TYPE_PALETTE: format = gr::SurfaceFormat::SURFACE_P8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = gr::SurfaceFormat::SURFACE_A8L8; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = gr::SurfaceFormat::SURFACE_A8B8G8R8; break;
    default: break;
  }
  if (depth != 8 || format.type() == gr::SurfaceFormat::SURFACE_UNKNOWN)
    throwCorrupt(lang::Format("PNG \"{0}\" has an unsupported layout (color type {1,d}, {2,d} bits)",
                              m_in->toString(), colorType, depth));

  // The whole image is one allocation of at most INT_MAX bytes; libpng itself allows
  // far larger images.
  const int64_t rowBytes = format.getMemoryUsage(int(width & 0x7FFFFFFF), 1);
  const int64_t total = rowBytes * int64_t(height);
  if (width > png_uint_32(INT_MAX) || height > png_uint_32(INT_MAX) || total > INT_MAX)
    throwCorrupt(lang::Format("PNG \"{0}\" is too large ({1}x{2} pixels)", m_in->toString(),
                              decimal(width), decimal(height)));
  if (png_get_rowbytes(s.png, s.info) != size_t(rowBytes))
    throwCorrupt(lang::Format("PNG \"{0}\" rows are {1} bytes, expected {2}", m_in->toString(),
                              decimal(int64_t(png_get_rowbytes(s.png, s.info))), decimal(rowBytes)));
  // Before the whole image is allocated: the stream (now at the first image data)
  // must hold what deflate, which packs at most 1032 bytes into one, could make of the
  // stored pixels.
  checkSize(width, height);
  checkAvailable(storedBits / 8 / 1032, width, height);

  if (format.type() == gr::SurfaceFormat::SURFACE_P8) {
    m_paletteFormat = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    std::memset(m_colorMap, 0xFF, sizeof(m_colorMap));
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(s.png, s.info, &palette, &entries) & PNG_INFO_PLTE) {
      for (int i = 0; i < entries && i < 256; ++i) {
        m_colorMap[4 * i + 0] = palette[i].blue;
        m_colorMap[4 * i + 1] = palette[i].green;
        m_colorMap[4 * i + 2] = palette[i].red;
      }
    }
    if (hasTRNS) {
      png_bytep alpha = nullptr;
      int alphas = 0;
      if (png_get_tRNS(s.png, s.info, &alpha, &alphas, nullptr) & PNG_INFO_tRNS) {
        for (int i = 0; i < alphas && i < 256; ++i) m_colorMap[4 * i + 3] = alpha[i];
      }
    }
  }

  m_format = format;
  m_width = int(width);
  m_height = int(height);
  m_bitsPerPixel = format.bitsPerPixel();
  m_bytesPerScanline = int(rowBytes);
  m_mipLevels = 1;
  m_surfaces = 1;

  m_surfaceData.resize(1);
  m_surfaceData[0].width = m_width;
  m_surfaceData[0].height = m_height;
}

void ImageReader::readSurface_png(void* data, int pitch, int width, int height,
                                  gr::SurfaceFormat format, const void* palette,
                                  gr::SurfaceFormat paletteFormat) {
  // The decoder goes with this call, however it ends: the stream has moved on.
  const std::unique_ptr<PngDecoder, PngDecoderDelete> png(std::move(m_png));
  if (!png) {
    readSurfaceFromSurfaceBuffer(data, pitch, width, height, format, palette, paletteFormat);
    return;
  }
  const int rowBytes = m_bytesPerScanline;
  lang::Array<png_bytep> rows;
  rows.resize(m_height);

  // What the conversion would do for the stored format is a copy of each whole row,
  // so libpng may as well write the rows in place.
  if (format.type() == m_format.type() && width == m_width && height == m_height && pitch >= rowBytes) {
    unsigned char* dst = static_cast<unsigned char*>(data);
    for (int y = 0; y < m_height; ++y) rows[y] = dst + std::ptrdiff_t(y) * pitch;
    png_read_image(png->png, rows.data());
    ++m_surfaceIndex;
    return;
  }

  Surface& surface = m_surfaceData[0];
  surface.data.resize(int(int64_t(rowBytes) * m_height), 0);
  for (int y = 0; y < m_height; ++y) rows[y] = surface.data.data() + std::ptrdiff_t(y) * rowBytes;
  png_read_image(png->png, rows.data());
  readSurfaceFromSurfaceBuffer(data, pitch, width, height, format, palette, paletteFormat);
}

}  // namespace img
