// Theme archives: a theme folder zipped under one top-level folder.

#include <tools/CommandLine.h>
#include <tools/Files.h>
#include <tools/Theme.h>
#include <tools/ToolError.h>

#include <system/VTConfig.h>
#include <system/VTJSON.h>

#include <nlohmann/json.hpp>

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tools {

const char* const THEME_ARCHIVE_SUFFIX = ".veltratheme";

namespace {

// Printed whole to standard output by --help.
const char* const USAGE =
    "Usage: zu-theme [--folder=NAME] SOURCE OUTPUT\n"
    "\n"
    "Packs the theme folder SOURCE (its skin descriptions <skin>.vtd and the images they\n"
    "name) into the theme archive OUTPUT (<theme>.veltratheme), every file under one\n"
    "top-level folder: NAME, or the name of SOURCE.\n"
    "\n"
    "Each .vtd file must hold a JSON object, with an array \"items\" unless it is the\n"
    "master skin (master.vtd). The theme must be one the game reads whole: within its\n"
    "limits on a skin's size and nesting, a picture's size, the number of files, their\n"
    "size in all and the length of a path (an error names the limit). The same sources\n"
    "always give the same archive.\n";

// Compares case by case, so "skin.VTD" is not treated as a skin and is held to the picture limit
// instead.
bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Used on both the top-level folder name and every file path inside the theme. Any byte below 0x20
// or DEL is refused, and so is a backslash.
void checkPath(const std::string& path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) throw ToolError(path + ": a theme path may not hold a control character");
  if (path.find('\\') != std::string::npos) throw ToolError(path + ": a theme path may not hold a backslash");
}

// The game reads no theme file over its limit; it refuses a whole theme beyond the
// entry and byte counts, and an entry name it cannot hold.
void checkSize(const std::string& path, size_t size, size_t limit, const char* what) {
  // A size equal to the limit passes; only a larger one fails.
  if (size > limit)
    throw ToolError(path + ": " + std::to_string(size) + " bytes; the game reads no " + what + " over " +
                    std::to_string(limit) + " bytes");
}

// The size is checked before parsing, so an oversized skin is never parsed. The JSON is then
// checked with the same parser the game uses, and it must be an object. Every skin except
// master.vtd also needs an array "items".
void checkSkin(const std::string& path, const std::string& bytes) {
  checkSize(path, bytes.size(), VTConfig::MAX_SKIN_BYTES, "skin description");
  nlohmann::json skin;
  std::string why;
  if (!VTParseJSON(bytes, skin, &why)) throw ToolError(path + ": not JSON the game reads (" + why + ")");
  if (!skin.is_object()) throw ToolError(path + ": a skin description must be a JSON object");
  if (fileNameOf(path) != "master.vtd" && !(skin.contains("items") && skin["items"].is_array()))
    throw ToolError(path + ": a skin description needs an array \"items\"");
}

// Where a folder lies, made absolute and without a trailing "/", for the inside check.
std::string absoluteFolder(const std::string& path) {
  // A relative path is joined to the current folder as text. ".." and symbolic links are not
  // resolved, so the inside check compares spellings only. For example, "themes/night" run from
  // "/work" gives "/work/themes/night".
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) throw ToolError(path + ": the current folder is unknown");
    absolute = joinPath(cwd, path);
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

// The archive is made in memory, as minizip writes it through these functions, and
// then replaces the output whole: a theme is some hundreds of kilobytes.
struct ArchiveBytes {
  // Holds the whole archive. writeBytes grows it, and minizip's seeks move the write position
  // within it.
  std::string bytes;
  // May point past the end after a seek; the next write resizes the buffer to reach it.
  size_t at = 0;  // where the next write goes
};

// Returns the opaque pointer, which is &archive from the function table, so every later callback
// receives the ArchiveBytes as its stream. The file name is ignored.
voidpf ZCALLBACK openBytes(voidpf opaque, const char*, int) { return opaque; }
uLong ZCALLBACK readBytes(voidpf, voidpf, void*, uLong) { return 0; }  // never read: the archive is new
// Overwrites bytes when minizip seeks back, for example to patch an entry's local header after its
// data. It appends when writing at or past the end. It always reports the full size as written.
uLong ZCALLBACK writeBytes(voidpf, voidpf stream, const void* data, uLong size) {
  ArchiveBytes& a = *static_cast<ArchiveBytes*>(stream);
  if (a.at + size > a.bytes.size()) a.bytes.resize(a.at + size);
  if (size > 0) std::memcpy(&a.bytes[a.at], data, size);
  a.at += size;
  return size;
}
// The current write position, which minizip uses to record where each entry starts.
long ZCALLBACK tellBytes(voidpf, voidpf stream) { return long(static_cast<ArchiveBytes*>(stream)->at); }
// SET moves to an absolute offset, CUR moves from the write position and anything else moves from
// the buffer's end. It always returns 0, so a seek never fails.
long ZCALLBACK seekBytes(voidpf, voidpf stream, uLong offset, int origin) {
  ArchiveBytes& a = *static_cast<ArchiveBytes*>(stream);
  if (origin == ZLIB_FILEFUNC_SEEK_SET) {
    a.at = offset;
  } else if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    a.at += offset;
  } else {
    a.at = a.bytes.size() + offset;
  }
  return 0;
}
// There is no file to close; the bytes stay in the ArchiveBytes.
int ZCALLBACK closeBytes(voidpf, voidpf) { return 0; }
// Reports no error, since memory writes cannot fail here.
int ZCALLBACK errorBytes(voidpf, voidpf) { return 0; }

}  // namespace

