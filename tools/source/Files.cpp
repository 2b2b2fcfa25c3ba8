// Whole-file reads and writes, folders and folder listings for the data tools.
#include <tools/Files.h>
#include <tools/ToolError.h>

#include <platform/files.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {

namespace {

// Turns an errno value into a ToolError of the form "path: message".
[[noreturn]] void fail(const std::string& path, int error) { throw ToolError(path + ": " + std::strerror(error)); }

// Appends the paths of all regular files below root/relative, relative to root and joined with
// "/". It recurses into subfolders.
void listInto(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
  const std::string folder = joinPath(root, relative);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) fail(folder, errno);
  std::vector<std::string> names;
  // readdir returns null both at the end and on error. Clearing errno first lets the check below
  // tell the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error) fail(folder, error);

  for (const std::string& name : names) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    const std::string full = joinPath(root, rel);
    struct stat st;
    // lstat, not stat, so that a symbolic link is seen as a link and never followed into a folder.
    if (::lstat(full.c_str(), &st) != 0) fail(full, errno);
    if (S_ISDIR(st.st_mode)) {
      listInto(root, rel, out);
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link to a file is its file; a link to a folder could lead round in a circle.
      if (::stat(full.c_str(), &st) != 0) throw ToolError(full + ": broken link");
      if (!S_ISREG(st.st_mode)) throw ToolError(full + ": a link to something other than a file");
    }
    // Sockets, devices and pipes are refused.
    if (!S_ISREG(st.st_mode)) throw ToolError(full + ": not a file or a folder");
    out.push_back(rel);
  }
}

}  // namespace

std::string readFile(const std::string& path) {
  // Reads in 64 KiB chunks until fread returns 0. ferror then tells a read error from the end of
  // the file.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) fail(path, errno);
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool bad = std::ferror(f) != 0;
  // errno is saved before fclose can change it. EIO stands in when a failed read left errno at
  // zero.
  const int error = errno;
  std::fclose(f);
  if (bad) fail(path, error ? error : EIO);
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  // The data files are ordinary files, readable by everyone.
  if (!platform::replaceFile(path, bytes, 0644)) fail(path, errno);
}

void makeFolders(const std::string& path) {
  std::string error;
  // The data folders are ordinary folders, readable by everyone.
  if (!path.empty() && !platform::makeFolders(path, error, 0755)) throw ToolError(error);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> listFiles(const std::string& root) {
  if (!isFolder(root)) throw ToolError(root + ": not a folder");
  std::vector<std::string> files;
  listInto(root, "", files);
  // Sorted, so callers such as the packer get files in byte order of their paths, whatever order
  // readdir gave.
  std::sort(files.begin(), files.end());
  return files;
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops the last suffix: "a.tar.gz" gives "a.tar". A name whose only dot is its first character,
// like ".hidden", is kept whole.
std::string baseNameOf(const std::string& path) {
  const std::string name = fileNameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string joinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // "a" and "b" give "a/b". "a/" and "b" also give "a/b", so no double slash appears.
  return a.back() == '/' ? a + b : a + "/" + b;
}

void checkRelativeName(const std::string& name, const std::string& what) {
  if (name.empty()) throw ToolError(what + " is empty");
  if (name[0] == '/') throw ToolError(what + " \"" + name + "\" is absolute");
  if (name.find('\\') != std::string::npos) throw ToolError(what + " \"" + name + "\" holds a backslash");
  size_t begin = 0;
  // The bound is <=, so the segment after a final slash is checked too. Only segments that are
  // exactly ".." are refused: "x/../y" fails, but "x/..y" passes.
  while (begin <= name.size()) {
    size_t end = name.find('/', begin);
    if (end == std::string::npos) end = name.size();
    if (name.compare(begin, end - begin, "..") == 0)
      throw ToolError(what + " \"" + name + "\" leaves its folder (\"..\")");
    begin = end + 1;
  }
}

ImageBeside imageBeside(const std::string& output, const std::string& given, const std::string& kind) {
  ImageBeside image;
  // The default name is OUTPUT's base name plus .png: "fonts/big.font" gives "big.png", placed in
  // "fonts".
  image.name = given.empty() ? baseNameOf(output) + ".png" : given;
  checkRelativeName(image.name, output + ": image name");
  image.path = joinPath(folderOf(output), image.name);
  // For example, OUTPUT "a.png" with the default image name would make both paths "a.png".
  if (image.path == output) throw ToolError(output + ": the " + kind + " file and its image would be the same file");
  return image;
}

}  // namespace tools
