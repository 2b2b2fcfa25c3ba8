// Fuzz target of game::TextGroupSet: any localisation file gives its language codes
// and loads every language, or is refused with io::IOException, and a refused load
// changes nothing. The loaded texts are looked up by identifiers the file lists (the
// lookups copy them, so every text is read whole).

#include "FuzzFields.h"
#include "FuzzFiles.h"

#include <game/TextGroup.h>
#include <game/TextGroupSet.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzzfiles::write("input.loc", data, size);
  lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(lang::String(path.c_str()));
  try {
    set->loadLocaleCodes();
  } catch (const io::IOException&) {
    if (set->getLocaleCodes().size() != 0) std::abort();
    return 0;
  }

  // Identifiers, as the file lists them after its codes.
  std::vector<std::string> ids;
  toolkitfuzz::Fields f(data, size);
  int languages = size > 5 ? data[5] : 0;
  std::string s;
  if (f.skip(6)) {
    bool ok = true;
    for (int i = 0; i < languages && ok; ++i) ok = f.utf(&s);
    int count;
    if (ok && f.s16(&count))
      for (int i = 0; i < count && i < 16 && f.utf(&s); ++i) ids.push_back(s);
  }
  ids.push_back("missing");

  try {
    set->loadTextGroup("ALL");
  } catch (const io::IOException&) {
  }
  const lang::Array<lang::String>& codes = set->getLocaleCodes();
  for (int i = 0; i < codes.size() && i < 8; ++i) {
    game::TextGroup* group;
    try {
      group = set->loadTextGroup(codes[i]);
    } catch (const io::IOException&) {
      continue;
    }
    for (const std::string& id : ids) {
      const lang::String text = group->get(lang::String(id.c_str()));
      (void)text.length();
    }
    set->releaseTextGroup(codes[i]);
  }
  return 0;
}
