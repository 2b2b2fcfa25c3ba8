// zu-theme: theme archives read back with minizip as the client reads them, the same
// archive from the same sources, and the refusals.
#include "ToolsTestSupport.h"

#include <tools/Theme.h>
#include <tools/ToolError.h>

#include <unzip.h>

#include <sys/stat.h>

#include <map>

using namespace toolstest;
using zutest::readFile;
using zutest::writeFile;

namespace {

// Every entry of the archive with its bytes.
std::map<std::string, std::string> entries(const std::string& archive) {
  std::map<std::string, std::string> found;
  unzFile zip = unzOpen(archive.c_str());
  EXPECT_NE(zip, nullptr) << archive;
  if (!zip) return found;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info info;
    unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string bytes(info.uncompressed_size, '\0');
    unzOpenCurrentFile(zip);
    if (!bytes.empty()) unzReadCurrentFile(zip, &bytes[0], unsigned(bytes.size()));
    unzCloseCurrentFile(zip);
    found[name] = bytes;
  }
  unzClose(zip);
  return found;
}

class ThemeTest : public ::testing::Test {
 protected:
  TempFolder dir;
  void put(const std::string& rel, const std::string& bytes) {
    const std::string path = dir / "theme" + "/" + rel;
    for (size_t slash = (dir / "").size(); (slash = path.find('/', slash + 1)) != std::string::npos;)
      mkdir(path.substr(0, slash).c_str(), 0755);
    writeFile(path, bytes);
  }
};

TEST_F(ThemeTest, EveryFileGoesUnderOneFolderAndTheSameSourcesGiveTheSameArchive) {
  put("master.vtd", R"({"tablebackgroundcolor": "102030"})");
  put("row.vtd", R"({"items": [{"id": "background", "type": "image"}]})");
  put("images/row.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p'));
  const std::vector<std::string> names = tools::packTheme(dir / "theme", dir / "a.veltratheme", "zarnok");
  EXPECT_EQ(names, (std::vector<std::string>{"zarnok/images/row.png", "zarnok/master.vtd", "zarnok/row.vtd"}));
  const std::map<std::string, std::string> got = entries(dir / "a.veltratheme");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got.at("zarnok/row.vtd"), readFile(dir / "theme/row.vtd"));
  EXPECT_EQ(got.at("zarnok/images/row.png"), readFile(dir / "theme/images/row.png"));
  // No time stamp of the build gets in.
  tools::packTheme(dir / "theme", dir / "b.veltratheme", "zarnok");
  EXPECT_EQ(readFile(dir / "a.veltratheme"), readFile(dir / "b.veltratheme"));
  // The program names the folder after the source unless told otherwise.
  EXPECT_EQ(runTool("zu-theme", {"--folder=other", dir / "theme", dir / "c.veltratheme"}).status, 0);
  EXPECT_EQ(entries(dir / "c.veltratheme").count("other/master.vtd"), 1u);
}

TEST_F(ThemeTest, Refusals) {
  put("master.vtd", "{}");
  const struct {
    const char* file;
    const char* bytes;
    const char* error;
  } cases[] = {
      {"row.vtd", "[1, 2]", "a skin description must be a JSON object"},
      {"row.vtd", "{\"items\": 3}", "needs an array \"items\""},
      {"row.vtd", "{\"items\": [", "not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    put(c.file, c.bytes);
    try {
      tools::packTheme(dir / "theme", dir / "x.veltratheme", "zarnok");
      ADD_FAILURE() << "packed";
    } catch (const tools::ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("row.vtd"), std::string::npos) << e.what();
    }
  }
  put("row.vtd", "{\"items\": []}");
  EXPECT_THROW(tools::packTheme(dir / "theme", dir / "theme/inside.veltratheme", "zarnok"), tools::ToolError);
  EXPECT_THROW(tools::packTheme(dir / "theme", dir / "x.veltratheme", "../up"), tools::ToolError);
  EXPECT_THROW(tools::packTheme(dir / "missing", dir / "x.veltratheme", "zarnok"), tools::ToolError);
  struct stat st;
  EXPECT_NE(stat((dir / "x.veltratheme").c_str(), &st), 0);  // nothing half-written is left
}

}  // namespace
