// The script API of docs/writing-a-game.md against the game as it runs: every function
// the scripts can call (the game's table, res, particles) is documented there, and
// every function documented there can be called.
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace gamecore;

namespace {

const std::string GUIDE = std::string(ZU_TESTS_DIR) + "/../docs/writing-a-game.md";

// The names in the guide's section "## The script API": the list items whose head is
// one or more code spans, `name(...)`, separated by commas, before the colon that
// begins the description. Under "### `res`" they read res.name, under
// "### `particles`" particles.name; above those, the game's own functions. Each name is
// given with the object its section is about, "game:createBox", "res:res.useFont".
std::vector<std::string> documentedNames(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream in(text);
  std::string line;
  bool inApi = false;
  std::string object;
  std::vector<std::string> items;  // the list items, continuation lines joined
  std::vector<std::string> objects;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      inApi = line == "## The script API";
      continue;
    }
    if (!inApi) continue;
    if (line.rfind("### ", 0) == 0) {
      object = line.find("`res`") != std::string::npos         ? "res"
               : line.find("`particles`") != std::string::npos ? "particles"
                                                               : "game";
    } else if (line.rfind("- ", 0) == 0) {
      items.push_back(line.substr(2));
      objects.push_back(object);
    } else if (line.rfind("  ", 0) == 0 && !items.empty()) {
      items.back() += " " + line.substr(2);
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    size_t at = 0;
    while (at < item.size() && item[at] == '`') {
      const size_t end = item.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string span = item.substr(at + 1, end - at - 1);
      names.push_back(objects[i] + ":" + span.substr(0, span.find('(')));
      at = end + 1;
      if (item.compare(at, 2, ", ") != 0) break;
      at += 2;
    }
  }
  return names;
}

class GuideTest : public GameTest {};

TEST_F(GuideTest, TheScriptApiListsEveryFunctionTheScriptsCanCallAndNoOther) {
  const std::string text = readFile(GUIDE);
  ASSERT_NE(text, "") << GUIDE;

  std::set<std::string> documented;
  for (const std::string& entry : documentedNames(text)) {
    const std::string object = entry.substr(0, entry.find(':'));
    const std::string name = entry.substr(entry.find(':') + 1);
    // A name reads as it is called: with its object's prefix outside the game's table.
    const std::string prefix = object == "game" ? "" : object + ".";
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name << " is listed under " << object;
    EXPECT_TRUE(documented.insert(name).second) << name << " is listed twice";
  }
  ASSERT_FALSE(documented.empty());

  // At run time: the native functions of the three tables (a script's own functions
  // can be dumped; the engine's cannot).
  start(minimalGame());
  const std::string list = eval(
      "(function() local names = {} "
      "local function collect(prefix, t) for k, v in _G.pairs(t) do "
      "if _G.type(v) == 'function' and not _G.pcall(_G.string.dump, v) then names[#names + 1] = prefix .. k end "
      "end end "
      "collect('', this) collect('res.', _G.res) collect('particles.', _G.particles) "
      "return _G.table.concat(names, ' ') end)()");
  std::set<std::string> registered;
  std::istringstream words(list);
  for (std::string name; words >> name;) registered.insert(name);
  // The walk reaches each of the three tables.
  for (const char* name : {"createBox", "res.drawSprite", "particles.addParticles"}) {
    ASSERT_TRUE(registered.count(name)) << name << " not in: " << list;
  }

  for (const std::string& name : registered) EXPECT_TRUE(documented.count(name)) << name << " is not documented";
  for (const std::string& name : documented) EXPECT_TRUE(registered.count(name)) << name << " is not a function";
}

}  // namespace
