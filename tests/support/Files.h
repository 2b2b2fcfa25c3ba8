// Whole files for tests: reading one, writing one, asking whether one is there. A file
// that cannot be read or written is an error with its name, never a stand-in value: a
// missing file is not an empty one (ask exists for that).
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <string>

namespace zutest {

/// The file's bytes. Throws std::runtime_error naming path when it cannot be read.
std::string readFile(const std::string& path);

/// Writes bytes to path, replacing the file and making the missing folders above it.
/// Throws std::runtime_error naming path when it cannot be written whole.
void writeFile(const std::string& path, const std::string& bytes);

/// Whether anything (a file, a folder) is at path.
bool exists(const std::string& path);

}  // namespace zutest

#endif
