// A fresh folder under the system's temporary directory, removed with everything in it
// when the object goes, and a pattern of bytes for its files. Reading and writing them:
// Files.h (included here).
#ifndef TESTS_SUPPORT_TEMPFOLDER_H
#define TESTS_SUPPORT_TEMPFOLDER_H

#include "Files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zutest {

class TempFolder {
 public:
  TempFolder() : TempFolder(nullptr) {}
  /// A folder under base (an existing folder) instead of the temporary directory.
  explicit TempFolder(const char* base) {
    if (!base || !*base) base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/zu-io-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    m_path = buf.data();
  }
  ~TempFolder() {
    nftw(
        m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Bytes 0, 1, 2, ... wrapping at 251, so that every offset of a few kilobytes is told
// apart from its neighbours.
inline std::string pattern(size_t n, int seed = 0) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = char((i + size_t(seed)) % 251);
  return s;
}

}  // namespace zutest

#endif