// Validates the folder name, the source and where the output goes. It then reads and checks every
// file against the game's limits, builds the zip in memory, and only then replaces the output.
// Returns the entry names in the order written.
std::vector<std::string> packTheme(const std::string& source, const std::string& output, const std::string& folder) {
  // The top-level folder must be a single path component, so "a/b", "." and ".." are refused.
  if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos ||
      folder.find('\\') != std::string::npos)
    throw ToolError("\"" + folder + "\": the theme's folder must be one plain name");
  checkPath(folder);
  if (!isFolder(source)) throw ToolError(source + ": not a folder");
  const std::string root = absoluteFolder(source);
  // An output with no folder part lies in the current folder.
  const std::string target = absoluteFolder(folderOf(output).empty() ? "." : folderOf(output));
  // The "/" appended to root keeps a sibling from counting as inside: with root "/t/night",
  // "/t/night/out" is inside, while "/t/nightly" is not.
  if (target == root || target.compare(0, root.size() + 1, root + "/") == 0)
    throw ToolError(output + ": the archive may not lie inside the theme folder " + source);

  const std::vector<std::string> files = listFiles(source);
  // The file count is checked before any file is read.
  if (files.size() > size_t(VTConfig::MAX_THEME_ENTRIES))
    throw ToolError(source + ": " + std::to_string(files.size()) + " files; the game refuses a theme of more than " +
                    std::to_string(VTConfig::MAX_THEME_ENTRIES));
  std::vector<std::pair<std::string, std::string>> entries;
  size_t total = 0;
  for (const std::string& file : files) {
    checkPath(file);
    const std::string path = joinPath(source, file);
    // Every entry lies under "folder/", whatever the source folder is called.
    const std::string name = folder + "/" + file;
    // The length is measured in bytes, as the game's limit is.
    if (name.size() > VTConfig::MAX_THEME_ENTRY_NAME)
      throw ToolError(path + ": the entry name " + name + " is longer than the " +
                      std::to_string(VTConfig::MAX_THEME_ENTRY_NAME) + " bytes the game reads");
    std::string bytes = readFile(path);
    // Only .vtd files are parsed as skins. Every other file, image or not, is held to the picture
    // size limit.
    if (endsWith(file, ".vtd"))
      checkSkin(path, bytes);
    else
      checkSize(path, bytes.size(), VTConfig::MAX_IMAGE_BYTES, "picture");
    // A running total, so the run stops at the first file that takes the theme over the limit
    // without reading the rest.
    total += bytes.size();
    if (total > VTConfig::MAX_THEME_BYTES)
      throw ToolError(source + ": more than " + std::to_string(VTConfig::MAX_THEME_BYTES) +
                      " bytes in all; the game refuses a theme that unpacks to more");
    entries.emplace_back(name, std::move(bytes));
  }

  ArchiveBytes archive;
  zlib_filefunc_def functions = {openBytes, readBytes, writeBytes, tellBytes, seekBytes, closeBytes, errorBytes, &archive};
  // The path is passed through but openBytes ignores it. Nothing reaches the disk until writeFile.
  zipFile zip = zipOpen2(output.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) throw ToolError(output + ": cannot be written");
  std::vector<std::string> names;
  bool failed = false;
  for (const auto& entry : entries) {
    zip_fileinfo info;
    // Zeroes every field not set below, including the DOS date and the internal attributes.
    std::memset(&info, 0, sizeof info);
    // Every entry gets the same fixed time, so identical inputs give identical archive bytes.
    info.tmz_date.tm_year = 1980;  // a fixed time: the same sources, the same archive
    info.tmz_date.tm_mday = 1;
    // Unix permissions rw-r--r-- go in the high 16 bits of the external attributes.
    info.external_fa = 0644u << 16;
    if (zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_BEST_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(zip, entry.second.data(), unsigned(entry.second.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      failed = true;
      break;
    }
    names.push_back(entry.first);
  }
  // zipClose runs even after a failed entry, so the handle is always released, and the output file
  // is left untouched on any failure.
  if (zipClose(zip, nullptr) != ZIP_OK || failed) throw ToolError(output + ": cannot be written");
  writeFile(output, archive.bytes);
  return names;
}

// Returns 0 on success; errors are thrown as ToolError.
int themeMain(int argc, const char* const* argv) {
  const CommandLine line(argc, argv, {"folder"}, {"help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (line.positional().size() != 2) throw ToolError("expected a theme folder and an archive (see --help)");
  std::string source = line.positional()[0];
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  packTheme(source, line.positional()[1], line.value("folder", fileNameOf(source)));
  return 0;
}

}  // namespace tools
