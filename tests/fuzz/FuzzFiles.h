// For fuzz targets whose readers take a path rather than a stream: one private folder
// for the process (in /dev/shm when it exists, so that writing each input costs
// little), removed at exit, and the writing of an input into it.
#ifndef TESTS_FUZZ_FUZZFILES_H
#define TESTS_FUZZ_FUZZFILES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzfiles {

inline void removeFolder(const std::string& path) {
  nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

/// The process's folder, made on first use.
inline const std::string& folder() {
  static const std::string path = [] {
    struct stat st;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = stat("/dev/shm", &st) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::vector<char> templ(base.begin(), base.end());
    const char suffix[] = "/zu-fuzz-XXXXXX";
    templ.insert(templ.end(), suffix, suffix + sizeof(suffix));
    if (!mkdtemp(templ.data())) std::abort();
    return std::string(templ.data());
  }();
  static const bool cleanup = [] { return std::atexit([] { removeFolder(folder()); }) == 0; }();
  (void)cleanup;
  return path;
}

/// Writes bytes into the folder under name and returns the file's path.
inline std::string write(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace fuzzfiles

#endif
