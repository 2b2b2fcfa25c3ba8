// zu-theme: theme archives read back with minizip as the client reads them, the same
// archive from the same sources, the refusals, and the game's limits at their edge.
#include "ToolsTestSupport.h"

#include <tools/Theme.h>
#include <tools/ToolError.h>

#include <system/VTConfig.h>

#include <unzip.h>

#include <sys/stat.h>

#include <functional>
#include <map>

using namespace toolstest;
using zutest::readFile;
using zutest::writeFile;

namespace {

// Every entry of the archive with its bytes.
std::map<std::string, std::string> entries(const std::string& archive) {
  std::map<std::string, std::string> found;
  // Any failure to open is both a test failure and an empty result, so callers need no separate
  // check.
  unzFile zip = unzOpen(archive.c_str());
  EXPECT_NE(zip, nullptr) << archive;
  if (!zip) return found;
  // The walk stops at the first status other than UNZ_OK, which includes the end of the list.
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info info;
    // Names are read into a 512-byte buffer; the extra-field and comment buffers are not asked
    // for.
    unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string bytes(info.uncompressed_size, '\0');
    unzOpenCurrentFile(zip);
    // Nothing is read for an empty entry, since &bytes[0] would not point into any data.
    if (!bytes.empty()) unzReadCurrentFile(zip, &bytes[0], unsigned(bytes.size()));
    unzCloseCurrentFile(zip);
    // Keys are full entry names, and the map keeps them in sorted order.
    found[name] = bytes;
  }
  unzClose(zip);
  return found;
}

// Writes root/rel, making root and the folders of rel first (root's parent exists).
void putFile(const std::string& root, const std::string& rel, const std::string& bytes) {
  const std::string path = root + "/" + rel;
  // The search starts at root.size(), the slash right after root, so the first mkdir makes root
  // itself and each later one makes a folder of rel; for root "/t/theme" and rel "images/row.png"
  // it makes "/t/theme", then "/t/theme/images". mkdir on a folder that already exists does
  // nothing.
  for (size_t slash = root.size() - 1; (slash = path.find('/', slash + 1)) != std::string::npos;)
    mkdir(path.substr(0, slash).c_str(), 0755);
  writeFile(path, bytes);
}

class ThemeTest : public ::testing::Test {
 protected:
  TempFolder dir;
  void put(const std::string& rel, const std::string& bytes) { putFile(dir / "theme", rel, bytes); }
};

TEST_F(ThemeTest, EveryFileGoesUnderOneFolderAndTheSameSourcesGiveTheSameArchive) {
  put("master.vtd", R"({"tablebackgroundcolor": "102030"})");
  put("row.vtd", R"({"items": [{"id": "background", "type": "image"}]})");
  put("images/row.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p'));
  // The returned names carry the folder "zarnok/" and come sorted.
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
      {"row.vtd", "{\"items\": []} {}", "not JSON"},
  };
  // Every case rewrites row.vtd in the same source, and its error must name that file.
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
  // With a valid row.vtd, the refusals below come only from where the archive goes, from the
  // folder name and from a missing source.
  put("row.vtd", "{\"items\": []}");
  EXPECT_THROW(tools::packTheme(dir / "theme", dir / "theme/inside.veltratheme", "zarnok"), tools::ToolError);
  EXPECT_THROW(tools::packTheme(dir / "theme", dir / "x.veltratheme", "../up"), tools::ToolError);
  EXPECT_THROW(tools::packTheme(dir / "missing", dir / "x.veltratheme", "zarnok"), tools::ToolError);
  struct stat st;
  EXPECT_NE(stat((dir / "x.veltratheme").c_str(), &st), 0);  // nothing half-written is left
}

