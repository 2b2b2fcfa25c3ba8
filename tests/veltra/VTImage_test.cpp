// Picture decoding: PNG and JPEG, the limits, broken input, and the PNG form.

#include <system/VTConfig.h>
#include <system/VTImage.h>

#include <support/ImageWriters.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

// Builds pictures in memory: a PNG from packed RGB rows through the support writer, and a
// solid-colour JPEG through libjpeg's memory destination. Each is fed to VTImage::decode. A
// decoded image gives its size, RGBA bytes with alpha 255 for these opaque inputs, and a PNG form.
// For a PNG input that form is the input itself; for a JPEG it is a new encoding that decodes back
// to the same pixels. Damaged, foreign and over-limit inputs must decode to nothing.
std::string png(int width, int height, const std::vector<unsigned char>& rgb) {
  zutest::PngImage image;
  image.width = width;
  image.height = height;
  // PNG colour type 2 is truecolour, three bytes per pixel with no alpha.
  image.colorType = 2;
  image.rows = rgb;
  const zutest::Bytes b = zutest::writePng(image);
  return std::string(b.begin(), b.end());
}

std::string jpeg(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[size_t(x) * 3] = r;
    row[size_t(x) * 3 + 1] = g;
    row[size_t(x) * 3 + 2] = b;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  // size holds the encoded length only after jpeg_finish_compress, so the copy must follow that
  // call.
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

TEST(VTImageTest, DecodesPngAndKeepsItsBytes) {
  const std::string bytes = png(2, 1, {10, 20, 30, 40, 50, 60});
  auto image = VTImage::decode(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 2);
  EXPECT_EQ(image->height(), 1);
  EXPECT_EQ(image->rgba(), (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
  EXPECT_EQ(image->pngData(), bytes);
}

TEST(VTImageTest, DecodesJpegAndEncodesItsPngForm) {
  auto image = VTImage::decode(jpeg(8, 4, 200, 100, 50));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 8);
  EXPECT_EQ(image->height(), 4);
  // JPEG is lossy, so each channel may differ from the source colour by up to 3.
  EXPECT_NEAR(image->rgba()[0], 200, 3);
  EXPECT_NEAR(image->rgba()[1], 100, 3);
  EXPECT_NEAR(image->rgba()[2], 50, 3);
  EXPECT_EQ(image->rgba()[3], 255);
  auto again = VTImage::decode(image->pngData());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rgba(), image->rgba());
}

TEST(VTImageTest, RefusesWhatIsNoPictureOrTooLarge) {
  std::string wide = png(1, 1, {0, 0, 0});
  // IHDR width 100000: refused from the header, before anything is decoded.
  wide[16] = 0;
  // The IHDR width is four big-endian bytes at offset 16, after the 8-byte signature and the
  // chunk's length and type fields.
  wide[17] = 0x01;
  wide[18] = char(0x86);
  wide[19] = char(0xA0);
  // Sixteen pixels of three bytes each, all 7.
  const std::string good = png(4, 4, std::vector<unsigned char>(48, 7));
  const std::string cases[] = {
      "",
      "GIF89a....",
      good.substr(0, good.size() / 2),
      good.substr(0, 20),
      wide,
      jpeg(8, 8, 1, 2, 3).substr(0, 40),
      jpeg(VTConfig::MAX_IMAGE_SIDE + 8, 1, 1, 2, 3),
      std::string("\x89PNG\r\n\x1a\n") + std::string(VTConfig::MAX_IMAGE_BYTES, 'x'),
  };
  int i = 0;
  for (const std::string& bytes : cases) EXPECT_FALSE(VTImage::decode(bytes)) << "case " << i++;
}

}  // namespace
