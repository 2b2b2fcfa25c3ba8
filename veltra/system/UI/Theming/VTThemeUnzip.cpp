// Theme archives unpacked with minizip, each entry checked before it is written.

#include <system/UI/Theming/VTThemeUnzip.h>

#include <system/VTConfig.h>

#include <platform/files.h>

#include <cerrno>
#include <cstring>

#include <dirent.h>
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
// new and private, and no entry becomes a link, so no folder on the way is a link. The
// file is written as every replaced file is (platform/files.h), and committed only once
// the whole entry was read and its CRC checked: a file that has its name is whole, and
// on the disk.
bool extractEntry(unzFile zip, const std::string& folder, const std::vector<std::string>& parts, bool folderEntry,
                  size_t& total, Unpack& u) {
  const std::string path = folder + "/" + joinedPath(parts);
  std::string error;
  if (!platform::makeFolders(folderEntry ? path : platform::folderOf(path), error))
    return u.fail("cannot make folder " + joinedPath(parts));
  if (folderEntry) return true;

  if (unzOpenCurrentFile(zip) != UNZ_OK) return u.fail("cannot read entry " + joinedPath(parts));
  auto cannotWrite = [&](int code) { return u.fail("cannot write " + joinedPath(parts) + ": " + std::strerror(code)); };
  platform::FileReplacement file;
  if (!file.open(path, 0600)) {
    unzCloseCurrentFile(zip);
    return cannotWrite(file.error());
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
    if (!file.write(buffer.data(), size_t(n))) {
      ok = cannotWrite(file.error());
      break;
    }
  }
  // Closing checks the entry's CRC once all of it was read.
  if (unzCloseCurrentFile(zip) != UNZ_OK && ok) ok = u.fail("damaged entry " + joinedPath(parts));
  if (ok && !file.commit()) ok = cannotWrite(file.error());
  return ok;  // a file not committed goes with its replacement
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

// Syncs the folder at path, so that the names in it are on the disk; with below, every
// folder below it too (links are not followed). False at the first failure, with the
// reason.
bool syncFolders(const std::string& path, bool below, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> folders;
  if (below) {
    const int listed = dup(fd);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
      if (listed >= 0) close(listed);
      reason = "cannot list the folder " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && isFolder(path + "/" + name)) folders.push_back(path + "/" + name);
    }
    closedir(dir);
  }
  const bool synced = fsync(fd) == 0;
  if (!synced) reason = "cannot sync the folder " + path + ": " + std::strerror(errno);
  close(fd);
  if (!synced) return false;
  // The folder is closed first: a deep tree never holds more than one open at a time.
  for (const std::string& folder : folders)
    if (!syncFolders(folder, true, reason)) return false;
  return true;
}

}  // namespace

bool syncFolder(const std::string& folder, std::string& reason) { return syncFolders(folder, false, reason); }

bool syncFolderTree(const std::string& folder, std::string& reason) { return syncFolders(folder, true, reason); }

bool extractAll(unzFile zip, const std::string& folder, std::string& reason) {
  Unpack u;
  const bool ok = extractAllEntries(zip, folder, u);
  reason = u.reason;
  return ok;
}

}  // namespace VTThemeUnzip
