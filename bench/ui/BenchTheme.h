// A theme unpacked into a documents folder as the client keeps one it has downloaded,
// for the interface benchmarks: veltra_themes/<name>/<name>/ holding master.vtd, a
// <skin>.vtd a skin and other files (pictures) below it.
#ifndef BENCH_UI_BENCHTHEME_H
#define BENCH_UI_BENCHTHEME_H

#include <support/Files.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace benchtheme {

/// Writes the theme into documents (a folder): the master skin, the skins by name and
/// the files by path relative to the theme's content folder, making the folders.
inline void unpackTheme(const std::string& documents, const std::string& name, const nlohmann::json& master,
                        const std::vector<std::pair<std::string, nlohmann::json>>& skins,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string content = documents + "/veltra_themes/" + name + "/" + name;
  zutest::writeFile(content + "/master.vtd", master.dump());
  for (const auto& skin : skins) zutest::writeFile(content + "/" + skin.first + ".vtd", skin.second.dump());
  for (const auto& file : files) zutest::writeFile(content + "/" + file.first, file.second);
}

}  // namespace benchtheme

#endif
