/*
 * Writes zip archives with minizip, builds theme entry lists, and runs the theme fixture's set-up
 * and tear-down. SetUp makes the bundle folder in the fixture's folder and points the platform's
 * bundle path at it, so archives written by writeTheme are found there. TearDown drops the screen
 * and the theming singleton, then points the bundle path back at the executable's folder.
 * documentTree walks the fixture's folder with nftw and returns the sorted relative paths.
 */
#include "ThemeFixture.h"


#include <system/UI/Theming/VTTheming.h>

#include <platform/folders.h>

#include <zip.h>

#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace zutest {

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr) << path;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    const bool folder = !e.name.empty() && e.name.back() == '/';
    // A trailing "/" makes a folder entry, and a link keeps its target as data; the mode goes in
    // the upper 16 bits of the external attributes, where Unix archivers keep it.
    const unsigned mode = e.link ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    info.external_fa = uLong(mode) << 16;
    // Made-by host 3 (Unix) and version 20, so readers take those attributes as Unix modes.
    const uLong madeByUnix = (3u << 8) | 20u;
    ASSERT_EQ(zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 0,
                                      -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, 0, 1),
              ZIP_OK);
    if (!e.data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), unsigned(e.data.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::vector<ZipEntry> themeEntries(const std::string& folder, const nlohmann::json& master,
                                   const std::vector<std::pair<std::string, nlohmann::json>>& skins,
                                   const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ZipEntry> entries{{folder + "/", ""}, {folder + "/master.vtd", master.dump()}};
  for (const auto& s : skins) entries.push_back({folder + "/" + s.first + ".vtd", s.second.dump()});
  for (const auto& f : files) entries.push_back({folder + "/" + f.first, f.second});
  return entries;
}

nlohmann::json standardMaster() {
  return nlohmann::json{{"tablebackgroundcolor", "102030"},
                        {"tableitemshaveseparator", 1},
                        {"tableitemseparatorcolor", "808080"},
                        {"tablegroupheaderheight", 22},
                        {"textcolour", "FFFFFF"},
                        {"red", "FF0000"}};
}

void ThemeTest::SetUp() {
  VeltraTest::SetUp();
  mkdir(bundle().c_str(), 0700);
  platform::setBundlePath(bundle());
}

void ThemeTest::TearDown() {
  m_screen.reset();
  VTTheming::releaseSharedInstance();
  platform::setBundlePath(platform::executableFolder());
  VeltraTest::TearDown();
}

void ThemeTest::writeTheme(const std::string& name, const std::vector<ZipEntry>& entries) {
  writeZip(bundle() + "/" + name + ".veltratheme", entries);
}

UiScreen& ThemeTest::screen() {
  // Made in portrait on first use; TearDown drops it, so each test starts with a fresh screen.
  if (!m_screen) m_screen.reset(new UiScreen(gr::Context::ORIENTATION_PORTRAIT, false));
  return *m_screen;
}

namespace {
std::vector<std::string>* s_tree;
std::size_t s_prefix;
}  // namespace

std::vector<std::string> ThemeTest::documentTree() const {
  std::vector<std::string> tree;
  // nftw's callback cannot capture, so the list and the prefix length reach it through file-scope
  // variables, and the list pointer is cleared after the walk.
  s_tree = &tree;
  s_prefix = m_folder.path().size() + 1;
  nftw(
      m_folder.path().c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) {
        const std::string path = p;
        // Cutting the folder's path and its slash gives relative paths; the folder itself is no
        // longer than the prefix and is left out.
        if (path.size() > s_prefix) s_tree->push_back(path.substr(s_prefix));
        return 0;
      },
      16, FTW_PHYS);
  s_tree = nullptr;
  std::sort(tree.begin(), tree.end());
  return tree;
}

}  // namespace zutest
