// Writing the 2D toolkit's binary files: sprite sheets, bitmap fonts and localisation
// files.
#include "ToolkitWriters.h"

#include "Files.h"
#include "ImageWriters.h"

#include <png.h>

#include <stdexcept>

namespace zutest {

namespace {

// Throws rather than letting s16 cut the value, so counts above 32767 and numbers like 40000 are
// refused.
int checked16(long long value, const char* what) {
  if (value < -32768 || value > 32767) throw std::invalid_argument(std::string(what) + " does not fit 16 bits");
  return int(value);
}

// The 32767 limit matches the signed 16-bit length that utf writes in front of the bytes.
void utfChecked(BigEndianBytes& out, const std::string& text) {
  if (text.size() > 32767) throw std::invalid_argument("string longer than 32767 bytes");
  out.utf(text);
}

// Keeps the trailing slash: "dir/menu.sheet" gives "dir/", and a bare name gives "", so the image
// lands beside the file.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

BigEndianBytes& BigEndianBytes::u8(int value) {
  m_bytes.push_back(char(value & 0xff));
  return *this;
}

// High byte first: 0x1234 becomes 12 34, and -1 becomes ff ff, since u8 keeps only the low 8 bits.
BigEndianBytes& BigEndianBytes::s16(int value) {
  u8(value >> 8);
  return u8(value);
}

BigEndianBytes& BigEndianBytes::s32(std::int32_t value) {
  const std::uint32_t v = std::uint32_t(value);
  u8(int(v >> 24));
  u8(int(v >> 16));
  u8(int(v >> 8));
  return u8(int(v));
}

// The length is not checked here, so a longer text gets its length cut to 16 bits, for damaged
// files.
BigEndianBytes& BigEndianBytes::utf(const std::string& text) {
  s16(int(text.size()));
  return raw(text);
}

BigEndianBytes& BigEndianBytes::raw(const std::string& bytes) {
  m_bytes += bytes;
  return *this;
}

// Layout: the image name, the sprite count, then each sprite's name and six 16-bit fields in the
// order x, y, width, height, pivotX, pivotY.
std::string sheetBytes(const SheetFile& sheet) {
  BigEndianBytes out;
  utfChecked(out, sheet.image);
  out.s16(checked16(static_cast<long long>(sheet.sprites.size()), "sprite count"));
  for (const SheetSprite& s : sheet.sprites) {
    utfChecked(out, s.name);
    for (int v : {s.x, s.y, s.width, s.height, s.pivotX, s.pivotY}) out.s16(checked16(v, "sprite field"));
  }
  return out.bytes();
}

std::string fontBytes(const FontFile& font) {
  BigEndianBytes out;
  utfChecked(out, font.image);
  out.s16(checked16(font.leading, "leading"));
  out.s16(checked16(font.tracking, "tracking"));
  out.s16(checked16(static_cast<long long>(font.glyphs.size()), "glyph count"));
  for (const FontGlyph& g : font.glyphs) {
    // Codes are unsigned, so only the upper bound needs checking; 0xffff is written as ff ff.
    if (g.code > 0xffff) throw std::invalid_argument("glyph code above 0xffff");
    out.s16(int(g.code));
    for (int v : {g.x, g.y, g.width, g.height, g.ascent}) out.s16(checked16(v, "glyph field"));
  }
  return out.bytes();
}

std::string localisationBytes(const LocalisationFile& file) {
  const std::size_t languages = file.languages.size();
  // The language count goes into one byte.
  if (languages > 127) throw std::invalid_argument("more than 127 languages");
  // Every language needs exactly one text per identifier, and this is checked before any bytes are
  // built.
  if (file.texts.size() != languages) throw std::invalid_argument("texts do not match the languages");
  for (const auto& texts : file.texts)
    if (texts.size() != file.ids.size()) throw std::invalid_argument("texts do not match the identifiers");

  // The language block is built first so that its length can precede it as a 32-bit field.
  BigEndianBytes block;
  block.u8(int(languages));
  for (const std::string& code : file.languages) utfChecked(block, code);

  BigEndianBytes head;
  head.u8(file.headerByte);
  head.s32(std::int32_t(block.size()));
  head.raw(block.bytes());
  head.s16(checked16(static_cast<long long>(file.ids.size()), "identifier count"));
  for (const std::string& id : file.ids) utfChecked(head, id);

  // Each language's texts, and where they start counting from the end of the offset table.
  std::vector<std::string> texts;
  for (const auto& language : file.texts) {
    BigEndianBytes t;
    for (const std::string& text : language) utfChecked(t, text);
    texts.push_back(t.bytes());
  }
  BigEndianBytes out = head;
  // Each table word holds the distance from that word's own end to where its language's texts
  // start. With a head of H bytes and two languages of 10 and 20 bytes, the words hold 4 and 10,
  // and the texts start at H + 8 and H + 18.
  const long long tableEnd = static_cast<long long>(head.size() + 4 * languages);
  long long start = tableEnd;
  for (std::size_t i = 0; i < languages; ++i) {
    const long long wordEnd = static_cast<long long>(head.size() + 4 * (i + 1));
    out.s32(std::int32_t(start - wordEnd));
    start += static_cast<long long>(texts[i].size());
  }
  // The texts follow the table in language order, matching the offsets just computed.
  for (const std::string& t : texts) out.raw(t);
  return out.bytes();
}

std::string pngBytes(const ImageFile& image) {
  // Width and height must be positive, and the pixel count must equal width x height.
  if (image.width <= 0 || image.height <= 0 || image.argb.size() != std::size_t(image.width) * image.height)
    throw std::invalid_argument("image size does not match its pixels");
  PngImage png;
  png.width = image.width;
  png.height = image.height;
  png.colorType = PNG_COLOR_TYPE_RGBA;
  png.rows.reserve(image.argb.size() * 4);
  // Each 0xAARRGGBB pixel becomes the bytes R, G, B, A, so 0xFFFF0000 gives ff 00 00 ff.
  for (const std::uint32_t p : image.argb)
    png.rows.insert(png.rows.end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p,
                                     (unsigned char)(p >> 24)});
  const Bytes file = writePng(png);
  return std::string(file.begin(), file.end());
}

ImageFile solidImage(int width, int height, std::uint32_t argb) {
  ImageFile image;
  image.width = width;
  image.height = height;
  image.argb.assign(std::size_t(width) * std::size_t(height), argb);
  return image;
}

std::string solidPng(int width, int height, std::uint32_t argb) { return pngBytes(solidImage(width, height, argb)); }

void writeSheet(const std::string& path, const SheetFile& sheet) { writeFile(path, sheetBytes(sheet)); }

void writeSheet(const std::string& path, const SheetFile& sheet, const ImageFile& image) {
  writeSheet(path, sheet);
  // The image goes to the sheet's folder under the name the sheet stores, so a loader that
  // resolves that name relative to the sheet file finds it.
  writePng(folderOf(path) + sheet.image, image);
}

void writeFont(const std::string& path, const FontFile& font) { writeFile(path, fontBytes(font)); }

void writeFont(const std::string& path, const FontFile& font, const ImageFile& image) {
  writeFont(path, font);
  writePng(folderOf(path) + font.image, image);
}

void writeLocalisation(const std::string& path, const LocalisationFile& file) {
  writeFile(path, localisationBytes(file));
}

void writePng(const std::string& path, const ImageFile& image) { writeFile(path, pngBytes(image)); }

}  // namespace zutest
