/*
 * Reads and writes whole files through C stdio and asks std::filesystem whether a path exists.
 * Read, write and folder failures all go through fail, which throws std::runtime_error carrying
 * the path and the system's text for the error code.
 */
#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zutest {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(error));
}

}  // namespace

std::string readFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) fail("cannot open", path, errno);
  std::string s;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  // errno is taken before fclose, which may change it, and the error is reported only after the
  // handle is closed, so a failed read does not leave the file open.
  const int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (error) fail("cannot read", path, error);
  return s;
}

void writeFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code made;
  // An empty parent path (a bare file name) means the current folder, so nothing is made; the
  // error_code overload reports into made instead of throwing, so the failure still names path.
  if (!folder.empty()) std::filesystem::create_directories(folder, made);
  if (made) fail("cannot make the folder of", path, made.value());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cannot create", path, errno);
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // errno is saved before fclose can overwrite it: a short write reports fwrite's error, while a
  // whole write that fails to close reports fclose's.
  const int error = errno;
  if (std::fclose(f) != 0 || !whole) fail("cannot write", path, whole ? errno : error);
}

bool exists(const std::string& path) {
  std::error_code error;
  // The error_code overload turns a failed query into false instead of an exception.
  return std::filesystem::exists(path, error);
}

}  // namespace zutest
