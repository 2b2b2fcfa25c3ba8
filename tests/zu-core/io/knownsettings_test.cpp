// The list of the program's settings: the README's table is this list, and each form of
// value is checked as the settings read it, naming the setting and never the value.
#include <io/KnownSettings.h>
#include <lang/Exception.h>

#include <support/Messages.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using zutest::thrown;

// The rows of the README's settings table, as written.
std::vector<std::string> readmeRows() {
  // The README is opened relative to the ZU_TESTS_DIR folder. If it cannot be opened, the first
  // getline fails and no rows are returned, so the comparison in the test below fails instead of
  // passing with an empty table.
  std::ifstream readme(std::string(ZU_TESTS_DIR) + "/../README.md");
  std::vector<std::string> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(readme, line)) {
    // The heading must match exactly, spacing included. The Markdown rule line right under it is
    // read and dropped, so only data rows are collected.
    if (line == "| setting | default | meaning |") {
      inTable = true;
      std::getline(readme, line);  // the rule under the heading
      continue;
    }
    // rfind with position 0 only tests whether the line starts with '|'. The first line that does
    // not ends the table. Lines before the heading are passed over because inTable is still false.
    if (inTable && line.rfind("|", 0) != 0) break;
    if (inTable) rows.push_back(line);
  }
  return rows;
}

TEST(KnownSettings, TheReadmesTableIsTheList) {
  std::vector<std::string> listed;
  std::set<std::string> names;
  for (const io::KnownSettings::Entry& entry : io::KnownSettings::all()) {
    // Each entry is rendered exactly as a README row: the name in backticks, then the default text
    // and the meaning, joined by " | ". The README must therefore list the settings in the same
    // order as all(), with identical text.
    listed.push_back(std::string("| `") + entry.name + "` | " + entry.defaultText + " | " + entry.meaning + " |");
    // insert reports false in .second for a name already in the set, so a setting listed twice is
    // caught here.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " is listed twice";
    // find must return the address of the entry inside the list itself, the same object the loop
    // is visiting.
    EXPECT_EQ(io::KnownSettings::find(entry.name), &entry);
  }
  EXPECT_EQ(readmeRows(), listed);
  // An unlisted name and a null name both give nullptr rather than failing.
  EXPECT_EQ(io::KnownSettings::find("data"), nullptr);
  EXPECT_EQ(io::KnownSettings::find(nullptr), nullptr);
}

TEST(KnownSettings, ValuesOfTheWrongFormAreRefusedByTheSettingsName) {
  // Sixty-four 'a' characters are valid hexadecimal digits. Cutting or extending this value gives
  // the 63-digit, 66-digit and 32-digit cases below.
  const std::string key(64, 'a');
  const struct {
    const char* name;
    std::string value;
    const char* refusal;  // "" for a value that is taken
  } cases[] = {
      {"data_dir", "any text at all; \x1b", ""},
      {"frames", "0", ""},
      {"frames", "2147483647", ""},
      {"frames", "-1", "Setting frames must be 0 or more"},
      {"frames", "many", "Setting frames must be a whole number"},
      {"frames", "99999999999", "Setting frames must be a whole number"},
      {"window_scale", "16", ""},
      {"window_scale", "17", "Setting window_scale must be 0 to 16"},
      {"debug_output", "1", ""},
      {"debug_output", "off", ""},
      {"debug_output", "2", "Setting debug_output must be true or false"},
      {"content_key", key, ""},
      {"content_key", key.substr(1), "Setting content_key must be 64 hexadecimal digits"},
      {"save_key", key + "00", "Setting save_key must be 64 hexadecimal digits"},
      {"facebook_key", key.substr(32), ""},
      {"facebook_key", key, "Setting facebook_key must be 32 hexadecimal digits"},
      {"platform", "headless", ""},
      {"platform", "sdl2", "Setting platform must be sdl or headless"},
      {"platform", "sdl|headless", "Setting platform must be sdl or headless"},
      {"game_id", "tumble-sample_2.0", ""},
      {"game_id", std::string(64, 'g'), ""},
      {"game_id", std::string(65, 'g'), "Setting game_id must be 1 to 64 letters"},
      {"game_id", "", "Setting game_id must be 1 to 64 letters"},
      {"game_id", "..", "Setting game_id must be 1 to 64 letters"},
      {"game_id", ".hidden", "Setting game_id must be 1 to 64 letters"},
      {"game_id", "my/game", "Setting game_id must be 1 to 64 letters"},
      {"game_id", "my game", "Setting game_id must be 1 to 64 letters"},
  };
  for (const auto& c : cases) {
    const io::KnownSettings::Entry* entry = io::KnownSettings::find(c.name);
    // ASSERT ends the test at once if a name in the table is not in the list, because the lines
    // after it dereference entry.
    ASSERT_NE(entry, nullptr) << c.name;
    // An empty refusal text marks a value that must be accepted. Testing the first character is
    // enough to detect it.
    if (!*c.refusal) {
      EXPECT_NO_THROW(io::KnownSettings::check(*entry, c.value.c_str())) << c.name << "=" << c.value;
      continue;
    }
    const std::string message = thrown<lang::Exception>([&] { io::KnownSettings::check(*entry, c.value.c_str()); });
    // rfind with position 0 checks that the message begins with the expected refusal, so the
    // message may carry more text after it.
    EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << message;
    // The empty value is skipped because find("") matches at position 0 in any message.
    if (!c.value.empty()) {
      // A refused value must never appear in the message; only the setting's name may, as with a
      // key given in hexadecimal.
      EXPECT_EQ(message.find(c.value), std::string::npos) << message;
    }
  }
}

}  // namespace
