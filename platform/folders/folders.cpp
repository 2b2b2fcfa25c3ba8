// The application's folders and the device identifier: see folders.h.

#include <platform/files.h>
#include <platform/folders.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

namespace platform {

namespace {

// nullopt means the path was never set, so bundlePath and documentsPath fall back to their
// defaults; a path that was set, even an empty one, is kept.
std::optional<std::string> s_bundlePath;
std::optional<std::string> s_documentsPath;
// Empty means not yet known; setDocumentsPath clears it when the folder changes.
std::string s_deviceIdentifier;  // once known, for the rest of the run

const char* const DEVICE_ID_FILE = "device_id";
// Forty lowercase hexadecimal digits, two for each of twenty random bytes.
const std::size_t DEVICE_ID_LENGTH = 40;
const std::size_t MAX_DEVICE_ID_FILE_BYTES = 128;

bool isDeviceIdentifier(const std::string& text) {
  if (text.size() != DEVICE_ID_LENGTH) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string randomIdentifier() {
  // Twenty bytes, each later written as two hexadecimal digits.
  unsigned char bytes[DEVICE_ID_LENGTH / 2];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    // getrandom may return fewer bytes than asked, or be interrupted, so the loop runs until every
    // byte is filled.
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
  // An empty folder gives the bare name, and a trailing "/" is not doubled: "a/" and "b" give
  // "a/b".
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The file's first line; nullopt when it cannot be read or is longer than any file
// this program writes there.
std::optional<std::string> readIdentifierFile(const std::string& path) {
  std::string text;
  if (!readFile(path, MAX_DEVICE_ID_FILE_BYTES, text)) return std::nullopt;
  // Only the first line counts: "abc\r\n" becomes "abc".
  std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

std::string executableFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink does not end the text with a zero, so the string takes its length; a result that
  // fills the buffer may be cut short and gives "".
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer - 1)) return "";
  return folderOf(std::string(buffer, static_cast<std::size_t>(n)));
}

std::string documentsRoot() {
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

std::string defaultDocumentsFolder(const std::string& gameId) {
  const std::string root = documentsRoot();
  return root.empty() ? root : join(root, gameId.c_str());
}

std::string gameIdOfBundle(const std::string& bundleFolder) {
  // The absolute path: resolved when the folder exists, else joined to the working
  // folder as it is written.
  std::string path;
  if (char* resolved = ::realpath(bundleFolder.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  } else if (!bundleFolder.empty() && bundleFolder[0] == '/') {
    path = bundleFolder;
  } else {
    char cwd[4096];
    path = ::getcwd(cwd, sizeof cwd) ? join(cwd, bundleFolder.c_str()) : bundleFolder;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  // A 32-bit FNV-1a digest of the absolute path, so that bundle folders with the same name in
  // different places get different identifiers.
  std::uint32_t digest = 2166136261u;
  for (unsigned char c : path) digest = (digest ^ c) * 16777619u;

  std::string name = path.substr(path.find_last_of('/') + 1);
  // Any character other than a letter, digit, "-" or "_" becomes "_", and the name is cut to 40
  // characters: "/games/My Game" gives "My_Game-" and eight hex digits.
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) c = '_';
  if (name.size() > 40) name.resize(40);
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", unsigned(digest));
  // The name is empty only when the path is "/".
  return (name.empty() ? std::string("bundle") : name) + "-" + digits;
}

std::string bundlePath() { return s_bundlePath ? *s_bundlePath : executableFolder(); }

void setBundlePath(const std::string& path) { s_bundlePath = path; }

std::string documentsPath() { return s_documentsPath ? *s_documentsPath : documentsRoot(); }

void setDocumentsPath(const std::string& path) {
  // A different folder may hold a different identifier, so the one already known is forgotten and
  // read again on the next call.
  if (s_documentsPath != path) s_deviceIdentifier.clear();
  s_documentsPath = path;
}

std::string deviceIdentifier() {
  if (!s_deviceIdentifier.empty()) return s_deviceIdentifier;
  std::string folder = documentsPath();
  if (!folder.empty()) {
    std::string path = join(folder, DEVICE_ID_FILE);
    std::optional<std::string> kept = readIdentifierFile(path);
    // A missing, unreadable or malformed file is replaced by a new identifier.
    if (kept && isDeviceIdentifier(*kept)) {
      s_deviceIdentifier = *kept;
      return s_deviceIdentifier;
    }
    std::string made = randomIdentifier();
    std::string error;
    // A failure to make the folder or write the file is ignored: the identifier holds for this
    // run, but the next run makes another. Mode 0600 leaves the file to its owner.
    if (makeFolders(folder, error)) replaceFile(path, made + "\n", 0600);
    s_deviceIdentifier = made;
    return s_deviceIdentifier;
  }
  // With no documents folder the identifier lasts only for this run.
  s_deviceIdentifier = randomIdentifier();
  return s_deviceIdentifier;
}

}  // namespace platform
