// Packing a theme of the social client's interface into its archive: the skin
// descriptions (<skin>.vtd, JSON) and their images in one zip file named
// <theme>.veltratheme, which the game's bundle folder holds.
#ifndef TOOLS_THEME_H
#define TOOLS_THEME_H

#include <string>
#include <vector>

namespace tools {

/// The suffix of a theme archive.
extern const char* const THEME_ARCHIVE_SUFFIX;  // ".veltratheme"

/// Packs every file below source into the zip archive output, each under
/// "<folder>/<path below source>", deflated, in the byte order of their paths and with a
/// fixed time stamp, so that the same sources give the same archive. The one top-level
/// folder is what the client unpacks as the theme's content folder. Every ".vtd" file
/// must hold a JSON object (a skin description), with an array "items" unless it is
/// "master.vtd". The theme is held to the limits the client reads themes with
/// (VTConfig: skin bytes, JSON depth, picture bytes, entries, bytes in all, entry-name
/// length), so that no archive it packs is dropped by the game. The archive is written
/// to a temporary file beside output and renamed over it. Returns the entry names.
///
/// Throws ToolError naming the file for: a folder name that is empty or not one plain
/// name, a path below source with a control character or a backslash, a skin that is
/// no JSON object, a theme beyond one of the limits, an unreadable file, an output
/// inside source, and failures to write.
std::vector<std::string> packTheme(const std::string& source, const std::string& output, const std::string& folder);

/// The tool zu-theme (argv[0] is skipped). Returns the exit status; errors are thrown as
/// ToolError.
int themeMain(int argc, const char* const* argv);

}  // namespace tools

#endif
