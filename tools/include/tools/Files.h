// Whole-file reads and writes, folders and folder listings for the data tools.
#ifndef TOOLS_FILES_H
#define TOOLS_FILES_H

#include <platform/files.h>

#include <string>
#include <vector>

namespace tools {

/// The whole file. Throws ToolError "<path>: <reason>" when it cannot be read.
std::string readFile(const std::string& path);

/// Replaces the file at path with bytes, whole (platform/files.h): path holds either
/// its old contents or all the new ones. The folder must exist. Throws ToolError naming
/// path.
void writeFile(const std::string& path, const std::string& bytes);

/// Creates the folder and the missing folders above it; nothing for "" (the working
/// folder). Throws ToolError naming the folder it could not make.
void makeFolders(const std::string& path);

/// True when path is an existing folder (links followed).
bool isFolder(const std::string& path);

/// Every file below root, as paths relative to it with "/" between the parts, sorted
/// by their bytes. Links to files count as files. Throws ToolError naming the entry
/// for anything else that is not a folder or a file (a device, a link to a folder, a
/// broken link) and for a folder that cannot be read.
std::vector<std::string> listFiles(const std::string& root);

/// The folder part of path ("" for a bare name; platform/files.h), and the part after
/// the last "/".
using platform::folderOf;
std::string fileNameOf(const std::string& path);
/// The file name without its last suffix ("menu" for "gfx/menu.sheet").
std::string baseNameOf(const std::string& path);
/// a and b joined with one "/" ("a" alone when b is empty, b alone when a is).
std::string joinPath(const std::string& a, const std::string& b);

/// Refuses (ToolError "<what> \"<name>\" ...") a name that a data file gives for a file
/// beside it but that could reach outside that folder: empty, absolute, or with a ".."
/// component or a backslash.
void checkRelativeName(const std::string& name, const std::string& what);

/// The image a sprite sheet or bitmap font at output names: the name the file holds
/// (given, or output's base name with ".png" when given is empty) and the image's path
/// in output's folder.
struct ImageBeside {
  std::string name;
  std::string path;
};
/// Refuses (ToolError "<output>: ...") a name that could leave output's folder, and an
/// image that would be output itself; kind ("sheet", "font") names output's file in
/// that message.
ImageBeside imageBeside(const std::string& output, const std::string& given, const std::string& kind);

}  // namespace tools

#endif
