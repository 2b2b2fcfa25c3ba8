// Fuzz target of game::SpriteSheet's loading: any sheet file loads or is refused with
// io::IOException (a damaged image name, count or record); a sheet that loads draws
// each sprite the file names at every anchor.

#include "FuzzFiles.h"
#include "ToolkitFuzz.h"

#include <game/SpriteSheet.h>
#include <io/IOException.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static toolkitfuzz::FuzzContext context;
  const std::string path = fuzzfiles::write("input.sheet", data, size);
  lang::Ptr<game::SpriteSheet> sheet;
  try {
    sheet = new game::SpriteSheet(&context, lang::String(path.c_str()));
  } catch (const io::IOException&) {
    return 0;
  }

  // The names of the first records, as the file gives them.
  std::vector<std::string> names;
  toolkitfuzz::Fields f(data, size);
  std::string image, name;
  int count;
  if (f.utf(&image) && f.s16(&count)) {
    for (int i = 0; i < count && i < 16 && f.utf(&name) && f.skip(12); ++i) names.push_back(name);
  }
  names.push_back("");
  for (const std::string& n : names) {
    const lang::String key(n.c_str());
    for (int v = 0; v <= 5; ++v)
      for (int h = 0; h <= 4; ++h) sheet->drawSprite(&context, key, 10.f, 20.f, game::Anchor(v, h));
  }
  return 0;
}
