// Themes: selection, unpacking archives into the documents folder, and the lookups of
// skins, images and colours.

#include <system/UI/Theming/VTTheming.h>

#include <system/Session/VTPrivateSession.h>
#include <system/VTArchive.h>
#include <system/VTConfig.h>
#include <system/VTImage.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/files.h>
#include <platform/folders.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>

#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using json = nlohmann::json;

const char* const KVTThemeRootFolder = "veltra_themes";
const char* const KVTThemeArchiveSuffix = ".veltratheme";
const char* const KVTSkinSuffix = ".vtd";
const char* const KVTThemeImagePrefix = "theme://";
const char* const KVTMasterSkin = "master";

lang::Ptr<VTTheming> VTTheming::sm_instance;

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// One folder name: not empty, no '/', not "." or "..", no NUL.
bool isFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// A skin's name becomes a file name: only letters, digits, '_' and '-'.
bool isSkinName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// The components of a relative path that stays where it starts: empty and "." components
// dropped; false for an absolute path, a ".." component, a NUL, or nothing left.
bool relativeComponents(const std::string& path, std::vector<std::string>& parts) {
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

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Remote reads ---------------------------------------------------------------------

class SyncFetch : public platform::URLConnectionDelegate {
 public:
  bool done = false, ok = false;
  std::string body;
  size_t limit = 0;
  void connectionDidReceiveResponse(platform::URLConnection&, const platform::URLResponse& response) override {
    ok = response.statusCode == 200;
  }
  void connectionDidReceiveData(platform::URLConnection& c, const char* data, size_t size) override {
    body.append(data, size);
    if (body.size() > limit) {
      ok = false;
      done = true;
      c.cancel();
    }
  }
  void connectionDidFinishLoading(platform::URLConnection&) override { done = true; }
  void connectionDidFailWithError(platform::URLConnection&, const platform::URLError&) override {
    ok = false;
    done = true;
  }
};

// A GET of an https address, waited for on the main run loop.
bool fetchSynchronously(const std::string& address, size_t limit, std::string& bytes) {
  platform::URLRequest request;
  request.url = platform::URL(address);
  if (request.url.empty() || request.url.scheme() != "https") return false;
  request.timeout = VTConfig::REQUEST_TIMEOUT;
  SyncFetch fetch;
  fetch.limit = limit;
  std::shared_ptr<platform::URLConnection> connection = platform::URLConnection::start(request, &fetch);
  if (!connection) return false;
  platform::RunLoop::main().runUntil([&fetch] { return fetch.done; }, VTConfig::REQUEST_TIMEOUT + 5.0);
  connection->cancel();  // the delegate lives on this stack
  if (!fetch.done || !fetch.ok) return false;
  bytes.swap(fetch.body);
  return true;
}

// ---- Unpacking --------------------------------------------------------------------------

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
bool extractEntry(unzFile zip, const std::string& folder, const std::vector<std::string>& parts, bool isFolder,
                  size_t& total, Unpack& u) {
  const std::string path = folder + "/" + joined(parts);
  std::string error;
  if (!platform::makeFolders(isFolder ? path : platform::folderOf(path), error))
    return u.fail("cannot make folder " + joined(parts));
  if (isFolder) return true;

  if (unzOpenCurrentFile(zip) != UNZ_OK) return u.fail("cannot read entry " + joined(parts));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    unzCloseCurrentFile(zip);
    return u.fail("cannot write " + joined(parts));
  }
  bool ok = true;
  std::vector<char> buffer(65536);
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
    if (n < 0) {
      ok = u.fail("damaged entry " + joined(parts));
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
        ok = u.fail("cannot write " + joined(parts));
        break;
      }
      done += int(w);
    }
    if (!ok) break;
  }
  if (close(fd) != 0 && ok) ok = u.fail("cannot write " + joined(parts));
  // Closing checks the entry's CRC once all of it was read.
  if (unzCloseCurrentFile(zip) != UNZ_OK && ok) ok = u.fail("damaged entry " + joined(parts));
  return ok;
}

bool extractAll(unzFile zip, const std::string& folder, Unpack& u) {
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
    char name[1024];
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
    if (!relativeComponents(entry, parts)) {
      if (entry.find("..") != std::string::npos) return u.fail("the entry " + entry + " leaves the theme folder");
      continue;  // "./" and the like: nothing to make
    }
    const bool isFolder = entry.back() == '/';
    if (!extractEntry(zip, folder, parts, isFolder, total, u)) return false;
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return u.fail("damaged zip directory");
  return true;
}

json elementOf(const json& element) { return element.is_object() ? element : json::object(); }

}  // namespace

// ---- Singleton --------------------------------------------------------------------------

