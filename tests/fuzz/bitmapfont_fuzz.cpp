// Fuzz target of game::BitmapFont: any font file loads or is refused with
// io::IOException; a font that loads measures and draws texts of the code units the
// file lists, of every unit from 0 to 255, and ranges that reach past their text. A
// unit without a glyph may only end a draw with lang::Exception.

#include "FuzzFiles.h"
#include "ToolkitFuzz.h"

#include <game/BitmapFont.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static toolkitfuzz::FuzzContext context;
  const std::string path = fuzzfiles::write("input.font", data, size);
  lang::Ptr<game::BitmapFont> font;
  try {
    font = new game::BitmapFont(&context, lang::String(path.c_str()));
  } catch (const io::IOException&) {
    return 0;
  }

  // The code units of the first records, as the file gives them, then 1 to 255.
  std::vector<short> codes;
  toolkitfuzz::Fields f(data, size);
  std::string image;
  int leading, tracking, count, code;
  if (f.utf(&image) && f.s16(&leading) && f.s16(&tracking) && f.s16(&count)) {
    for (int i = 0; i < count && i < 64 && f.s16(&code) && f.skip(10); ++i) codes.push_back(short(code));
  }
  const int listed = int(codes.size());
  for (int c = 1; c < 256; ++c) codes.push_back(short(c));
  const int n = int(codes.size());
  codes.push_back(0);

  // The unit arrays are the caller's to keep in range; the text forms cut theirs.
  const int ranges[][2] = {{0, listed}, {0, n}, {-5, 10}, {n - 3, 10}, {3, -2}, {INT_MAX, 5}, {5, INT_MAX}};
  for (const auto& r : ranges) {
    const int offset = r[0] < 0 ? 0 : r[0] > n ? n : r[0];
    const int units = r[1] < 0 ? 0 : r[1] > n - offset ? n - offset : r[1];
    font->getStringWidth(codes.data(), offset, units);
    for (int v = 0; v <= 4; v += 2) {
      try {
        font->drawString(&context, codes.data(), offset, units, 5.f, 5.f, game::Anchor(v, v / 2));
      } catch (const lang::Exception&) {
      }
    }
  }
  const lang::String text = lang::String::fromUTF16(codes.data());
  for (const auto& r : ranges) {
    font->getStringWidth(text, r[0], r[1]);
    try {
      font->drawString(&context, text, r[0], r[1], 0.f, 0.f, game::Anchor(game::Anchor::BASELINE, game::Anchor::HCENTER));
    } catch (const lang::Exception&) {
    }
  }
  return 0;
}
