// Theme archives unpacked with minizip, each entry checked before it is written.

#include <system/UI/Theming/VTThemeUnzip.h>

#include <system/VTConfig.h>

#include <platform/files.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VTThemeUnzip {

bool pathComponents(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

std::string joinedPath(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Why an archive was refused, for the log.
struct Unpack {
  std::string reason;
  bool fail(const std::string& why) {
    reason = why;
    return false;
  }
};

// Writes the current entry into folder/parts; counts its bytes into total. The folder is
// new and private, and no entry becomes a link, so no folder on the way is a link.
bool extractEntry(unzFile zip, const std::string& folder, const std::vector<std::string>& parts, bool folderEntry,
                  size_t& total, Unpack& u) {
  const std::string path = folder + "/" + joinedPath(parts);
  std::string error;
  if (!platform::makeFolders(folderEntry ? path : platform::folderOf(path), error))
    return u.fail("cannot make folder " + joinedPath(parts));
  if (folderEntry) return true;

  if (unzOpenCurrentFile(zip) != UNZ_OK) return u.fail("cannot read entry " + joinedPath(parts));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    unzCloseCurrentFile(zip);
    return u.fail("cannot write " + joinedPath(parts));
  }
  bool ok = true;
  std::vector<char> buffer(65536);
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
    if (n < 0) {
      ok = u.fail("damaged entry " + joinedPath(parts));
      break;
    }
    if (n == 0) break;
    total += size_t(n);
    if (total > VTConfig::MAX_THEME_BYTES) {
      ok = u.fail("more than " + std::to_string(VTConfig::MAX_THEME_BYTES) + " bytes unpacked");
      break;
    }
    for (int done = 0; done < n;) {
      const ssize_t w = write(fd, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = u.fail("cannot write " + joinedPath(parts));
        break;
      }
      done += int(w);
    }
    if (!ok) break;
  }
  if (close(fd) != 0 && ok) ok = u.fail("cannot write " + joinedPath(parts));
  // Closing checks the entry's CRC once all of it was read.
  if (unzCloseCurrentFile(zip) != UNZ_OK && ok) ok = u.fail("damaged entry " + joinedPath(parts));
  return ok;
}

bool extractAllEntries(unzFile zip, const std::string& folder, Unpack& u) {
  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return u.fail("no zip directory");
  if (global.number_entry > ZPOS64_T(VTConfig::MAX_THEME_ENTRIES))
    return u.fail("more than " + std::to_string(VTConfig::MAX_THEME_ENTRIES) + " entries");
  size_t total = 0;
  int count = 0;
  int rc = unzGoToFirstFile(zip);
  if (rc == UNZ_END_OF_LIST_OF_FILE) return true;
  for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    if (++count > VTConfig::MAX_THEME_ENTRIES)
      return u.fail("more than " + std::to_string(VTConfig::MAX_THEME_ENTRIES) + " entries");
    unz_file_info64 info;
    char name[VTConfig::MAX_THEME_ENTRY_NAME + 1];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      return u.fail("damaged zip directory");
    if (info.size_filename >= sizeof name) return u.fail("an entry name is too long");
    const std::string entry(name, info.size_filename);
    if (std::strlen(name) != entry.size()) return u.fail("an entry name holds a NUL");
    // Unix-made archives keep the file mode in the high half of the external attributes.
    const unsigned madeBy = unsigned(info.version >> 8);
    if ((madeBy == 3 || madeBy == 19) && S_ISLNK(mode_t(info.external_fa >> 16)))
      return u.fail("the entry " + entry + " is a link");
    std::vector<std::string> parts;
    if (!entry.empty() && entry[0] == '/') return u.fail("the entry " + entry + " is an absolute path");
    if (!pathComponents(entry, parts)) {
      if (entry.find("..") != std::string::npos) return u.fail("the entry " + entry + " leaves the theme folder");
      continue;  // "./" and the like: nothing to make
    }
    if (!extractEntry(zip, folder, parts, entry.back() == '/', total, u)) return false;
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return u.fail("damaged zip directory");
  return true;
}

}  // namespace

bool extractAll(unzFile zip, const std::string& folder, std::string& reason) {
  Unpack u;
  const bool ok = extractAllEntries(zip, folder, u);
  reason = u.reason;
  return ok;
}

}  // namespace VTThemeUnzip
