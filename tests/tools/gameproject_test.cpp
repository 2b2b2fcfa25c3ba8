// zu_data_folder from a game's own CMake project, one that adds the engine with
// add_subdirectory: configured and built for real in temporary folders. The example
// examples/minimal is such a project; smaller ones show the misuses, each of which
// must fail loudly and leave no bundle folder. To stay quick, most of them take the
// data tools this build has made (ZU_TOOLS_DIR) rather than building them again.
#include "ToolsTestSupport.h"

#include "support/Commands.h"

#include <encrypt.h>

#include <io/Settings.h>

#include <filesystem>

#include <sys/stat.h>

using namespace toolstest;
using zutest::readFile;
using zutest::shellWord;
using zutest::writeFile;

namespace {

const std::string ENGINE = ZU_SOURCE_DIR;
const std::string EXAMPLE = ENGINE + "/examples/minimal";

// The text with every run of white space made one space: CMake wraps its messages.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (!space)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class GameProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*ZU_NINJA) GTEST_SKIP() << "ninja is not installed: the game projects are built with it";
  }

  // cmake with the arguments, in an environment without the key settings (the content
  // key comes from the projects' files or not at all).
  static int cmake(const std::string& args, std::string* output) {
    return zutest::runCommand("env -u ZU_CONTENT_KEY -u ZU_SAVE_KEY " + shellWord(ZU_CMAKE) + " " + args, output);
  }

  // Configures the project in source into build; extra are more -D options.
  static int configure(const std::string& source, const std::string& build, const std::string& extra,
                       std::string* output) {
    return cmake("-S " + shellWord(source) + " -B " + shellWord(build) + " -G Ninja -DCMAKE_MAKE_PROGRAM=" +
                     shellWord(ZU_NINJA) + " " + extra,
                 output);
  }

  static int build(const std::string& buildDir, std::string* output) {
    return cmake("--build " + shellWord(buildDir), output);
  }

  static std::string withTools(const std::string& toolsDir = ZU_TOOLS_BIN_DIR) {
    return "-DZU_DATA_TOOLS_ONLY=ON -DZU_TOOLS_DIR=" + shellWord(toolsDir);
  }

  // A game project in folder: its CMakeLists.txt (body after the engine is added, or
  // the whole file when whole is set) and a data folder data/ with a main script.
  static void writeProject(const std::string& folder, const std::string& body, bool whole = false) {
    const std::string head =
        "cmake_minimum_required(VERSION 3.25)\nproject(game LANGUAGES C CXX)\nadd_subdirectory(" + ENGINE +
        " zu EXCLUDE_FROM_ALL)\n";
    writeFile(folder + "/CMakeLists.txt", whole ? body : head + body);
    writeFile(folder + "/data/scripts/gamelogic.lua", "function update(dt) end\n");
  }

  TempFolder m_dir;
};

TEST_F(GameProjectTest, TheExampleBuildsOnlyTheDataToolsAndNothingAboveTheCoreLibrary) {
  const std::string buildDir = m_dir / "build";
  std::string output;
  ASSERT_EQ(configure(EXAMPLE, buildDir, "", &output), 0) << output;
  // What building the data target runs: the core library with the file writer below it,
  // the data files' cipher, the social client's JSON reading and the tools; none of the
  // renderer, the rest of the platform layer, the shell, the game logic, the interface or
  // the rest of the social client.
  std::string commands;
  ASSERT_EQ(zutest::runCommand(shellWord(ZU_NINJA) + " -C " + shellWord(buildDir) + " -t commands minimal_data", &commands),
            0)
      << commands;
  int compiled = 0;
  for (size_t at = 0; (at = commands.find(" -c ", at)) != std::string::npos; ++at) {
    const size_t begin = at + 4;
    const std::string source = commands.substr(begin, commands.find_first_of(" \n", begin) - begin);
    ++compiled;
    const bool allowed = source.rfind(ENGINE + "/zu-core/", 0) == 0 || source.rfind(ENGINE + "/tools/", 0) == 0 ||
                         source == ENGINE + "/platform/files/files.cpp" || source == ENGINE + "/source/encrypt.cpp" ||
                         source == ENGINE + "/veltra/system/VTJSON.cpp";
    EXPECT_TRUE(allowed) << source;
  }
  EXPECT_GT(compiled, 0) << "the tools are built by the game's project itself";
  for (const char* library : {"zu_game", "zu_ui", "zu_veltra", "zu3d", "zu_platform", "zu_lua", "zu_box2d"}) {
    EXPECT_EQ(commands.find(std::string("lib") + library + ".a"), std::string::npos) << library << " is part of the plan";
  }
  EXPECT_NE(commands.find("zu-crypt"), std::string::npos);
  EXPECT_NE(commands.find("zu-pack"), std::string::npos);
}