// A theme exactly at one of the game's limits packs; one byte, level or file past it is
// refused with the limit named, so no theme the tool packs is one the game drops.
TEST_F(ThemeTest, TheGamesLimitsHoldAtTheirEdge) {
  // "zarnok/" and a path of the length that makes the entry name length bytes long, in
  // components a file system takes.
  auto pathForEntryName = [](size_t length) {
    std::string path;
    // Seven characters are taken off for "zarnok/"; each '/' counts one. For length 410, left =
    // 403 gives 200 'p', "/", 200 'p', "/", 1 'p', which is 403.
    for (size_t left = length - 7; left > 0;) {
      // Parts of at most 200 characters stay within the usual file-name limits.
      const size_t part = std::min<size_t>(left, 200);
      path += std::string(part, 'p');
      left -= part;
      if (left > 0) {
        path += "/";
        --left;
      }
    }
    return path;
  };
  const struct {
    const char* what;
    std::function<void(const std::function<void(const std::string&, const std::string&)>&, size_t)> make;
    const char* error;
  } cases[] = {
      {"a skin's size",
       [](auto put, size_t extra) {
         std::string skin = "{\"items\": []}";
         // Spaces after the closing brace keep the JSON valid while making the file exactly the
         // limit, or one byte more.
         skin.resize(VTConfig::MAX_SKIN_BYTES + extra, ' ');
         put("row.vtd", skin);
       },
       "the game reads no skin description over"},
      {"a skin's nesting",
       [](auto put, size_t extra) {
         // The enclosing object is one level, so MAX_JSON_DEPTH - 1 arrays reach the limit
         // exactly.
         const size_t arrays = size_t(VTConfig::MAX_JSON_DEPTH) - 1 + extra;  // inside the skin's object
         put("row.vtd", "{\"items\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}");
       },
       "nested deeper than"},
      {"a picture's size",
       [](auto put, size_t extra) { put("images/big.png", std::string(VTConfig::MAX_IMAGE_BYTES + extra, 'p')); },
       "the game reads no picture over"},
      {"the number of files",
       [](auto put, size_t extra) {
         // Files of one byte each, so only their number nears a limit.
         for (size_t i = 0; i < size_t(VTConfig::MAX_THEME_ENTRIES) + extra; ++i) put("f/" + std::to_string(i), "x");
       },
       "the game refuses a theme of more than"},
      {"the bytes in all",
       [](auto put, size_t extra) {
         size_t i = 0;
         for (size_t left = VTConfig::MAX_THEME_BYTES; left > 0; ++i) {
           // Files are capped at MAX_IMAGE_BYTES, so no single picture passes its own limit while
           // the total reaches MAX_THEME_BYTES.
           const size_t n = std::min(left, VTConfig::MAX_IMAGE_BYTES);
           put("images/" + std::to_string(i) + ".png", std::string(n, 'p'));
           left -= n;
         }
         // One more byte puts the total one past the limit.
         if (extra) put("images/last.png", "p");
       },
       "bytes in all"},
      {"an entry name's length",
       [&pathForEntryName](auto put, size_t extra) {
         put(pathForEntryName(VTConfig::MAX_THEME_ENTRY_NAME + extra), "p");
       },
       "bytes the game reads"},
  };
  // Each case and each value of extra get their own source folder t1, t2 and so on, so no files
  // carry over between runs.
  int folder = 0;
  for (const auto& c : cases) {
    for (size_t extra : {size_t(0), size_t(1)}) {
      SCOPED_TRACE(std::string(c.what) + (extra ? ", one past the limit" : ", at the limit"));
      const std::string source = dir / ("t" + std::to_string(++folder));
      c.make([&source](const std::string& rel, const std::string& bytes) { putFile(source, rel, bytes); }, extra);
      const std::string archive = dir / ("t" + std::to_string(folder) + ".veltratheme");
      if (extra == 0) {
        EXPECT_NO_THROW(tools::packTheme(source, archive, "zarnok"));
      } else {
        const std::string error = toolError([&] { tools::packTheme(source, archive, "zarnok"); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        struct stat st;
        // A refused theme leaves no archive.
        EXPECT_NE(stat(archive.c_str(), &st), 0);
      }
    }
  }
}

}  // namespace
