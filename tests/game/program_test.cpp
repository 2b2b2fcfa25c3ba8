// The game's program on the headless back end against a minimal data set: it starts,
// runs frames until the script asks to quit, and saves the settings on the way out; a
// broken data set ends it with "ERROR: ..." and a non-zero code. The keys travel in
// the environment, never on the command line.
#include "GameTestSupport.h"

#include "support/Commands.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace gamecore;

namespace {

// The lines of a saved table, sorted, each followed by "|".
std::string fieldsSorted(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (const std::string& line : lines) joined += line + "|";
  return joined;
}

class ProgramTest : public ::testing::Test {
 protected:
  zutest::TempFolder dir;

  // Runs the program with the folders and keys in the environment; returns its exit code
  // and its standard output.
  int run(std::string* output) { return run(dir.path(), output); }
  int run(const std::string& dataDir, std::string* output) {
    zutest::ScopedEnv platform("ZU_PLATFORM", "headless");
    zutest::ScopedEnv data("ZU_DATA_DIR", dataDir.c_str());
    zutest::ScopedEnv documents("ZU_DOCUMENTS_DIR", (dir.path() + "/docs").c_str());
    zutest::ScopedEnv content("ZU_CONTENT_KEY", CONTENT_KEY_HEX);
    zutest::ScopedEnv save("ZU_SAVE_KEY", SAVE_KEY_HEX);
    zutest::ScopedEnv audio("ALSOFT_DRIVERS", "null");
    return zutest::runCommand(std::string("timeout 30 ") + ZU_GAME_PROGRAM, output);
  }
};

TEST_F(ProgramTest, TheGameRunsFramesUntilItsScriptQuitsAndSavesItsSettings) {
  minimalGame(R"(
frames = 0
function onUpdate()
  frames = frames + 1
  if frames == 3 then settings.frames = frames requestExit() end
end
)")
      .write(dir.path() + "/data_iphone");
  std::string output;
  EXPECT_EQ(run(&output), 0) << output;
  std::string plain;
  ASSERT_TRUE(decrypted(hexBytes(SAVE_KEY_HEX), readFile(dir.path() + "/docs/settings.lua"), &plain)) << output;
  EXPECT_EQ(plain, "frames = 3\n");
}

// The data set of tests/game/data, built by the data tools: every ".lua" file encrypted,
// loose in one folder and packed into a bundle in the other.
TEST_F(ProgramTest, TheGameRunsFromTheBuiltDataFolderLooseAndBundled) {
  for (const char* layout : {"loose", "bundled"}) {
    const std::string data = std::string(ZU_GAME_DATA_BUILT) + "/" + layout;
    if (std::string(layout) == "bundled") {
      ASSERT_FALSE(exists(data + "/data_iphone/scripts/gamelogic.lua"));
    }
    std::filesystem::remove_all(dir.path() + "/docs");
    std::string output;
    EXPECT_EQ(run(data, &output), 0) << layout << ": " << output;
    std::string plain;
    ASSERT_TRUE(decrypted(hexBytes(SAVE_KEY_HEX), readFile(dir.path() + "/docs/settings.lua"), &plain)) << layout;
    EXPECT_EQ(fieldsSorted(plain), "board = \"board.main\"|stars = 3|wood = 5|") << layout;
  }
}

TEST_F(ProgramTest, ABrokenDataSetEndsTheProgramWithAnError) {
  DataSet data = minimalGame();
  data.files.erase("scripts/gamelogic.lua");
  data.write(dir.path() + "/data_iphone");
  std::string output;
  EXPECT_NE(run(&output), 0);
  EXPECT_NE(output.find("ERROR: Failed to open"), std::string::npos) << output;
  EXPECT_EQ(output.find(CONTENT_KEY_HEX), std::string::npos);
}

}  // namespace