TEST_F(GameProjectTest, TheExampleMakesTwoBundleFoldersAndMakesThemAgainWhenOneIsGone) {
  const std::string buildDir = m_dir / "build";
  std::string output;
  ASSERT_EQ(configure(EXAMPLE, buildDir, withTools(), &output), 0) << output;
  ASSERT_EQ(build(buildDir, &output), 0) << output;

  io::Settings settings;
  settings.loadFiles(str(EXAMPLE), lang::String());
  const lang::Array<unsigned char> key = settings.getHexBytes("content_key", 32);
  const std::string script = readFile(EXAMPLE + "/data/scripts/gamelogic.lua");
  for (const char* layout : {"loose", "bundled"}) {
    SCOPED_TRACE(layout);
    const std::string bundle = buildDir + "/" + layout;
    EXPECT_EQ(readFile(bundle + "/zu.settings"), readFile(EXAMPLE + "/zu.settings"));
    ASSERT_TRUE(isFolder(bundle + "/data_iphone"));
    EXPECT_FALSE(isFolder(bundle + "/data_iphone/data_iphone"));
  }
  // Loose: the scripts encrypted under the example's key, the rest copied.
  const std::string stored = readFile(buildDir + "/loose/data_iphone/scripts/gamelogic.lua");
  lang::Array<unsigned char> plain;
  ASSERT_TRUE(decrypt(key, reinterpret_cast<const unsigned char*>(stored.data()), int(stored.size()), plain));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), size_t(plain.size())), script);
  EXPECT_EQ(readFile(buildDir + "/loose/data_iphone/fonts/text.font"), readFile(EXAMPLE + "/data/fonts/text.font"));
  // Bundled: the index and the bundle, no loose files.
  EXPECT_NE(readFile(buildDir + "/bundled/data_iphone/bundleIndex.idx").find("scripts/gamelogic.lua"), std::string::npos);
  EXPECT_FALSE(zutest::exists(buildDir + "/bundled/data_iphone/scripts/gamelogic.lua"));

  // A bundle folder removed by hand is not taken as built.
  ASSERT_EQ(zutest::runCommand("rm -r " + shellWord(buildDir + "/bundled"), &output), 0);
  ASSERT_EQ(build(buildDir, &output), 0) << output;
  EXPECT_TRUE(zutest::exists(buildDir + "/bundled/data_iphone/bundleIndex.idx"));
}

