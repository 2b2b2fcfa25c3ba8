// The game's program on the headless back end against a minimal data set: it starts,
// runs frames until the script asks to quit, and saves the settings on the way out; a
// broken data set ends it with "ERROR: ..." and a non-zero code. The keys travel in
// the environment, never on the command line.
#include "GameTestSupport.h"

#include "support/Commands.h"
#include "support/ScopedEnv.h"

#include <platform/folders.h>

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

// Runs the program with the arguments (words for the shell) in the environment as it
// is, and returns its exit code; output gets its standard output and standard error.
int execute(const std::string& arguments, std::string* output) {
  return zutest::runCommand(std::string("timeout 120 ") + ZU_GAME_PROGRAM + " " + arguments, output);
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ProgramTest : public ::testing::Test {
 protected:
  zutest::TempFolder dir;

  // Runs the program with the folders and keys in the environment; returns its exit code
  // and its standard output.
  int run(std::string* output) { return run(dir.path(), output); }
  int run(const std::string& dataDir, std::string* output, const std::string& arguments = "") {
    zutest::ScopedEnv platform("ZU_PLATFORM", "headless");
    zutest::ScopedEnv data("ZU_DATA_DIR", dataDir.c_str());
    zutest::ScopedEnv documents("ZU_DOCUMENTS_DIR", (dir.path() + "/docs").c_str());
    zutest::ScopedEnv content("ZU_CONTENT_KEY", CONTENT_KEY_HEX);
    zutest::ScopedEnv save("ZU_SAVE_KEY", SAVE_KEY_HEX);
    zutest::ScopedEnv audio("ALSOFT_DRIVERS", "null");
    return execute(arguments, output);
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

// The help and a wrong option, through the program itself: the option "--data" of
// scripts/run is no option of the program's (its setting is data_dir).
TEST_F(ProgramTest, HelpAndWrongOptions) {
  std::string help;
  EXPECT_EQ(execute("--help", &help), 0) << help;
  EXPECT_EQ(help.find("Usage: zu-game"), 0u) << help;
  EXPECT_NE(help.find("\n  game_id\n"), std::string::npos) << help;
  std::string wrong;
  EXPECT_EQ(execute("--data=" + dir.path(), &wrong), 2) << wrong;
  EXPECT_EQ(wrong, "ERROR: unknown option --data; did you mean --data-dir?; see zu-game --help\n");
}

// With the default folders, two games never touch each other's saves: each bundle folder
// has its own save key and no game_id, and each game counts its runs in its settings.
TEST_F(ProgramTest, TwoGamesKeepTheirSavesApart) {
  const std::string saveKeys[] = {SAVE_KEY_HEX, "1111111111111111111111111111111111111111111111111111111111111111"};
  const char* const games[] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    minimalGame("function onUpdate() settings.runs = (settings.runs or 0) + 1 requestExit() end")
        .write(dir / (std::string(games[i]) + "/data_iphone"));
    writeFile(dir / (std::string(games[i]) + "/zu.settings"),
              std::string("content_key=") + CONTENT_KEY_HEX + "\nsave_key=" + saveKeys[i] + "\n");
  }
  zutest::ScopedEnv home("HOME", dir.path().c_str());
  zutest::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  zutest::ScopedEnv platform("ZU_PLATFORM", "headless");
  zutest::ScopedEnv audio("ALSOFT_DRIVERS", "null");
  for (int game : {0, 1, 0}) {
    std::string output;
    EXPECT_EQ(execute("--data-dir=" + dir / games[game], &output), 0) << output;
  }
  const std::string root = dir / ".local/share/zu";
  const int runs[] = {2, 1};
  for (int i = 0; i < 2; ++i) {
    const std::string saved = readFile(root + "/" + platform::gameIdOfBundle(dir / games[i]) + "/settings.lua");
    std::string plain;
    ASSERT_TRUE(decrypted(hexBytes(saveKeys[i].c_str()), saved, &plain)) << games[i];
    EXPECT_EQ(plain, "runs = " + std::to_string(runs[i]) + "\n") << games[i];
  }
  EXPECT_FALSE(exists(root + "/settings.lua"));
}

// Without a sound device the game runs silent, says so in one line of its own, and the
// sound libraries' complaints stay off the terminal. ALSA without a configuration is such
// a machine.
TEST_F(ProgramTest, WithoutASoundDeviceTheGameSaysItRunsSilent) {
  minimalGame(R"(
function startUpAssets() _G.res.createAudioOutput(2, 16, 44100) _G.res.startAudioOutput() end
frames = 0
function onUpdate()
  frames = frames + 1
  if frames == 2 then _G.res.createAudioOutput(1, 16, 22050) end
  if frames == 3 then requestExit() end
end
)")
      .write(dir.path() + "/data_iphone");
  writeFile(dir / "alsa.conf", "");
  zutest::ScopedEnv alsa("ALSA_CONFIG_PATH", (dir / "alsa.conf").c_str());
  zutest::ScopedEnv level("ALSOFT_LOGLEVEL", nullptr);
  zutest::ScopedEnv drivers("ALSOFT_DRIVERS", "alsa");
  zutest::ScopedEnv content("ZU_CONTENT_KEY", CONTENT_KEY_HEX);
  zutest::ScopedEnv save("ZU_SAVE_KEY", SAVE_KEY_HEX);
  std::string output;
  EXPECT_EQ(execute("--platform=headless --data-dir=" + dir.path() + " --documents-dir=" + dir / "docs", &output), 0)
      << output;
  EXPECT_EQ(count(output, "No sound device: the game runs silent\n"), 1u) << output;
  EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
  EXPECT_EQ(output.find("AL lib"), std::string::npos) << output;
}

// Bytes that would drive a terminal, in a main script that does not compile and in a
// script error during a frame: the messages quote them escaped.
TEST_F(ProgramTest, ErrorsNeverWriteRawBytes) {
  const struct {
    std::string script, shown;
  } cases[] = {
      {"title = \"\x1b[2J\x1b]0;owned\x07\xff\n", "ERROR: "},
      {testGameLogic("function onUpdate() _G.error(\"\x1b[2J\x1b]0;owned\x07\xff\") end"), "Exception from game: "},
  };
  for (const auto& c : cases) {
    DataSet data = minimalGame();
    data.files["scripts/gamelogic.lua"] = c.script;
    data.write(dir.path() + "/data_iphone");
    std::string output;
    EXPECT_EQ(run(dir.path(), &output, "--frames=3"), 1);
    EXPECT_NE(output.find(c.shown), std::string::npos) << output;
    EXPECT_NE(output.find("\\x1b[2J\\x1b]0;owned\\x07\\xff"), std::string::npos) << output;
    for (char ch : output) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << int(ch) << " in " << output;
  }
}

// The data file's message says why it could not be decrypted.
TEST_F(ProgramTest, AnUndecryptableFileIsNamedWithTheReason) {
  minimalGame().write(dir.path() + "/data_iphone");
  std::string output;
  {
    zutest::ScopedEnv key("ZU_CONTENT_KEY", "2222222222222222222222222222222222222222222222222222222222222222");
    zutest::ScopedEnv save("ZU_SAVE_KEY", SAVE_KEY_HEX);
    zutest::ScopedEnv platform("ZU_PLATFORM", "headless");
    EXPECT_EQ(execute("--data-dir=" + dir.path() + " --documents-dir=" + dir / "docs", &output), 1) << output;
  }
  EXPECT_NE(output.find("ERROR: Unable to decrypt " + dir.path() +
                        "/data_iphone/scripts/starLimits.lua: wrong content key, or not an encrypted data file\n"),
            std::string::npos)
      << output;
}

// The debug output, switched on: what the scripts print and why a level did not load.
TEST_F(ProgramTest, TheDebugOutputShowsPrintsAndFailedLoadsWhenAskedFor) {
  minimalGame(R"(
function onUpdate()
  print("hello from the script\n")
  loadLevel("Missing.lua")
  requestExit()
end
)")
      .write(dir.path() + "/data_iphone");
  for (const char* setting : {"", "--debug-output=1"}) {
    std::string output;
    EXPECT_EQ(run(dir.path(), &output, setting), 0) << output;
    const bool on = *setting != 0;
    EXPECT_EQ(count(output, "hello from the script\n"), on ? 1u : 0u) << output;
    EXPECT_EQ(count(output, "Unable to load level.\n"), on ? 1u : 0u) << output;
    if (on) {
      EXPECT_NE(output.find("Missing.lua"), std::string::npos) << output;
    }
  }
}

}  // namespace
