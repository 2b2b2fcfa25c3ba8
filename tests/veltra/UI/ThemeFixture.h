// Themes for the interface's tests: zip archives written with minizip (including hostile
// ones: links, "../" and absolute entries, too many entries, too many bytes), and a fixture
// with a bundle folder for the archives, the session, and a headless screen that shares
// the client fixture's virtual clock. Solid-colour pictures: support/ToolkitWriters.h.
#ifndef TESTS_VELTRA_UI_THEMEFIXTURE_H
#define TESTS_VELTRA_UI_THEMEFIXTURE_H

#include "../VeltraTestFixture.h"

#include <support/ToolkitWriters.h>
#include <support/UiScreen.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zutest {

struct ZipEntry {
  std::string name;
  std::string data;
  bool link = false;  ///< stored as a Unix symbolic link to data
};

/// Writes a zip archive of the entries (deflated), as an archiver on Unix would.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

/// The entries of a theme whose content folder is folder: the master skin, given skins
/// and files, all below folder.
std::vector<ZipEntry> themeEntries(const std::string& folder, const nlohmann::json& master,
                                   const std::vector<std::pair<std::string, nlohmann::json>>& skins,
                                   const std::vector<std::pair<std::string, std::string>>& files = {});

/// A master skin with the four required keys and the named colours "textcolour" (white)
/// and "red".
nlohmann::json standardMaster();

class ThemeTest : public VeltraTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// The folder of the theme archives.
  std::string bundle() const { return m_folder / "bundle"; }
  /// Writes bundle/<name>.veltratheme.
  void writeTheme(const std::string& name, const std::vector<ZipEntry>& entries);
  /// The headless screen, made on first use.
  UiScreen& screen();

  /// Every file and folder below the documents folder, as relative paths, sorted.
  std::vector<std::string> documentTree() const;

 private:
  std::unique_ptr<UiScreen> m_screen;
};

}  // namespace zutest

#endif