VTTheming* VTTheming::sharedInstance() {
  if (!sm_instance) sm_instance = new VTTheming;
  return sm_instance;
}

void VTTheming::releaseSharedInstance() { sm_instance = nullptr; }

// ---- Selection and the local store ------------------------------------------------------

void VTTheming::setCurrentTheme(const std::string& name) {
  if (name != _currentTheme()) {
    // What was found for the previous theme is not this one's.
    set_currentThemePath("");
    m_masterDictionary = json();
    m_images.clear();
  }
  set_currentTheme(name);
  m_refused = false;
  if (startsWith(name, "https://")) {
    set_currentThemeIsHttp(true);
    return;
  }
  if (startsWith(name, "http://")) {
    VTLog("[VTTheming] refused the remote theme at an http address: only https is read");
    m_refused = true;
    return;
  }
  if (_currentThemeIsHttp()) return;  // a remote singleton keeps reading remotely
  if (!isFolderName(name)) {
    VTCheckFailed("[VTTheming] the theme name is not one folder name in setCurrentTheme");
    m_refused = true;
    return;
  }
  if (isThemeAvailableLocally(name)) return;
  deleteFilesInFolder(themeRootPath());
  unzipThemeToLocalStore(name);
}

std::string VTTheming::themeRootPath() { return VTArchive::documentsPath(KVTThemeRootFolder); }

std::string VTTheming::currentThemePath() {
  if (_currentTheme().empty()) {
    VTCheckFailed("[VTTheming] no current theme set in currentThemePath");
    return "";
  }
  if (!_currentThemePath().empty()) return _currentThemePath();
  if (m_refused || _currentThemeIsHttp()) return "";
  const std::string folder = themeRootPath() + "/" + _currentTheme();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::vector<std::string> entries;
  while (dirent* e = readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry != "." && entry != "..") entries.push_back(entry);
  }
  closedir(dir);
  if (entries.size() != 1 && entries.size() != 2) return "";
  std::vector<std::string> content;
  for (const std::string& entry : entries)
    if (entry != "__MACOSX") content.push_back(entry);
  if (content.size() != 1) {
    // Which of two folders would win depends on the order the system lists them in.
    VTLog("[VTTheming] the theme %s holds two content folders: it has none", _currentTheme().c_str());
    return "";
  }
  set_currentThemePath(folder + "/" + content.front());
  return _currentThemePath();
}

bool VTTheming::isThemeAvailableLocally(const std::string&) {
  const std::string path = currentThemePath();
  return !path.empty() && isDirectory(path);
}

bool VTTheming::unzipThemeToLocalStore(const std::string& name) {
  if (!isFolderName(name)) return VTCheckFailed("[VTTheming] the theme name is not one folder name in unzipThemeToLocalStore");
  const std::string root = themeRootPath();
  const std::string themeFolder = root + "/" + name;
  std::string error;
  if (!isThemeAvailableLocally(name)) platform::makeFolders(root, error);
  const std::string archive = platform::bundlePath() + "/" + name + KVTThemeArchiveSuffix;
  struct stat st;
  if (stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return VTCheckFailed("[VTTheming] unable to find theme file in the bundle at %s", archive.c_str());
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return VTCheckFailed("[VTTheming] unable to open theme file %s", archive.c_str());

  // Everything lands in a private folder first; only a complete theme is renamed into
  // place, so a theme cut short never counts as unpacked.
  std::string temp = root + "/.unpacking-XXXXXX";
  if (!mkdtemp(&temp[0])) {
    unzClose(zip);
    return VTCheckFailed("[VTTheming] unable to unzip theme file %s", archive.c_str());
  }
  Unpack u;
  bool ok = extractAll(zip, temp, u);
  unzClose(zip);
  if (ok) {
    deleteFilesInFolder(themeFolder);
    if (rename(temp.c_str(), themeFolder.c_str()) != 0) ok = u.fail(std::string("cannot rename: ") + std::strerror(errno));
  }
  if (!ok) {
    deleteFilesInFolder(temp);
    VTLog("[VTTheming] theme archive refused: %s", u.reason.c_str());
    return VTCheckFailed("[VTTheming] unable to unzip theme file %s", archive.c_str());
  }
  set_currentThemePath("");
  return true;
}

void VTTheming::deleteFilesInFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    std::remove(path.c_str());
    return;
  }
  nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p), 0; }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// ---- Lookups --------------------------------------------------------------------------------

bool VTTheming::readThemeFile(const std::string& relative, size_t limit, std::string& bytes) {
  if (m_refused) return false;
  if (_currentThemeIsHttp()) {
    std::string base = _currentTheme();
    if (!base.empty() && base.back() == '/') base.pop_back();
    return fetchSynchronously(base + "/" + relative, limit, bytes);
  }
  const std::string folder = currentThemePath();
  if (folder.empty()) return false;
  return bool(platform::readFile(folder + "/" + relative, limit, bytes));
}

