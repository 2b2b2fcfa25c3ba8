// Fuzz target of io::FileBundle's index and of reading members through it: any index
// text is read whole or refused with io::IOException (the records before the fault
// stay listed), and no listed member or bundle file lies outside the data folder (no
// ".." part after it). With the bundle installed, every member the text names is opened,
// read, skipped and sought through io::FileInputStream, which must keep within the
// member: no read may return more than available() said, nor more than the member's
// size in all. The bundle files the index may name are "a.bin" (4 KiB) and "b.bin"
// (empty) in the data folder.

#include "FuzzFiles.h"

#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void readMember(const lang::String& path, int size) {
  lang::Ptr<io::FileInputStream> in;
  try {
    in = new io::FileInputStream(path);
  } catch (const io::IOException&) {
    return;  // a bundle file that does not exist
  }
  char buf[700];
  try {
    check(in->available() == size);
    long long total = 0;
    for (int n; (n = in->read(buf, sizeof buf)) > 0;) {
      total += n;
      check(n <= int(sizeof buf) && total <= size);
    }
    // A member may reach past the end of its bundle file; then reading ends early.
    check(total <= size);
    if (total == size) check(in->available() == 0);
    if (in->seek(size / 2, io::InputStream::SEEKMODE_BEGIN)) check(in->available() == size - size / 2);
    const int skipped = in->skip(size);
    check(skipped >= 0 && skipped <= size - size / 2);
    if (in->seek(-1, io::InputStream::SEEKMODE_END) && size > 0) check(in->read(buf, 10) <= 1);
  } catch (const io::IOException&) {
  }
}

// Whether path is the data folder's path and a "/", then a relative path (or none)
// without a ".." part.
bool inside(const lang::String& path, const lang::String& dataDir) {
  const std::string p = path.c_str(), dir = std::string(dataDir.c_str()) + "/";
  if (p.compare(0, dir.size(), dir) != 0 || (p.size() > dir.size() && p[dir.size()] == '/')) return false;
  const std::string rest = "/" + p.substr(dir.size()) + "/";
  return rest.find("/../") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool files = [] {
    std::vector<std::uint8_t> a(4096);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::uint8_t(i * 7);
    fuzzfiles::write("a.bin", a.data(), a.size());
    fuzzfiles::write("b.bin", nullptr, 0);
    return true;
  }();
  (void)files;
  if (size > (1u << 16)) return 0;
  const std::string index = fuzzfiles::write("bundleIndex.idx", data, size);
  const lang::String dataDir(fuzzfiles::folder().c_str());

  lang::Ptr<io::FileBundle> bundle = new io::FileBundle;
  try {
    bundle->parseIndex(lang::String(index.c_str()), dataDir);
  } catch (const io::IOException&) {
  }

  // The member names: the second of every four tokens, as the index separates them.
  std::vector<std::string> tokens(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == ',' || c == '\n') {
      if (!tokens.back().empty()) tokens.emplace_back();
    } else if (c != 0) {
      tokens.back() += c;
    }
  }
  io::FileInputStream::sm_fileBundle = bundle;
  for (std::size_t t = 1; t < tokens.size() && t < 64; t += 4) {
    lang::String path;
    try {
      path = io::PathName(dataDir, lang::String(tokens[t].c_str())).m_path;
    } catch (const io::IOException&) {
      continue;
    }
    if (!bundle->containsFile(path)) continue;
    check(inside(path, dataDir) && inside(bundle->getBundle(path), dataDir));
    readMember(path, bundle->getSize(path));
  }
  io::FileInputStream::sm_fileBundle = nullptr;
  return 0;
}
