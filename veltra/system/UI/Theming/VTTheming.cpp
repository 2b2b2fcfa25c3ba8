// Themes: selection, unpacking archives into the documents folder, and the lookups of
// skins, images and colours.

#include <system/UI/Theming/VTTheming.h>

#include <system/HTTP/VTSynchronousFetch.h>
#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTThemeUnzip.h>
#include <system/VTArchive.h>
#include <system/VTConfig.h>
#include <system/VTImage.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/files.h>
#include <platform/folders.h>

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

// Every unpacked theme is a subfolder of this folder under the documents folder.
const char* const KVTThemeRootFolder = "veltra_themes";
// The bundle holds each theme as its name followed by this suffix.
const char* const KVTThemeArchiveSuffix = ".veltratheme";
// A skin is read from the file named by its name followed by this suffix.
const char* const KVTSkinSuffix = ".vtd";
// An image path may start with this prefix; it is dropped before the path is checked.
const char* const KVTThemeImagePrefix = "theme://";
// The skin whose description gives the table colours, separator, header height and scroll
// indicator.
const char* const KVTMasterSkin = "master";

// Made on the first sharedInstance call and dropped by releaseSharedInstance.
lang::Ptr<VTTheming> VTTheming::sm_instance;

namespace {

// A text shorter than the prefix compares unequal, so it gives false.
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

// A null, array or scalar element becomes an empty object, so that a "type" member can be set on
// it.
json elementOf(const json& element) { return element.is_object() ? element : json::object(); }

}  // namespace

// ---- Singleton --------------------------------------------------------------------------

VTTheming* VTTheming::sharedInstance() {
  if (!sm_instance) sm_instance = new VTTheming;
  return sm_instance;
}

// The next sharedInstance call builds a fresh instance with no theme and empty caches.
void VTTheming::releaseSharedInstance() { sm_instance = nullptr; }

// ---- Selection and the local store ------------------------------------------------------

void VTTheming::setCurrentTheme(const std::string& name) {
  // Choosing the same name again keeps the cached path, master dictionary and images.
  if (name != _currentTheme()) {
    // What was found for the previous theme is not this one's.
    set_currentThemePath("");
    m_masterDictionary = json();
    m_images.clear();
  }
  set_currentTheme(name);
  // Cleared on each call, so a valid name chosen after a refused one is read again.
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
  // Once a https theme was chosen, a later plain name is also read remotely, with that name as the
  // base address.
  if (_currentThemeIsHttp()) return;  // a remote singleton keeps reading remotely
  // The name is joined into paths below the root, so it must be exactly one folder name.
  if (!isFolderName(name)) {
    VTCheckFailed("[VTTheming] the theme name is not one folder name in setCurrentTheme");
    m_refused = true;
    return;
  }
  // The argument is ignored there: the check looks at the current theme, which is why the name is
  // set first.
  if (isThemeAvailableLocally(name)) return;
  // Only one theme is kept locally: the whole root, the root folder included, is removed before
  // the new archive is unpacked.
  deleteFilesInFolder(themeRootPath());
  unzipThemeToLocalStore(name);
}

std::string VTTheming::themeRootPath() { return VTArchive::documentsPath(KVTThemeRootFolder); }

// A local theme folder must hold exactly one entry, or two where the other is "__MACOSX"; that
// entry is the content folder. For example {"Skin", "__MACOSX"} gives folder/Skin, while {"a",
// "b"}, three entries or "__MACOSX" alone give "".
std::string VTTheming::currentThemePath() {
  if (_currentTheme().empty()) {
    VTCheckFailed("[VTTheming] no current theme set in currentThemePath");
    return "";
  }
  if (!_currentThemePath().empty()) return _currentThemePath();
  // Refused and remote themes have no local path.
  if (m_refused || _currentThemeIsHttp()) return "";
  const std::string folder = themeRootPath() + "/" + _currentTheme();
  DIR* dir = opendir(folder.c_str());
  // Nothing is cached on a miss, so the next call looks at the disk again.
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
  // Cached until the theme changes or a new archive is unpacked.
  set_currentThemePath(folder + "/" + content.front());
  return _currentThemePath();
}