json VTTheming::getSkinDescription(const std::string& skin) {
  if (_currentTheme().empty()) {
    VTCheckFailed("[VTTheming] no current theme set when getting skin data in getSkinDescription");
    return json();
  }
  if (!isSkinName(skin)) {
    VTLog("[VTTheming] refused a skin name that is not letters, digits, '_' and '-'");
    return json();
  }
  std::string text;
  if (!readThemeFile(skin + KVTSkinSuffix, VTConfig::MAX_SKIN_BYTES, text)) return json();
  json parsed;
  if (!VTParseJSON(text, parsed) || !parsed.is_object()) return json();
  return parsed;
}

const json& VTTheming::getMasterDictionary() {
  if (m_masterDictionary.is_null()) m_masterDictionary = getSkinDescription(KVTMasterSkin);
  return m_masterDictionary;
}

lang::Ptr<ui::Image> VTTheming::getImageFromPath(const std::string& path) {
  if (path.empty()) return nullptr;
  const std::string rest = startsWith(path, KVTThemeImagePrefix) ? path.substr(std::strlen(KVTThemeImagePrefix)) : path;
  std::vector<std::string> parts;
  if (!relativeComponents(rest, parts)) {
    VTLog("[VTTheming] refused an image path that leaves the theme");
    return nullptr;
  }
  const std::string relative = joined(parts);
  auto cached = m_images.find(relative);
  if (cached != m_images.end()) return cached->second;
  std::string bytes;
  if (!readThemeFile(relative, VTConfig::MAX_IMAGE_BYTES, bytes)) return nullptr;
  std::shared_ptr<const VTImage> picture = VTImage::decode(bytes);
  if (!picture) return nullptr;
  lang::Ptr<ui::Image> image = new ui::Image(picture->width(), picture->height(), picture->rgba().data());
  if (!_currentThemeIsHttp()) m_images[relative] = image;  // a remote theme is read on every lookup
  return image;
}

std::optional<ui::Color> VTTheming::uiColorFromString(const std::string& text) {
  if (text.size() != 6 && text.size() != 8) {
    VTCheckFailed("[VTTheming] a colour string is not 6 or 8 characters in uiColorFromString");
    return std::nullopt;
  }
  // A pair reads as far as hexadecimal digits go: "1G" is 1, "G1" is 0. Pairs count in
  // 256ths, so "80" is exactly one half and "FF" is 0.99609375, just under full.
  auto pair = [&text](size_t at) {
    int value = 0;
    for (size_t i = at; i < at + 2; ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        break;
      value = value * 16 + digit;
    }
    return float(value) / 256.f;
  };
  return ui::Color(pair(0), pair(2), pair(4), text.size() == 8 ? pair(6) : 1.f);
}

std::optional<ui::Color> VTTheming::getMasterConfigShortcutColorFromId(const std::string& key) {
  const json& master = getMasterDictionary();
  if (!master.is_object()) return std::nullopt;
  auto it = master.find(key);
  if (it == master.end() || !it->is_string()) return std::nullopt;
  return uiColorFromString(it->get<std::string>());
}

std::optional<ui::Color> VTTheming::getMasterConfigTableBackgroundColour() {
  const json& master = getMasterDictionary();
  if (!master.is_object() || !master.contains("tablebackgroundcolor") || !master["tablebackgroundcolor"].is_string()) {
    VTCheckFailed("[VTTheming] no colour string for table background colour");
    return std::nullopt;
  }
  return uiColorFromString(master["tablebackgroundcolor"].get<std::string>());
}

std::optional<ui::Color> VTTheming::getMasterConfigTableItemSeparatorColor() {
  const json& master = getMasterDictionary();
  if (!master.is_object() || !master.contains("tableitemseparatorcolor") ||
      !master["tableitemseparatorcolor"].is_string()) {
    VTCheckFailed("[VTTheming] no colour string for table item separator colour");
    return std::nullopt;
  }
  return uiColorFromString(master["tableitemseparatorcolor"].get<std::string>());
}

VTTableSeparatorStyle VTTheming::getMasterConfigTableSeparatorStyle() {
  const json& master = getMasterDictionary();
  if (!master.is_object() || !master.contains("tableitemshaveseparator") || !master["tableitemshaveseparator"].is_number()) {
    VTCheckFailed("[VTTheming] no tableitemshaveseparator item or not a number");
    return VTTableSeparatorStyleNone;
  }
  return VTJSONInt(master["tableitemshaveseparator"]) == 1 ? VTTableSeparatorStyleSingleLine : VTTableSeparatorStyleNone;
}