TEST_F(GameProjectTest, MisuseFailsTheConfigurationWithAMessageThatSaysWhat) {
  const std::string call = "zu_data_folder(game_data SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data "
                           "LOOSE ${CMAKE_CURRENT_BINARY_DIR}/loose BUNDLED ${CMAKE_CURRENT_BINARY_DIR}/bundled)\n";
  const std::string keys = "content_key=" + std::string(testKeyHex()) + "\n";
  struct Case {
    const char* name;
    std::string project;  // the CMakeLists.txt after the engine is added
    bool whole;           // project is the whole file: the engine is not added
    std::string settings; // data/zu.settings, or nothing
    std::string options;  // more -D options
    const char* says;
  };
  const Case cases[] = {
      {"a source that is not a folder",
       "zu_data_folder(game_data SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt "
       "LOOSE ${CMAKE_CURRENT_BINARY_DIR}/loose BUNDLED ${CMAKE_CURRENT_BINARY_DIR}/bundled)\n",
       false, keys, withTools(), "is not a folder"},
      {"no content key", call, false, "", withTools(), "no content key"},
      {"a settings file that is not there",
       "zu_data_folder(game_data SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data SETTINGS ${CMAKE_CURRENT_SOURCE_DIR}/keys "
       "LOOSE ${CMAKE_CURRENT_BINARY_DIR}/loose BUNDLED ${CMAKE_CURRENT_BINARY_DIR}/bundled)\n",
       false, keys, withTools(), "is not a file"},
      {"an output folder in the sources",
       "zu_data_folder(game_data SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data "
       "LOOSE ${CMAKE_CURRENT_SOURCE_DIR}/data/out BUNDLED ${CMAKE_CURRENT_BINARY_DIR}/bundled)\n",
       false, keys, withTools(), "must lie in the build tree"},
      {"the engine not added",
       "cmake_minimum_required(VERSION 3.25)\nproject(game NONE)\ninclude(" + ENGINE + "/cmake/Data.cmake)\n" + call,
       true, keys, "", "add the engine with add_subdirectory"},
      {"a tools folder without the tools", call, false, keys, withTools(ENGINE), "holds no data tool zu-crypt"},
      {"a tools folder for the whole engine", call, false, keys, "-DZU_TOOLS_DIR=" + shellWord(ZU_TOOLS_BIN_DIR),
       "ZU_TOOLS_DIR needs ZU_DATA_TOOLS_ONLY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = m_dir / c.name;
    writeProject(folder, c.project, c.whole);
    if (!c.settings.empty()) writeFile(folder + "/data/zu.settings", c.settings);
    std::string output;
    EXPECT_NE(configure(folder, folder + "/build", c.options, &output), 0) << output;
    EXPECT_NE(oneLine(output).find(c.says), std::string::npos) << output;
  }
}

TEST_F(GameProjectTest, ABuildThatCannotMakeTheFoldersFailsAndLeavesNone) {
  // Tools that run but make nothing: a zu-pack that only says it succeeded.
  const std::string fakeTools = m_dir / "tools";
  std::filesystem::create_directories(fakeTools);
  for (const char* tool : {"zu-crypt", "zu-sheet", "zu-font", "zu-loc", "zu-theme"}) {
    std::filesystem::create_symlink(std::string(ZU_TOOLS_BIN_DIR) + "/" + tool, fakeTools + "/" + tool);
  }
  writeFile(fakeTools + "/zu-pack", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod((fakeTools + "/zu-pack").c_str(), 0755), 0);

  const std::string call = "zu_data_folder(game_data SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data "
                           "LOOSE ${CMAKE_CURRENT_BINARY_DIR}/loose BUNDLED ${CMAKE_CURRENT_BINARY_DIR}/bundled)\n";
  struct Case {
    const char* name;
    std::string settings;  // data/zu.settings
    std::string tools;
    const char* says;
  };
  const Case cases[] = {
      {"a settings file without the content key", "save_key=" + std::string(testKeyHex()) + "\n", ZU_TOOLS_BIN_DIR,
       "Setting content_key is not set"},
      {"a packer that makes nothing", "content_key=" + std::string(testKeyHex()) + "\n", fakeTools, "were not made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = m_dir / c.name;
    writeProject(folder, call);
    writeFile(folder + "/data/zu.settings", c.settings);
    std::string output;
    ASSERT_EQ(configure(folder, folder + "/build", withTools(c.tools), &output), 0) << output;
    EXPECT_NE(build(folder + "/build", &output), 0) << output;
    EXPECT_NE(oneLine(output).find(c.says), std::string::npos) << output;
    EXPECT_FALSE(isFolder(folder + "/build/loose"));
    EXPECT_FALSE(isFolder(folder + "/build/bundled"));
  }
}

}  // namespace
