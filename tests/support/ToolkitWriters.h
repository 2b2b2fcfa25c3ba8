#ifndef ZUTEST_TOOLKITWRITERS_H
#define ZUTEST_TOOLKITWRITERS_H

// Writers of the 2D toolkit's data files (sprite sheets, bitmap fonts, localisation
// files) and of the PNG images that sheets and fonts name, from plain descriptions.
// They write exactly the layout the loaders read. BigEndianBytes assembles files by
// hand, for damaged ones.
//
//   zutest::SheetFile sheet{"menu.png", {{"button", 0, 0, 32, 16, 16, 8}}};
//   zutest::writeSheet(dir + "/menu.sheet", sheet, zutest::solidImage(64, 64, 0xFFFF0000));

#include <cstdint>
#include <string>
#include <vector>

namespace zutest {

/// Big-endian fields appended one after the other. Values are cut to the field's width
/// without any check, so broken files can be made too.
class BigEndianBytes {
 public:
  BigEndianBytes& u8(int value);
  BigEndianBytes& s16(int value);
  BigEndianBytes& s32(std::int32_t value);
  /// A string: its byte length as a signed 16-bit number, then the bytes.
  BigEndianBytes& utf(const std::string& text);
  /// Bytes as they are.
  BigEndianBytes& raw(const std::string& bytes);

  const std::string& bytes() const { return m_bytes; }
  std::size_t size() const { return m_bytes.size(); }

 private:
  std::string m_bytes;
};

/// One sprite of a sheet: its rectangle in the image and its pivot from the
/// rectangle's top-left corner, pixels.
struct SheetSprite {
  std::string name;
  int x, y, width, height, pivotX, pivotY;
};

/// A sprite sheet: the image's file name (relative to the sheet file's folder) and the
/// sprites in file order.
struct SheetFile {
  std::string image;
  std::vector<SheetSprite> sprites;
};

/// One glyph of a font: the UTF-16 code unit it draws, its rectangle in the image and
/// its ascent (from the top edge down to the baseline).
struct FontGlyph {
  unsigned code;
  int x, y, width, height, ascent;
};

/// A bitmap font: the image's file name (relative to the font file's folder), leading,
/// tracking and the glyphs in file order.
struct FontFile {
  std::string image;
  int leading = 0;
  int tracking = 0;
  std::vector<FontGlyph> glyphs;
};

/// A localisation file: the language codes, the identifiers, and for each language its
/// texts in the order of the identifiers (texts[language][identifier]). Texts are
/// UTF-8. The header byte is not read by anything.
struct LocalisationFile {
  std::vector<std::string> languages;
  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> texts;
  int headerByte = 0;
};

/// An image: width x height pixels 0xAARRGGBB, rows from the top.
struct ImageFile {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

/// The bytes of each file. A value that does not fit its field (a string of more than
/// 32767 bytes, a count above the field's range, a number outside 16 bits, texts that
/// do not match the identifiers) throws std::invalid_argument.
std::string sheetBytes(const SheetFile& sheet);
std::string fontBytes(const FontFile& font);
std::string localisationBytes(const LocalisationFile& file);
/// An 8-bit RGBA PNG (written by ImageWriters' writePng).
std::string pngBytes(const ImageFile& image);

/// An image of one colour.
ImageFile solidImage(int width, int height, std::uint32_t argb);
/// The bytes of a PNG file of one colour: pngBytes(solidImage(width, height, argb)).
std::string solidPng(int width, int height, std::uint32_t argb);

/// Writes the file at path (with Files.h's writeFile); a sheet or font given an image
/// also writes the image, as PNG, under the name it gives, in the folder of path.
void writeSheet(const std::string& path, const SheetFile& sheet);
void writeSheet(const std::string& path, const SheetFile& sheet, const ImageFile& image);
void writeFont(const std::string& path, const FontFile& font);
void writeFont(const std::string& path, const FontFile& font, const ImageFile& image);
void writeLocalisation(const std::string& path, const LocalisationFile& file);
void writePng(const std::string& path, const ImageFile& image);

}  // namespace zutest

#endif
