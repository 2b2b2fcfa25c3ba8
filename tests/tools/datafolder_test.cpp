// The bundle folders that zu_data_folder (cmake/Data.cmake) built from the tiny data set
// in tests/tools/data: the same files read from the loose and from the bundled data
// folder, Lua files encrypted with the content key of the set's settings, the rest
// copied, the settings beside the data folder.
#include "ToolsTestSupport.h"

#include <encrypt.h>

#include <io/FileBundle.h>
#include <io/PathName.h>
#include <io/Settings.h>

#include <sys/stat.h>

using namespace toolstest;
using zutest::readFile;

namespace {

const std::string SOURCE = ZU_TOOLS_DATA_SOURCE;
const std::string BUILT = ZU_TOOLS_DATA_BUILT;

class DataFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { io::FileInputStream::sm_fileBundle = nullptr; }

  // The content key as the game finds it: the settings file of the data folder (or
  // ZU_CONTENT_KEY, which also reached the build).
  lang::Array<unsigned char> contentKey(const std::string& dataDir) {
    io::Settings settings;
    settings.loadFiles(str(dataDir), lang::String());
    return settings.getHexBytes("content_key", 32);
  }

  static std::string plain(const lang::Array<unsigned char>& key, const std::string& cipher) {
    lang::Array<unsigned char> out;
    if (!decrypt(key, reinterpret_cast<const unsigned char*>(cipher.data()), int(cipher.size()), out)) return "<undecryptable>";
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
  }
};

TEST_F(DataFolderTest, BothLayoutsServeTheSameFiles) {
  const char* luaFiles[] = {"scripts/gamelogic.lua", "scripts/iphone/leaderboards.lua", "levels/Level1.lua"};
  for (const char* layout : {"loose", "bundled"}) {
    SCOPED_TRACE(layout);
    const std::string bundleDir = BUILT + "/" + layout;
    const std::string dataDir = bundleDir + "/data_iphone";
    // The settings file lies beside the data folder, where the game reads it at launch,
    // and nowhere in the data folder.
    EXPECT_EQ(readFile(bundleDir + "/zu.settings"), readFile(SOURCE + "/zu.settings"));
    struct stat st;
    EXPECT_NE(stat((dataDir + "/zu.settings").c_str(), &st), 0);
    io::FileBundle bundle;
    if (std::string(layout) == "bundled") {
      bundle.parseIndex(str(dataDir + "/bundleIndex.idx"), str(dataDir));
      io::FileInputStream::sm_fileBundle = &bundle;
      EXPECT_FALSE(bundle.containsFile(str(io::PathName(str(dataDir), "zu.settings").m_path)));
    }
    const lang::Array<unsigned char> key = contentKey(bundleDir);
    for (const char* rel : luaFiles) {
      SCOPED_TRACE(rel);
      const std::string path = io::PathName(str(dataDir), str(rel)).m_path;
      const std::string stored = readStream(path);
      EXPECT_NE(stored, readFile(SOURCE + "/" + rel));
      EXPECT_EQ(plain(key, stored), readFile(SOURCE + "/" + rel));
      // Bundled members exist only inside the bundle.
      EXPECT_EQ(stat(path.c_str(), &st) == 0, std::string(layout) == "loose");
    }
    const std::string image = io::PathName(str(dataDir), "images/dots.png").m_path;
    EXPECT_EQ(readStream(image), readFile(SOURCE + "/images/dots.png"));
    io::FileInputStream::sm_fileBundle = nullptr;
  }
}

}  // namespace
