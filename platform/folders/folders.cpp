// The application's folders and the device identifier: see folders.h.

#include <platform/files.h>
#include <platform/folders.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<std::string> s_bundlePath;
std::optional<std::string> s_documentsPath;
std::string s_deviceIdentifier;  // once known, for the rest of the run

const char* const DEVICE_ID_FILE = "device_id";
const std::size_t DEVICE_ID_LENGTH = 40;

bool isDeviceIdentifier(const std::string& text) {
  if (text.size() != DEVICE_ID_LENGTH) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string randomIdentifier() {
  unsigned char bytes[DEVICE_ID_LENGTH / 2];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No kernel randomness: never expected on a Linux this program supports.
      std::abort();
    }
    filled += static_cast<std::size_t>(n);
  }
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += DIGITS[b >> 4];
    text += DIGITS[b & 15];
  }
  return text;
}

std::string join(const std::string& folder, const char* name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The file's first line, at most a few bytes of it; nullopt when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  char buffer[128];
  std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  std::string text(buffer, n);
  std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

std::string executableFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer - 1)) return "";
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string defaultDocumentsFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only as an absolute path; a relative one is ignored.
  if (xdg && xdg[0] == '/') return join(xdg, "zu");
  const char* home = std::getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (const passwd* entry = getpwuid(getuid())) {
    if (entry->pw_dir && entry->pw_dir[0] == '/') base = entry->pw_dir;
  }
  if (base.empty()) return "";
  return join(join(base, ".local/share"), "zu");
}

std::string bundlePath() { return s_bundlePath ? *s_bundlePath : executableFolder(); }

void setBundlePath(const std::string& path) { s_bundlePath = path; }

std::string documentsPath() { return s_documentsPath ? *s_documentsPath : defaultDocumentsFolder(); }

void setDocumentsPath(const std::string& path) {
  if (s_documentsPath != path) s_deviceIdentifier.clear();
  s_documentsPath = path;
}

bool makeFolders(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no folder named";
    return false;
  }
  // Every prefix that ends before a "/", then the whole path.
  for (std::size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
    std::string part = at == std::string::npos ? path : path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

std::string deviceIdentifier() {
  if (!s_deviceIdentifier.empty()) return s_deviceIdentifier;
  std::string folder = documentsPath();
  if (!folder.empty()) {
    std::string path = join(folder, DEVICE_ID_FILE);
    std::optional<std::string> kept = readSmallFile(path);
    if (kept && isDeviceIdentifier(*kept)) {
      s_deviceIdentifier = *kept;
      return s_deviceIdentifier;
    }
    std::string made = randomIdentifier();
    std::string error;
    if (makeFolders(folder, error)) replaceFile(path, made + "\n", 0600);
    s_deviceIdentifier = made;
    return s_deviceIdentifier;
  }
  s_deviceIdentifier = randomIdentifier();
  return s_deviceIdentifier;
}

}  // namespace platform
