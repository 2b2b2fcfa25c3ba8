// zu-pack: a data folder packed into bundle files and their index.
#include <tools/CommandLine.h>
#include <tools/Files.h>
#include <tools/Pack.h>
#include <tools/ToolError.h>

#include <platform/files.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace tools {

// The index is written into OUTPUT. A source folder that holds one is refused, so a packed folder
// is not packed again.
const char* const BUNDLE_INDEX_NAME = "bundleIndex.idx";

namespace {

// The longest path io::PathName joins with a data folder (PathName's own limit).
const size_t MAX_PATH_BYTES = 252;

const char* const USAGE =
    "Usage: zu-pack [options] SOURCE OUTPUT\n"
    "\n"
    "Packs every file below the folder SOURCE into bundle files in the folder OUTPUT\n"
    "(DATA0.bundle, DATA1.bundle, ... with DATA the --name) and writes their index\n"
    "\"bundleIndex.idx\" there: one line \"bundle,member,offset,size\" per file, paths\n"
    "relative to the data folder. Files are stored whole and uncompressed, in the byte\n"
    "order of their paths. The game reads a listed file from its bundle in place of the\n"
    "loose file of the same path.\n"
    "\n"
    "Options:\n"
    "  --name=DATA        base name of the bundle files (default \"data\")\n"
    "  --max-size=BYTES   largest bundle file; a file that would pass it starts the\n"
    "                     next bundle (default and most: 2147483647)\n"
    "  --exclude=PATH     leave out this file or folder, relative to SOURCE (may be\n"
    "                     given more than once)\n"
    "  --help             show this text\n";

// Commas separate the fields of an index line, and control characters include the line end; DEL
// and backslash are refused too.
bool badNameChar(char c) { return c == ',' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7f; }

void checkMemberName(const std::string& full, const std::string& rel) {
  for (char c : rel)
    if (badNameChar(c))
      throw ToolError(full + ": the bundle index cannot hold a path with a comma, a backslash or a control character");
  if (rel.size() > MAX_PATH_BYTES)
    throw ToolError(full + ": path longer than " + std::to_string(MAX_PATH_BYTES) + " bytes");
}

// "./a/b/" gives "a/b", so excludes compare with listFiles' relative paths.
std::string normalised(std::string path) {
  while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// An exact match or a folder prefix followed by '/': excluding "img" leaves out "img/a.png" but
// not "images/a.png".
bool isExcluded(const std::string& rel, const std::vector<std::string>& exclude) {
  for (const std::string& e : exclude)
    if (rel == e || (rel.size() > e.size() && rel.compare(0, e.size(), e) == 0 && rel[e.size()] == '/')) return true;
  return false;
}

std::string realPath(const std::string& path) {
  // With a null buffer, realpath allocates the result, which is freed after copying. It resolves
  // links and "..", so the two folders compare by their real locations.
  char* p = ::realpath(path.c_str(), nullptr);
  if (!p) throw ToolError(path + ": " + std::strerror(errno));
  std::string s = p;
  std::free(p);
  return s;
}

// One bundle file being written, streamed into a replacement of the file that takes
// its place whole when it is done.
class BundleWriter {
 public:
  explicit BundleWriter(const std::string& path) : m_path(path) {
    // Opened with mode 0644. Nothing replaces the path until finish commits.
    if (!m_file.open(path, 0644)) fail();
  }

  void write(const std::string& bytes) {
    if (!m_file.write(bytes.data(), bytes.size())) fail();
    // The running size is the offset the next member gets.
    m_size += static_cast<long long>(bytes.size());
  }
  long long size() const { return m_size; }

  void finish() {
    if (!m_file.commit()) fail();
  }

 private:
  std::string m_path;
  platform::FileReplacement m_file;  // dropped unfinished by the destructor
  long long m_size = 0;

  [[noreturn]] void fail() { throw ToolError(m_path + ": " + std::strerror(m_file.error())); }
};

// ("data", 0) gives "data0.bundle".
std::string bundleName(const std::string& name, int n) { return name + std::to_string(n) + ".bundle"; }

}  // namespace

std::vector<PackedMember> pack(const std::string& source, const std::string& output, const PackOptions& options) {
  // The bundle name goes into every index line, so it follows the member-name rules and holds no
  // slash.
  if (options.name.empty() || options.name.find('/') != std::string::npos ||
      std::any_of(options.name.begin(), options.name.end(), badNameChar))
    throw ToolError("bundle name \"" + options.name + "\" must be a plain file name without commas");
  if (options.maxBundleSize < 1 || options.maxBundleSize > INT_MAX)
    throw ToolError("the largest bundle size must be from 1 to " + std::to_string(INT_MAX) + " bytes");

  std::vector<std::string> exclude;
  for (const std::string& e : options.exclude) exclude.push_back(normalised(e));
  std::vector<std::string> files;
  for (const std::string& rel : listFiles(source)) {
    if (rel == BUNDLE_INDEX_NAME)
      throw ToolError(joinPath(source, rel) + ": the source folder is already packed (it holds a bundle index)");
    if (!isExcluded(rel, exclude)) files.push_back(rel);
  }
  if (files.empty()) throw ToolError(source + ": no files to pack");
  // Every path is checked before anything is written to OUTPUT.
  for (const std::string& rel : files) checkMemberName(joinPath(source, rel), rel);

  // The output folder is made first, because realpath needs it to exist.
  makeFolders(output);
  const std::string sourceReal = realPath(source);
  const std::string outputReal = realPath(output);
  // The prefix includes the '/', so "/d/src2" is not taken as inside "/d/src".
  if (outputReal == sourceReal || outputReal.compare(0, sourceReal.size() + 1, sourceReal + "/") == 0)
    throw ToolError(output + ": the output folder lies inside the source folder " + source);

  std::vector<PackedMember> members;
  int bundles = 0;
  std::unique_ptr<BundleWriter> writer;
  for (const std::string& rel : files) {
    const std::string full = joinPath(source, rel);
    const std::string bytes = readFile(full);
    const long long size = static_cast<long long>(bytes.size());
    if (size > INT_MAX) throw ToolError(full + ": larger than a bundle member can be (2147483647 bytes)");
    // A bundle already holding data is closed when the file would pass the limit. An empty bundle
    // takes any file, so one larger than the limit gets a bundle of its own. With a limit of 100
    // and files of 60 and 50, bundle 0 holds 60 and bundle 1 starts with 50.
    if (!writer || (writer->size() > 0 && writer->size() + size > options.maxBundleSize)) {
      if (writer) writer->finish();
      writer.reset(new BundleWriter(joinPath(output, bundleName(options.name, bundles++))));
    }
    // The offset is the bundle's size before this file is written.
    members.push_back(PackedMember{bundleName(options.name, bundles - 1), rel, writer->size(), size});
    writer->write(bytes);
  }
  // files is not empty, so a writer exists here.
  writer->finish();

  // Bundles that an earlier, larger packing left behind would only waste space.
  for (int n = bundles; ::unlink(joinPath(output, bundleName(options.name, n)).c_str()) == 0; ++n) {
  }
  // The index is written last, after every bundle is committed.
  writeFile(joinPath(output, BUNDLE_INDEX_NAME), indexText(members));
  return members;
}

std::string indexText(const std::vector<PackedMember>& members) {
  std::string text;
  // One line per member, for example "data0.bundle,img/a.png,0,1234".
  for (const PackedMember& m : members)
    text += m.bundle + "," + m.name + "," + std::to_string(m.offset) + "," + std::to_string(m.size) + "\n";
  return text;
}

int packMain(int argc, const char* const* argv) {
  const CommandLine line(argc, argv, {"name", "max-size", "exclude"}, {"help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (line.positional().size() != 2) throw ToolError("expected a source folder and an output folder (see --help)");
  PackOptions options;
  options.name = line.value("name", options.name);
  // Defaults to INT_MAX, the largest allowed, since members are addressed within a bundle by int
  // offsets.
  options.maxBundleSize = line.number("max-size", INT_MAX, 1, INT_MAX);
  options.exclude = line.values("exclude");
  pack(line.positional()[0], line.positional()[1], options);
  return 0;
}

}  // namespace tools
