// zu-sheet: PNG images packed into one sheet image, with the sprite-sheet file that
// names the image and lists each sprite's rectangle and pivot.
#include <tools/CommandLine.h>
#include <tools/Files.h>
#include <tools/Image.h>
#include <tools/RectPacker.h>
#include <tools/SheetPacker.h>
#include <tools/ToolError.h>

#include "BigEndianWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <dirent.h>

namespace tools {

namespace {

// The sheet file's rectangles are signed 16-bit numbers.
const int LARGEST_SHEET = 32767;

// Printed whole to standard output when --help is given, before the other arguments are looked at.
const char* const USAGE =
    "Usage: zu-sheet [options] OUTPUT INPUT...\n"
    "\n"
    "Packs PNG images into one sheet image and writes the sprite-sheet file OUTPUT,\n"
    "which names that image and gives each sprite's rectangle and pivot, and the image\n"
    "beside it. An INPUT is a PNG file, or a folder whose .png files (not those of its\n"
    "subfolders) are taken in name order. A sprite is named after its file without\n"
    "\".png\"; its pivot is its centre unless the pivot list says otherwise. The sheet's\n"
    "sides are powers of two.\n"
    "\n"
    "Options:\n"
    "  --image=NAME      the sheet image's file name, relative to OUTPUT's folder\n"
    "                    (default: OUTPUT's name with .png in place of its suffix)\n"
    "  --padding=N       transparent pixels between sprites and at the edges (default 1)\n"
    "  --max-size=N      largest width and height of the sheet (default 2048)\n"
    "  --pivots=FILE     pivot list: lines \"name x y\" (pixels from the sprite's\n"
    "                    top-left corner); empty lines and \"#\" lines are skipped\n"
    "  --help            show this text\n";

// Accepts only a whole decimal number in the signed 16-bit range, because pivots are written as
// 16-bit fields. For example, "12" gives 12 and "-5" gives -5, while "", "12px" and "40000" fail.
// errno is cleared first so that an ERANGE left by an earlier call cannot reject a good number.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end || errno == ERANGE || v < -32768 || v > 32767) return false;
  out = int(v);
  return true;
}

// Matches the suffix in any case, so "Hero.PNG" is taken. A name of exactly ".png" also matches,
// and names shorter than four characters never do.
bool hasPngSuffix(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = char(std::tolower((unsigned char)c));
  return suffix == ".png";
}

}  // namespace

// Maps each sprite name to its pivot. A bad line throws a ToolError that begins with "path:number:
// ". Line numbers count every line, skipped ones too, so they match the file as it is shown in an
// editor.
std::map<std::string, std::pair<int, int>> readPivots(const std::string& path) {
  std::istringstream in(readFile(path));
  std::map<std::string, std::pair<int, int>> pivots;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Drops the carriage return of CRLF files, so it does not end up in the y field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // Skips lines that are blank or only spaces and tabs. A "#" is taken as a comment only when it
    // is the first non-blank character.
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";

    // Fields from the end: y, then x; the name is what comes before them, so it may
    // hold spaces as a file name may.
    struct Field {
      size_t begin, end;
    };
    Field fields[2];
    // first is not npos here, so this finds a non-blank character and end is one past it.
    size_t end = line.find_last_not_of(" \t") + 1;
    // fields[0] takes the last word (y) and fields[1] the word before it (x). Each pass cuts at
    // the last blank before end, then moves end back over the blanks. For example, "my sprite 4
    // -2" gives y "-2", x "4" and leaves end just after "sprite".
    for (Field& f : fields) {
      const size_t space = line.find_last_of(" \t", end - 1);
      f.begin = space == std::string::npos ? 0 : space + 1;
      f.end = end;
      // No blank before the field, or only the line's indentation before it, means nothing is left
      // for a name. For example, "a 3" fails on its second pass.
      if (space == std::string::npos || space < first) throw ToolError(where + "expected \"name x y\"");
      end = line.find_last_not_of(" \t", space) + 1;
    }
    // The name runs from the first non-blank character to end, so its inner spaces are kept and
    // the blanks before x are not.
    const std::string name = line.substr(first, end - first);
    int x = 0, y = 0;
    if (!parseInt(line.substr(fields[1].begin, fields[1].end - fields[1].begin), x) ||
        !parseInt(line.substr(fields[0].begin, fields[0].end - fields[0].begin), y))
      throw ToolError(where + "the pivot of \"" + name + "\" is not two whole numbers");
    // A second line for a name already seen is an error, not an override.
    if (!pivots.emplace(name, std::make_pair(x, y)).second)
      throw ToolError(where + "\"" + name + "\" is listed twice");
  }
  return pivots;
}

