// Writing image files byte by byte for the reader tests: BMP, Targa, PNG, PVR and NTX.
#include "support/ImageWriters.h"

#include "support/Huffman16Writer.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zutest {

// Overwrites bytes in place, little-endian; at() throws std::out_of_range past the end, whereas
// append16 and append32 grow the buffer.
void put16(Bytes& b, std::size_t offset, unsigned v) {
  b.at(offset) = static_cast<unsigned char>(v);
  b.at(offset + 1) = static_cast<unsigned char>(v >> 8);
}

void put32(Bytes& b, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(offset + i) = static_cast<unsigned char>(v >> (8 * i));
}

void append16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

void append32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

namespace {

// Bytes per row of packed pixels, rounded up; width 5 at 4 bits gives 3.
std::size_t packedRow(int width, int bits) { return (std::size_t(width) * bits + 7) / 8; }

void need(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

}  // namespace

// im.rows holds tightly packed rows, top row first; the file stores them bottom-up, each padded to
// a multiple of 4 bytes.
Bytes writeBmp(const BmpImage& im) {
  const std::size_t row = packedRow(im.width, im.bits);
  need(im.rows.size() == row * im.height, "writeBmp: rows do not match the size");
  // For example, width 5 at 24 bits is 15 packed bytes per row, and (120 + 31) / 32 * 4 pads it to
  // 16.
  const std::size_t stride = (std::size_t(im.width) * im.bits + 31) / 32 * 4;
  // The 12-byte core header uses 3-byte palette entries; larger headers use 4 bytes, with a zero
  // pad byte.
  const int entryBytes = im.infoSize == 12 ? 3 : 4;
  const std::size_t paletteBytes = im.palette.size() * entryBytes;
  // Offset of the pixels: the 14-byte file header, the info header, the palette, then im.gap extra
  // bytes.
  const std::size_t dataOffset = 14 + im.infoSize + paletteBytes + im.gap;

  Bytes b;
  b.push_back('B');
  b.push_back('M');
  append32(b, std::uint32_t(dataOffset + stride * im.height));
  append32(b, 0);
  append32(b, std::uint32_t(dataOffset));
  append32(b, std::uint32_t(im.infoSize));
  if (im.infoSize == 12) {
    append16(b, unsigned(im.width));
    append16(b, unsigned(im.height));
    append16(b, 1);
    append16(b, unsigned(im.bits));
  } else {
    append32(b, std::uint32_t(im.width));
    append32(b, std::uint32_t(im.height));
    append16(b, 1);
    append16(b, unsigned(im.bits));
    append32(b, 0);  // compression
    append32(b, std::uint32_t(stride * im.height));
    // 2835 pixels per metre is about 72 dots per inch, written for both axes.
    append32(b, 2835);
    append32(b, 2835);
    append32(b, im.colorsUsed);
    append32(b, 0);
    // Zero-fills the info header out to infoSize, beyond the 40 bytes written above.
    b.resize(14 + std::size_t(im.infoSize), 0);
  }
  for (std::uint32_t c : im.palette) {
    b.push_back(static_cast<unsigned char>(c));        // blue
    b.push_back(static_cast<unsigned char>(c >> 8));   // green
    b.push_back(static_cast<unsigned char>(c >> 16));  // red
    if (entryBytes == 4) b.push_back(0);
  }
  // The gap bytes sit between the palette and dataOffset and are filled with 0xEE.
  b.resize(b.size() + im.gap, 0xEE);
  for (int y = im.height - 1; y >= 0; --y) {
    const unsigned char* r = im.rows.data() + row * y;
    b.insert(b.end(), r, r + row);
    b.resize(b.size() + (stride - row), 0);
  }
  return b;
}

// A run of 2 to 128 equal pixels becomes one header byte with bit 7 set plus one pixel, and
// anything else becomes a raw packet of 1 to 128 pixels copied as is. For example, A A A B C C
// gives 0x82 A, 0x00 B, 0x81 C.
Bytes tgaRlePackets(const unsigned char* row, int pixels, int p) {
  Bytes out;
  int x = 0;
  auto same = [&](int a, int c) { return std::memcmp(row + a * p, row + c * p, p) == 0; };
  while (x < pixels) {
    int run = 1;
    while (x + run < pixels && run < 128 && same(x, x + run)) ++run;
    if (run >= 2) {
      out.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
      out.insert(out.end(), row + x * p, row + x * p + p);
      x += run;
      continue;
    }
    int raw = 1;
    // A raw packet stops before a pixel that begins a pair of equal pixels, so that pair can start
    // a run.
    while (x + raw < pixels && raw < 128 && !(x + raw + 1 < pixels && same(x + raw, x + raw + 1)))
      ++raw;
    out.push_back(static_cast<unsigned char>(raw - 1));
    out.insert(out.end(), row + x * p, row + (x + raw) * p);
    x += raw;
  }
  return out;
}

Bytes writeTga(const TgaImage& im) {
  const int p = im.bits / 8;
  const std::size_t row = std::size_t(im.width) * p;
  need(im.rows.size() == row * im.height, "writeTga: rows do not match the size");
  const bool mapped = !im.palette.empty();
  Bytes b;
  b.push_back(static_cast<unsigned char>(im.id.size()));
  b.push_back(mapped ? 1 : 0);
  // Type 1 is colour-mapped, 3 is grayscale and 2 is true colour; adding 8 gives the RLE variants
  // 9, 11 and 10.
  const int type = mapped ? 1 : (im.bits == 8 ? 3 : 2);
  b.push_back(static_cast<unsigned char>(type + (im.rle ? 8 : 0)));
  append16(b, 0);
  append16(b, unsigned(im.palette.size()));
  b.push_back(static_cast<unsigned char>(mapped ? im.colorMapBits : 0));
  append16(b, 0);
  append16(b, 0);
  append16(b, unsigned(im.width));
  append16(b, unsigned(im.height));
  b.push_back(static_cast<unsigned char>(im.bits));
  // In the descriptor byte, 0x20 marks a top-left origin and 8 gives 32-bit pixels 8 alpha bits.
  b.push_back(static_cast<unsigned char>((im.topDown ? 0x20 : 0) | (im.bits == 32 ? 8 : 0)));
  b.insert(b.end(), im.id.begin(), im.id.end());
  for (std::uint32_t c : im.palette)
    for (int i = 0; i < im.colorMapBits / 8; ++i) b.push_back(static_cast<unsigned char>(c >> (8 * i)));
  for (int i = 0; i < im.height; ++i) {
    // Rows go out in file order, bottom-up unless topDown; RLE packets are built per row and so
    // never span two rows.
    const int y = im.topDown ? i : im.height - 1 - i;
    const unsigned char* r = im.rows.data() + row * y;
    if (im.rle) {
      const Bytes packets = tgaRlePackets(r, im.width, p);
      b.insert(b.end(), packets.begin(), packets.end());
    } else {
      b.insert(b.end(), r, r + row);
    }
  }
  return b;
}

namespace {

// libpng's write callback appends each chunk to the Bytes that png_set_write_fn registered as its
// io pointer.
void pngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// libpng errors become std::runtime_error instead of a longjmp; Cleanup destroys the structs while
// the exception unwinds.
[[noreturn]] void pngWriteError(png_structp, png_const_charp msg) {
  throw std::runtime_error(std::string("writePng: ") + msg);
}

void pngWriteWarning(png_structp, png_const_charp) {}

int pngChannels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Palette images carry one index per pixel, so they count as one channel.
    default: return 1;  // palette
  }
}

}  // namespace