bool VTTheming::isThemeAvailableLocally(const std::string&) {
  const std::string path = currentThemePath();
  // The content entry may be a plain file, which does not count as available.
  return !path.empty() && VTThemeUnzip::isFolder(path);
}

bool VTTheming::unzipThemeToLocalStore(const std::string& name) {
  // The name is joined into paths, so anything but one folder name is refused.
  if (!isFolderName(name)) return VTCheckFailed("[VTTheming] the theme name is not one folder name in unzipThemeToLocalStore");
  const std::string root = themeRootPath();
  const std::string themeFolder = root + "/" + name;
  std::string error;
  // The root is made only when the current theme is not already present; a failure is only logged,
  // and mkdtemp below then fails.
  if (!isThemeAvailableLocally(name) && !platform::makeFolders(root, error))
    VTLog("[VTTheming] no theme folder: %s", error.c_str());
  const std::string archive = platform::bundlePath() + "/" + name + KVTThemeArchiveSuffix;
  struct stat st;
  // Only a regular file in the bundle is opened as an archive.
  if (stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return VTCheckFailed("[VTTheming] unable to find theme file in the bundle at %s", archive.c_str());
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return VTCheckFailed("[VTTheming] unable to open theme file %s", archive.c_str());

  // Everything lands in a private folder first; only a complete theme is renamed into
  // place, so a theme cut short never counts as unpacked. Its files and folders are on
  // the disk before the rename, and the root is synced after it: a power loss leaves the
  // theme whole in place or not there at all (unpacked again at the next selection),
  // never empty or partial files under the theme's name.
  std::string temp = root + "/.unpacking-XXXXXX";
  // mkdtemp fills in the X's in place; the folder lies inside the root, so the rename below stays
  // on one file system.
  if (!mkdtemp(&temp[0])) {
    const int error = errno;
    unzClose(zip);
    VTLog("[VTTheming] cannot make a folder in %s: %s", root.c_str(), std::strerror(error));
    return VTCheckFailed("[VTTheming] unable to unzip theme file %s", archive.c_str());
  }
  std::string reason;
  // The tree is synced only after every entry was extracted; reason holds whichever step failed
  // first.
  bool ok = VTThemeUnzip::extractAll(zip, temp, reason) && VTThemeUnzip::syncFolderTree(temp, reason);
  unzClose(zip);
  if (ok) {
    // A folder of the same name is removed first, since a folder cannot be renamed over a folder
    // that is not empty.
    deleteFilesInFolder(themeFolder);
    if (rename(temp.c_str(), themeFolder.c_str()) != 0) {
      ok = false;
      reason = std::string("cannot rename: ") + std::strerror(errno);
    } else if (!VTThemeUnzip::syncFolder(root, reason)) {
      // The theme is whole in place; a power loss may only take it away again.
      VTLog("[VTTheming] %s", reason.c_str());
    }
  }
  if (!ok) {
    // Removes whatever was extracted before the failure, as extractAll leaves that to its caller.
    deleteFilesInFolder(temp);
    VTLog("[VTTheming] theme archive refused: %s", reason.c_str());
    return VTCheckFailed("[VTTheming] unable to unzip theme file %s", archive.c_str());
  }
  // Clears the cached path so the next lookup lists the newly placed folder.
  set_currentThemePath("");
  return true;
}

// A missing path is left alone; a file or link is removed itself, without being followed.
void VTTheming::deleteFilesInFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    std::remove(path.c_str());
    return;
  }
  // Depth first, so each folder is emptied before it is removed, and physical, so links are
  // removed rather than followed; each failed removal is skipped and the walk goes on. The folder
  // itself goes too.
  nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p), 0; }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// ---- Lookups --------------------------------------------------------------------------------

bool VTTheming::readThemeFile(const std::string& relative, size_t limit, std::string& bytes) {
  // A refused theme reads nothing, local or remote.
  if (m_refused) return false;
  if (_currentThemeIsHttp()) {
    std::string base = _currentTheme();
    // One trailing slash is dropped so that the joined address has a single '/' between base and
    // file.
    if (!base.empty() && base.back() == '/') base.pop_back();
    // Turns the main run loop until the answer comes: see VTFetchSynchronously.
    return VTFetchSynchronously(base + "/" + relative, limit, bytes);
  }
  const std::string folder = currentThemePath();
  if (folder.empty()) return false;
  // limit bounds the bytes read, whether from disk or network.
  return bool(platform::readFile(folder + "/" + relative, limit, bytes));
}