// Turns the command-line inputs into an ordered list of image paths. Files come in argument order;
// a folder contributes its .png entries sorted by name. That order becomes the sprite order in the
// sheet file and the order that breaks ties in packing.
std::vector<std::string> collectImages(const std::vector<std::string>& inputs) {
  std::vector<std::string> images;
  for (const std::string& input : inputs) {
    if (!isFolder(input)) {
      // Opening and closing the file only tests that it can be read, so a missing file is reported
      // with the system's reason before any image is decoded.
      if (FILE* f = std::fopen(input.c_str(), "rb"))
        std::fclose(f);
      else
        throw ToolError(input + ": " + std::strerror(errno));
      images.push_back(input);
      continue;
    }
    DIR* dir = ::opendir(input.c_str());
    if (!dir) throw ToolError(input + ": " + std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
      if (hasPngSuffix(entry->d_name) && !isFolder(joinPath(input, entry->d_name))) names.push_back(entry->d_name);
    ::closedir(dir);
    // readdir gives no particular order; sorting compares bytes, so "B.png" comes before "a.png".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) images.push_back(joinPath(input, name));
  }
  return images;
}

// Sets up in this order: it checks the options and sprite names, decodes every PNG, packs them,
// then pastes each picture and builds the sheet file in memory. The file holds the image name, the
// sprite count, and for each sprite its name followed by x, y, width, height, pivotX and pivotY as
// signed 16-bit numbers. Returns the sprites in input order.
std::vector<PackedSprite> packSheet(const std::vector<std::string>& images, const std::string& output,
                                    const SheetOptions& options) {
  if (images.empty()) throw ToolError(output + ": no images to pack");
  // The same ranges sheetMain enforces, checked again here so other callers of packSheet meet them
  // too.
  if (options.padding < 0 || options.padding > 256) throw ToolError("the padding must be from 0 to 256 pixels");
  // Capping the side at LARGEST_SHEET keeps every position and size within the 16-bit fields.
  if (options.maxSize < 1 || options.maxSize > LARGEST_SHEET)
    throw ToolError("the largest sheet side must be from 1 to " + std::to_string(LARGEST_SHEET) + " pixels");
  const ImageBeside imageFile = imageBeside(output, options.image, "sheet");

  std::vector<PackedSprite> sprites;
  std::map<std::string, std::string> sourceOf;  // sprite name to its file
  // Two inputs that give one sprite name, such as hero.png in two folders, are refused before any
  // image is decoded. The error names both files.
  for (const std::string& path : images) {
    const std::string name = baseNameOf(path);
    const auto known = sourceOf.emplace(name, path);
    if (!known.second)
      throw ToolError(path + ": gives the sprite name \"" + name + "\", as " + known.first->second + " does");
  }
  // A pivot for a name that no image gives is an error, so a misspelt entry in the pivot list is
  // reported.
  for (const auto& pivot : options.pivots)
    if (!sourceOf.count(pivot.first)) throw ToolError("a pivot is given for \"" + pivot.first + "\", which no image is");

  std::vector<Image> pictures;
  std::vector<PackRect> rects;
  // Index i means the same sprite in images, pictures and rects. packRects only writes x and y
  // into each rect and reorders through a separate index list, so the three lists stay aligned.
  for (const std::string& path : images) {
    pictures.push_back(readPng(path));
    rects.push_back(PackRect{pictures.back().width, pictures.back().height, 0, 0});
  }
  SheetSize size;
  // Fails when no power-of-two width up to maxSize gives a height that also fits within maxSize.
  if (!packRects(rects, options.padding, options.maxSize, size))
    throw ToolError(output + ": the sprites do not fit a sheet of " + std::to_string(options.maxSize) + " x " +
                    std::to_string(options.maxSize) + " pixels (see --max-size)");

  Image sheet(size.width, size.height);
  BigEndianWriter file(output);
  file.utf(imageFile.name, "image name");
  file.s16(static_cast<long long>(images.size()), "sprite count");
  for (size_t i = 0; i < images.size(); ++i) {
    const PackRect& r = rects[i];
    sheet.paste(pictures[i], r.x, r.y);
    // The default pivot is the centre, rounded down: a sprite 15 wide by 9 tall gets pivot (7, 4).
    PackedSprite s{baseNameOf(images[i]), r.x, r.y, r.width, r.height, r.width / 2, r.height / 2};
    const auto pivot = options.pivots.find(s.name);
    if (pivot != options.pivots.end()) {
      s.pivotX = pivot->second.first;
      s.pivotY = pivot->second.second;
    }
    file.utf(s.name, "sprite name");
    // This order of the six fields is the per-sprite record layout that readers of the sheet file
    // depend on.
    for (int v : {s.x, s.y, s.width, s.height, s.pivotX, s.pivotY}) file.s16(v, "sprite field");
    sprites.push_back(s);
  }

  // The sheet image and its folder are written before the sprite-sheet file that names the image.
  makeFolders(folderOf(imageFile.path));
  writePng(imageFile.path, sheet);
  writeFile(output, file.bytes());
  return sprites;
}

// Returns 0 on success; errors come out as ToolError, thrown here or by the calls it makes.
int sheetMain(int argc, const char* const* argv) {
  const CommandLine line(argc, argv, {"image", "padding", "max-size", "pivots"}, {"help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  const std::vector<std::string>& args = line.positional();
  // args[0] is the sheet file to write, and every later argument is an image or a folder of
  // images.
  if (args.size() < 2) throw ToolError("expected the sheet file to write and at least one image (see --help)");
  SheetOptions options;
  options.image = line.value("image");
  // When the option is absent, the value already in SheetOptions is used as the default, and the
  // range is checked while the command line is parsed.
  options.padding = int(line.number("padding", options.padding, 0, 256));
  options.maxSize = int(line.number("max-size", options.maxSize, 1, LARGEST_SHEET));
  // The pivot list is read before any image is collected, so an error in it stops the run early.
  if (line.has("pivots")) options.pivots = readPivots(line.value("pivots"));
  packSheet(collectImages(std::vector<std::string>(args.begin() + 1, args.end())), args[0], options);
  return 0;
}

}  // namespace tools