int VTTheming::getMasterConfigTableHeaderHeight() {
  const json& master = getMasterDictionary();
  if (!master.is_object() || !master.contains("tablegroupheaderheight") || !master["tablegroupheaderheight"].is_number()) {
    VTCheckFailed("[VTTheming] no tableheaderheight item or not a number");
    return 0;
  }
  return VTJSONInt(master["tablegroupheaderheight"]);
}

VTScrollIndicatorStyle VTTheming::getMasterConfigScrollIndicatorStyle() {
  const json& master = getMasterDictionary();
  if (!master.is_object() || !master.contains("tablescrollindicatorcolor")) return VTScrollIndicatorStyleWhite;
  const json& value = master["tablescrollindicatorcolor"];
  return value.is_string() && value.get<std::string>() == "white" ? VTScrollIndicatorStyleWhite
                                                                  : VTScrollIndicatorStyleBlack;
}

const json* VTTheming::itemForIdInSkinDescription(const std::string& id, const json& skin) {
  if (id.empty() || !skin.is_object()) {
    VTCheckFailed("[VTTheming] nil parameter in itemForId: inSkinDescription:");
    return nullptr;
  }
  auto items = skin.find("items");
  if (items == skin.end() || !items->is_array()) {
    VTCheckFailed("[VTTheming] no skin items in theme definition");
    return nullptr;
  }
  for (const json& item : *items) {
    if (!item.is_object()) continue;
    auto found = item.find("id");
    if (found != item.end() && found->is_string() && found->get<std::string>() == id) return &item;
  }
  return nullptr;
}

bool VTTheming::itemIsStretchy(const json& skin) {
  auto items = skin.is_object() ? skin.find("items") : skin.end();
  if (!skin.is_object() || items == skin.end() || !items->is_array()) {
    VTCheckFailed("[VTTheming] no skin items in theme definition");
    return false;
  }
  for (const json& item : *items) {
    if (!item.is_object()) continue;
    auto type = item.find("type");
    if (type != item.end() && type->is_string() && type->get<std::string>() == "stretchytext") return true;
  }
  return false;
}

ui::Rect VTTheming::dimensionsFromItem(const json& item) {
  // Coordinates are points on a 320 x 480 page: a value far beyond any page is held at a
  // bound that floats still compute with, rather than becoming infinite.
  auto number = [&item](const char* key, float fallback) {
    if (!item.is_object()) return fallback;
    auto it = item.find(key);
    if (it == item.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    if (!(v == v)) return fallback;
    return float(std::fmax(-1e6, std::fmin(1e6, v)));
  };
  const float inf = std::numeric_limits<float>::infinity();
  return ui::Rect(number("x", inf), number("y", inf), number("w", 0.f), number("h", 0.f));
}

bool VTTheming::shouldAutorotateToInterfaceOrientationStockAnswer(int orientation) {
  return orientation == VTPrivateSession::sharedInstance()->currentInterfaceOrientation();
}

// ---- Built-in page descriptions -----------------------------------------------------------

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForElementAndType(const json& element, const std::string& type) {
  json data = elementOf(element);
  data["type"] = type;
  lang::Ptr<VTUIDescription> page = new VTUIDescription(platform::URL(), 10000, 0);
  page->set_mainDataDictionary(json{{"uitype", type}, {"uidata", data}});
  return page;
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForOneButtonDialogWithTitleBodyButton1(const std::string& title,
                                                                                         const std::string& body,
                                                                                         const std::string& button1) {
  return uiDescriptionForElementAndType(json{{"title", title}, {"body", body}, {"buttontext1", button1}},
                                        "dialog_onebutton");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2(
    const std::string& title, const std::string& body, const std::string& button1, const std::string& button2) {
  return uiDescriptionForElementAndType(
      json{{"title", title}, {"body", body}, {"buttontext1", button1}, {"buttontext2", button2}}, "dialog_twobutton");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForPopupWithTitleBody(const std::string& title, const std::string& body) {
  return uiDescriptionForElementAndType(json{{"title", title}, {"body", body}}, "popup");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForSplashDialog() {
  return uiDescriptionForElementAndType(json::object(), "dialog_splash");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForFullScreenSplashAsLandscape(bool landscape) {
  return uiDescriptionForElementAndType(json::object(), landscape ? "splash_landscape" : "splash_portrait");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForNoConnection() {
  return uiDescriptionForOneButtonDialogWithTitleBodyButton1(
      "Internet Unavailable", "\nYou are not currently connected to the Internet.\n\nPlease try again later.", "OK");
}
