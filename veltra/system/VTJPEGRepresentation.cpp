/*
 * Converts a decoded RGBA picture into JPEG bytes. First each pixel is multiplied by its alpha,
 * which flattens it over black into a tight RGB buffer. Then encode drives libjpeg with an
 * in-memory destination. Errors longjmp back into encode, which destroys the compressor and
 * reports failure. libjpeg allocates the output buffer; it is copied into a string and then freed.
 */
#include <system/VTJPEGRepresentation.h>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace {

// The manager sits first so that jpegFail can cast libjpeg's error pointer back to the whole
// struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}

// Everything that lives across the setjmp is plain data owned outside this frame.
bool encode(const VTImage& image, int quality, const std::vector<unsigned char>& rgb, unsigned char** out,
            unsigned long* size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  error.manager.emit_message = jpegQuiet;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // libjpeg allocates and grows *out itself. The caller releases it with free.
  jpeg_mem_dest(&info, out, size);
  info.image_width = JDIMENSION(image.width());
  info.image_height = JDIMENSION(image.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE forces baseline quantisation tables.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + size_t(info.next_scanline) * size_t(image.width()) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string VTJPEGRepresentation(const VTImage& image, float quality) {
  if (image.width() <= 0 || image.height() <= 0) return std::string();
  // A NaN quality fails this test and becomes 0. The quality is then scaled and rounded below. For
  // example, 0.855 gives int(86.0) = 86.
  if (!(quality > 0.f)) quality = 0.f;
  if (quality > 1.f) quality = 1.f;
  const std::vector<std::uint8_t>& rgba = image.rgba();
  std::vector<unsigned char> rgb(size_t(image.width()) * size_t(image.height()) * 3);
  for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
    const unsigned a = rgba[i + 3];
    // Premultiplies with rounding. For example, red 200 at alpha 128 gives (25600 + 127) / 255 =
    // 100. At alpha 255 the value stays 200.
    for (int c = 0; c < 3; ++c) rgb[j + size_t(c)] = (unsigned char)((rgba[i + size_t(c)] * a + 127) / 255);
  }
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = encode(image, int(quality * 100.f + 0.5f), rgb, &out, &size);
  std::string bytes;
  // The buffer is freed whether or not encoding succeeded.
  if (ok && out) bytes.assign(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}