// Null for no current theme, a bad skin name, an unreadable or oversized file, text that does not
// parse, or a value that is not an object.
json VTTheming::getSkinDescription(const std::string& skin) {
  if (_currentTheme().empty()) {
    VTCheckFailed("[VTTheming] no current theme set when getting skin data in getSkinDescription");
    return json();
  }
  // The name is joined to the suffix as a file name, so only these characters keep it within the
  // theme folder.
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
  // A failed read leaves the dictionary null, so the next call tries again; a theme change clears
  // it.
  if (m_masterDictionary.is_null()) m_masterDictionary = getSkinDescription(KVTMasterSkin);
  return m_masterDictionary;
}

lang::Ptr<ui::Image> VTTheming::getImageFromPath(const std::string& path) {
  if (path.empty()) return nullptr;
  const std::string rest = startsWith(path, KVTThemeImagePrefix) ? path.substr(std::strlen(KVTThemeImagePrefix)) : path;
  std::vector<std::string> parts;
  if (!VTThemeUnzip::pathComponents(rest, parts)) {
    VTLog("[VTTheming] refused an image path that leaves the theme");
    return nullptr;
  }
  const std::string relative = VTThemeUnzip::joinedPath(parts);
  auto cached = m_images.find(relative);
  if (cached != m_images.end()) return cached->second;
  std::string bytes;
  // Failed reads and decodes are not cached and are tried again on the next lookup.
  if (!readThemeFile(relative, VTConfig::MAX_IMAGE_BYTES, bytes)) return nullptr;
  std::shared_ptr<const VTImage> picture = VTImage::decode(bytes);
  if (!picture) return nullptr;
  // The image is built from the decoded RGBA pixels at the picture's width and height.
  lang::Ptr<ui::Image> image = new ui::Image(picture->width(), picture->height(), picture->rgba().data());
  if (!_currentThemeIsHttp()) m_images[relative] = image;  // a remote theme is read on every lookup
  return image;
}

// Six characters give an opaque colour; eight take alpha from the last pair. For example "FF8000"
// gives red 0.996, green 0.5, blue 0, alpha 1, and "00000080" gives black at alpha 0.5.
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
  // A missing key gives no colour without a check failure, unlike the table colours below.
  const std::string* text = VTJSONText(getMasterDictionary(), key);
  return text ? uiColorFromString(*text) : std::nullopt;
}

std::optional<ui::Color> VTTheming::getMasterConfigTableBackgroundColour() {
  // A present but malformed string also gives no colour, through uiColorFromString.
  const std::string* text = VTJSONText(getMasterDictionary(), "tablebackgroundcolor");
  if (!text) {
    VTCheckFailed("[VTTheming] no colour string for table background colour");
    return std::nullopt;
  }
  return uiColorFromString(*text);
}

std::optional<ui::Color> VTTheming::getMasterConfigTableItemSeparatorColor() {
  const std::string* text = VTJSONText(getMasterDictionary(), "tableitemseparatorcolor");
  if (!text) {
    VTCheckFailed("[VTTheming] no colour string for table item separator colour");
    return std::nullopt;
  }
  return uiColorFromString(*text);
}

// Only the value 1 gives a single line; a missing, non-numeric or other value gives none.
VTTableSeparatorStyle VTTheming::getMasterConfigTableSeparatorStyle() {
  const json* value = VTJSONMember(getMasterDictionary(), "tableitemshaveseparator");
  if (!value || !value->is_number()) {
    VTCheckFailed("[VTTheming] no tableitemshaveseparator item or not a number");
    return VTTableSeparatorStyleNone;
  }
  return VTJSONInt(*value) == 1 ? VTTableSeparatorStyleSingleLine : VTTableSeparatorStyleNone;
}