Bytes writePng(const PngImage& im) {
  // Row length is channels × bit depth per pixel; RGB at 8 bits and width 10 gives 30 bytes.
  const std::size_t row = packedRow(im.width, pngChannels(im.colorType) * im.bitDepth);
  need(im.rows.size() == row * im.height, "writePng: rows do not match the size");
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriteError, pngWriteWarning);
  png_infop info = png_create_info_struct(png);
  // Cleanup holds the addresses of png and info, so png_destroy_write_struct runs on every return
  // or throw after this point.
  struct Cleanup {
    png_structp* png;
    png_infop* info;
    ~Cleanup() { png_destroy_write_struct(png, info); }
  } cleanup{&png, &info};
  png_set_write_fn(png, &out, pngWriteToVector, pngFlush);
  png_set_IHDR(png, info, png_uint_32(im.width), png_uint_32(im.height), im.bitDepth, im.colorType,
               im.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (std::uint32_t c : im.palette)
    palette.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  // One key serves every colour type: gray and red both take trnsColor[0], and libpng reads
  // whichever fields the image's colour type uses.
  png_color_16 key = {};
  key.gray = im.trnsColor[0];
  key.red = im.trnsColor[0];
  key.green = im.trnsColor[1];
  key.blue = im.trnsColor[2];
  // A tRNS chunk is written only when there is an alpha list or a colour key.
  if (!im.trnsAlpha.empty() || im.hasTrnsColor)
    png_set_tRNS(png, info, im.trnsAlpha.empty() ? nullptr : const_cast<png_bytep>(im.trnsAlpha.data()),
                 int(im.trnsAlpha.size()), im.hasTrnsColor ? &key : nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rows(std::size_t(im.height));
  // libpng only reads these rows; the const_cast is needed because its API takes non-const
  // pointers.
  for (int y = 0; y < im.height; ++y) rows[y] = const_cast<png_bytep>(im.rows.data() + row * y);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return out;
}

// The header is 13 little-endian 32-bit fields (52 bytes) followed by the data; headerSize is
// written as given, not computed.
Bytes writePvr(const PvrHeader& h, const Bytes& data) {
  Bytes b;
  append32(b, h.headerSize);
  append32(b, h.height);
  append32(b, h.width);
  append32(b, h.mipCount);
  append32(b, h.flags);
  // A dataSize of 0 means the actual length of data.
  append32(b, h.dataSize ? h.dataSize : std::uint32_t(data.size()));
  append32(b, h.bits);
  append32(b, 0);  // red mask
  append32(b, 0);
  append32(b, 0);
  append32(b, 0);  // alpha mask
  append32(b, 0x21525650);  // tag "PVR!"
  append32(b, h.faces);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The header is seven 16-bit little-endian fields (14 bytes); the palette and rows follow either
// raw or Huffman-coded as 16-bit values.
Bytes writeNtx(const NtxImage& im) {
  Bytes b;
  append16(b, im.version);
  append16(b, unsigned(im.width));
  append16(b, unsigned(im.height));
  append16(b, im.pixelFormat);
  append16(b, unsigned(im.paletteEntries));
  // The value 2 in flags marks a Huffman-coded payload.
  append16(b, im.flags | (im.huffman ? 2u : 0u));
  append16(b, 0);
  Bytes payload = im.palette;
  payload.insert(payload.end(), im.rows.begin(), im.rows.end());
  if (!im.huffman) {
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
  }
  // An odd payload gets one zero byte so it pairs into little-endian 16-bit values; bytes 0x34
  // 0x12 become 0x1234.
  if (payload.size() % 2) payload.push_back(0);
  std::vector<std::uint16_t> values(payload.size() / 2);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = std::uint16_t(payload[2 * i] | payload[2 * i + 1] << 8);
  // The count of 16-bit values is written before the coded stream.
  append32(b, std::uint32_t(values.size()));
  const Bytes coded = huffman16Encode(values);
  b.insert(b.end(), coded.begin(), coded.end());
  return b;
}

}  // namespace zutest
