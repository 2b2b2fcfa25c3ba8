// A theme unpacked into a documents folder as the client keeps one it has downloaded,
// for the interface benchmarks: veltra_themes/<name>/<name>/ holding master.vtd, a
// <skin>.vtd a skin and other files (pictures) below it.
#ifndef BENCH_UI_BENCHTHEME_H
#define BENCH_UI_BENCHTHEME_H

#include <support/ToolkitWriters.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace benchtheme {

/// A w x h PNG of one colour (0xAARRGGBB).
inline std::string solidPng(int w, int h, std::uint32_t argb) {
  return zutest::pngBytes(zutest::solidImage(w, h, argb));
}

/// Writes the theme into documents (a folder): the master skin, the skins by name and
/// the files by path relative to the theme's content folder, making the folders.
inline void unpackTheme(const std::string& documents, const std::string& name, const nlohmann::json& master,
                        const std::vector<std::pair<std::string, nlohmann::json>>& skins,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string content = documents + "/veltra_themes/" + name + "/" + name;
  std::filesystem::create_directories(content);
  zutest::writeBytes(content + "/master.vtd", master.dump());
  for (const auto& skin : skins) zutest::writeBytes(content + "/" + skin.first + ".vtd", skin.second.dump());
  for (const auto& file : files) {
    const std::string path = content + "/" + file.first;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zutest::writeBytes(path, file.second);
  }
}

}  // namespace benchtheme

#endif