// 0 when the key is missing or not a number.
int VTTheming::getMasterConfigTableHeaderHeight() {
  const json* value = VTJSONMember(getMasterDictionary(), "tablegroupheaderheight");
  if (!value || !value->is_number()) {
    VTCheckFailed("[VTTheming] no tableheaderheight item or not a number");
    return 0;
  }
  return VTJSONInt(*value);
}

// A missing key gives white; a present key gives white only for the string "white", and black for
// any other value.
VTScrollIndicatorStyle VTTheming::getMasterConfigScrollIndicatorStyle() {
  const json* value = VTJSONMember(getMasterDictionary(), "tablescrollindicatorcolor");
  if (!value) return VTScrollIndicatorStyleWhite;
  return value->is_string() && value->get<std::string>() == "white" ? VTScrollIndicatorStyleWhite
                                                                    : VTScrollIndicatorStyleBlack;
}

// The first item whose "id" string matches; the pointer points into skin and stays valid only
// while skin is unchanged. Null when no item matches.
const json* VTTheming::itemForIdInSkinDescription(const std::string& id, const json& skin) {
  if (id.empty() || !skin.is_object()) {
    VTCheckFailed("[VTTheming] nil parameter in itemForId: inSkinDescription:");
    return nullptr;
  }
  const json* items = VTJSONMember(skin, "items");
  if (!items || !items->is_array()) {
    VTCheckFailed("[VTTheming] no skin items in theme definition");
    return nullptr;
  }
  for (const json& item : *items)
    if (const std::string* itemId = VTJSONText(item, "id"); itemId && *itemId == id) return &item;
  return nullptr;
}

// True when any item has the type "stretchytext"; a skin without an items array is a check failure
// and gives false.
bool VTTheming::itemIsStretchy(const json& skin) {
  const json* items = VTJSONMember(skin, "items");
  if (!items || !items->is_array()) {
    VTCheckFailed("[VTTheming] no skin items in theme definition");
    return false;
  }
  for (const json& item : *items)
    if (VTJSONStringOf(item, "type") == "stretchytext") return true;
  return false;
}

// A missing or non-numeric x or y gives an infinite origin, and a missing w or h gives 0; NaN
// counts as missing. For example x 5e9 becomes 1e6.
ui::Rect VTTheming::dimensionsFromItem(const json& item) {
  // Coordinates are points on a 320 x 480 page: a value far beyond any page is held at a
  // bound that floats still compute with, rather than becoming infinite.
  auto number = [&item](const char* key, float fallback) {
    const json* value = VTJSONMember(item, key);
    if (!value || !value->is_number()) return fallback;
    const double v = value->get<double>();
    if (!(v == v)) return fallback;
    return float(std::fmax(-1e6, std::fmin(1e6, v)));
  };
  const float inf = std::numeric_limits<float>::infinity();
  return ui::Rect(number("x", inf), number("y", inf), number("w", 0.f), number("h", 0.f));
}

bool VTTheming::shouldAutorotateToInterfaceOrientationStockAnswer(int orientation) {
  // Allows only the session's current orientation, so the view never rotates away from it.
  return orientation == VTPrivateSession::sharedInstance()->currentInterfaceOrientation();
}

// ---- Built-in page descriptions -----------------------------------------------------------

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForElementAndType(const json& element, const std::string& type) {
  // A "type" member already in the element is overwritten by the given type.
  json data = elementOf(element);
  data["type"] = type;
  lang::Ptr<VTUIDescription> page = new VTUIDescription(platform::URL(), 10000, 0);
  // The page data carries the type twice: as "uitype" and inside "uidata".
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
  // Splash pages carry no values of their own, only the type.
  return uiDescriptionForElementAndType(json::object(), "dialog_splash");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForFullScreenSplashAsLandscape(bool landscape) {
  return uiDescriptionForElementAndType(json::object(), landscape ? "splash_landscape" : "splash_portrait");
}

lang::Ptr<VTUIDescription> VTTheming::uiDescriptionForNoConnection() {
  // The texts are fixed English strings.
  return uiDescriptionForOneButtonDialogWithTitleBodyButton1(
      "Internet Unavailable", "\nYou are not currently connected to the Internet.\n\nPlease try again later.", "OK");
}
