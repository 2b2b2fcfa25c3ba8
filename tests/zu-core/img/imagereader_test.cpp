/*
 * Checks img::ImageReader behaviour that holds across file formats: it refuses formats it does not
 * read, readColorMap stores bytes in a fixed order, each reader enforces a size limit, and reset
 * moves the reader onto a second stream. Files come from the zutest writers and are read through
 * NamedByteStream, whose name appears in each expected message.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace imgtest;
using SF = gr::SurfaceFormat;

TEST(ImageReader, OnlyItsFiveFormatsAreRead) {
  const Bytes anything(64, 0);
  // Each of these formats gives the same message, naming the stream; what the 64 bytes hold never
  // matters.
  for (io::FileFormat fmt : {io::FILEFORMAT_JPG, io::FILEFORMAT_UNKNOWN, io::FILEFORMAT_DDS, io::FILEFORMAT_WAV})
    EXPECT_EQ(readError(anything, fmt, "photo.jpg"), "Unsupported image file format while reading photo.jpg");
}

TEST(ImageReader, ColourMapEntriesAreStoredRedGreenBlueFourth) {
  const Bytes file = {0x10, 0x20, 0x30,         // 3-byte entry: blue, green, red
                      0x40, 0x50, 0x60,         //
                      0x01, 0x02, 0x03, 0x04};  // 4-byte entry
  zutest::NamedByteStream in(file, "map");
  unsigned char map[12];
  // Each entry fills 4 output bytes however many it reads, so two 3-byte entries end at map + 8.
  // 3-byte entries are reversed into red, green, blue with a fourth byte of 0, and a 4-byte entry
  // keeps its fourth byte.
  img::ImageReader::readColorMap(&in, 3, 2, map);
  img::ImageReader::readColorMap(&in, 4, 1, map + 8);
  EXPECT_EQ(Bytes(map, map + 12), (Bytes{0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0x00, 0x03, 0x02, 0x01, 0x04}));

  zutest::NamedByteStream shortMap(Bytes{1, 2, 3, 4}, "map");
  try {
    // Four bytes hold one 3-byte entry but not two, and the read that fails is the second 3-byte
    // entry, not a single 6-byte block.
    img::ImageReader::readColorMap(&shortMap, 3, 2, map);
    ADD_FAILURE() << "no error";
  } catch (const io::IOException& e) {
    EXPECT_EQ(message(e), "Failed to read 3 bytes from map");
  }
}

TEST(ImageReader, ImagesLargerThanTheReadersLimitAreRefused) {
  zutest::PngImage png;
  png.width = 4;
  png.height = 2;
  png.colorType = 0;
  png.rows = Bytes(8, 0x80);
  zutest::BmpImage bmp;
  bmp.width = 2;
  bmp.height = 4;
  bmp.rows = Bytes(24, 0x40);
  const struct {
    Bytes file;
    io::FileFormat format;
  } cases[] = {{zutest::writePng(png), io::FILEFORMAT_PNG}, {zutest::writeBmp(bmp), io::FILEFORMAT_BMP}};
  for (const auto& c : cases) {
    zutest::NamedByteStream in(c.file, "big.img");
    try {
      // A limit of 3 refuses both files because each has a side of 4 pixels, and the message may
      // give either orientation.
      img::ImageReader reader(&in, c.format, 3);
      ADD_FAILURE() << "no error";
    } catch (const io::IOException& e) {
      EXPECT_TRUE(message(e) == "Image big.img is 4x2 pixels, larger than the 3x3 allowed" ||
                  message(e) == "Image big.img is 2x4 pixels, larger than the 3x3 allowed")
          << message(e);
    }
    zutest::NamedByteStream again(c.file, "big.img");
    // A limit of 4 accepts both, so a side equal to the limit is allowed.
    img::ImageReader fits(&again, c.format, 4);
    EXPECT_EQ(fits.surfaceWidth() * fits.surfaceHeight(), 8);
  }
}

TEST(ImageReader, ResetForgetsTheEarlierFile) {
  // A palette PNG fills the colour map and holds a surface; an 8-bit Targa without a
  // map read next must see neither.
  zutest::PngImage png;
  png.width = 2;
  png.height = 1;
  png.colorType = 3;
  png.palette = {0xFFFFFF, 0x808080};
  png.rows = {0, 1};
  const Bytes pngFile = zutest::writePng(png);
  zutest::TgaImage tga;
  tga.width = 3;
  tga.height = 1;
  tga.bits = 8;
  tga.rows = {0, 1, 2};
  const Bytes tgaFile = zutest::writeTga(tga);

  zutest::NamedByteStream first(pngFile, "a.png");
  zutest::NamedByteStream second(tgaFile, "b.tga");
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&first, io::FILEFORMAT_PNG);
  reader->reset(&second, io::FILEFORMAT_TGA);
  EXPECT_EQ(reader->format().type(), SF::SURFACE_P8);
  EXPECT_EQ(reader->surfaceWidth(), 3);
  Bytes out(12, 0x55);
  reader->readSurface(out.data(), 12, 3, 1, SF::SURFACE_A8R8G8B8, nullptr, SF());
  // The Targa has no map, so every index reads as opaque black and none of the PNG's white or grey
  // entries survives the reset.
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}));
}

}  // namespace
