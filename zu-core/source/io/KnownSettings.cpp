// The list of the program's settings and the forms of their values.
#include <io/KnownSettings.h>

#include <io/Settings.h>
#include <lang/Exception.h>
#include <lang/Format.h>

#include <climits>
#include <cstring>
#include <string>

namespace io {

namespace {

// The longest game_id accepted. The refusal message quotes the same constant.
const int MAX_SHORT_NAME = 64;

// Accepts ASCII letters, digits, '.', '-' and '_' only, so "my-game_2" passes while "a/b" and "é"
// fail. Because a leading dot is refused, the name can never be "." or "..".
bool isShortName(const lang::String& value) {
  const int n = value.length();
  if (n < 1 || n > MAX_SHORT_NAME || value.data()[0] == '.') return false;
  for (int i = 0; i < n; ++i) {
    const char c = value.data()[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  }
  return true;
}

// "a", "a or b", "a, b or c".
std::string wordList(const char* words) {
  // Splits words at '|' and joins the pieces as prose: " or " goes before the last piece and ", "
  // before the others. So "sdl|headless" gives "sdl or headless".
  std::string list = words, text;
  for (std::size_t at = 0;;) {
    const std::size_t bar = list.find('|', at);
    if (!text.empty()) text += bar == std::string::npos ? " or " : ", ";
    text += list.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    if (bar == std::string::npos) return text;
    at = bar + 1;
  }
}

// Wrapping the list and the value in '|' means only a whole word matches: "sdl" is found in
// "|sdl|headless|" but "sd" is not. A value holding '|' is refused first, since "sdl|headless"
// would otherwise match. An empty value never matches, and case counts.
bool isOneOf(const lang::String& value, const char* words) {
  const std::string text(value.data(), std::size_t(value.length()));
  const std::string list = std::string("|") + words + "|";
  return text.find('|') == std::string::npos && list.find("|" + text + "|") != std::string::npos;
}

// The message reads, for example, "Setting platform must be sdl or headless".
[[noreturn]] void refuse(const char* name, const std::string& rule) {
  lang::throwError(lang::Exception(lang::Format("Setting {0} must be {1}", name, rule.c_str())));
}

}  // namespace

// Built once, on the first call, as a function-local static and handed out by reference. find and
// ignoredInFiles walk the entries in this order. Each entry holds the name, two texts for the user
// (the default and a description), the form, and low and high. For WHOLE_NUMBER, low and high are
// the range; for HEX_BYTES, low is the byte count. Each entry also holds the words for ONE_OF and
// the settings files that may set it. An entry that leaves out that last field gets Entry's
// default for files.
const std::vector<KnownSettings::Entry>& KnownSettings::all() {
  static const std::vector<Entry> entries = {
      {"data_dir", "the program's own folder",
       "the bundle folder, which holds the game's data folder; its `zu.settings` gives the game's defaults "
       "(command line or environment only)",
       TEXT, 0, 0, nullptr, NO_FILE},
      {"documents_dir", "`$XDG_DATA_HOME/zu/<game_id>`, else `~/.local/share/zu/<game_id>`",
       "the player's folder: saves, the device identifier (`device_id`), the rating prompt's launch count, this "
       "player's `zu.settings`; made when missing (command line or environment only)",
       TEXT, 0, 0, nullptr, NO_FILE},
      {"game_id", "the bundle folder's name, a dash and 8 hexadecimal digits of a digest of its full path",
       "the game's short name: 1 to 64 letters, digits, dots, dashes and underscores, not beginning with a dot; "
       "it names the game's default documents folder, so that no two games share their saves; without it that "
       "folder follows the bundle folder's path, and a game moved elsewhere starts with empty saves (the bundle "
       "folder's `zu.settings`, the environment or the command line)",
       SHORT_NAME, 0, 0, nullptr, DATA_FILE_ONLY},
      {"platform", "`sdl` where a display server is, else `headless`",
       "the platform back end: `sdl` (a desktop window) or `headless` (no window)", ONE_OF, 0, 0, "sdl|headless"},
      {"frames", "0",
       "when above 0: end after this many frames; headless, the clock moves 1/60 s before each; a frame's "
       "exception ends the program with 1, in a window too (any source: a `zu.settings` that sets it ends every run)",
       WHOLE_NUMBER, 0, INT_MAX, nullptr},
      {"screenshot", "none",
       "a path: write the last frame shown to it as a PNG, turned as the player sees it, when the program ends "
       "(any source: a `zu.settings` that sets it writes one on every run)",
       TEXT, 0, 0, nullptr},
      {"window_scale", "0",
       "the desktop window's whole scale factor, 1 to 16; 0 for the largest that fits the display's usable area",
       WHOLE_NUMBER, 0, 16, nullptr},
      {"debug_output", "`0`",
       "`1`: the engine's debug output goes to standard error (a data, level or script file that failed to load and "
       "why, the scripts' `print`, each exception as it is made); `0`: it goes nowhere",
       BOOLEAN, 0, 0, nullptr},
      {"content_key", "none (a game's data folder gives it)",
       "the key of the data files: 64 hexadecimal digits (AES-256)", HEX_BYTES, 32, 0, nullptr},
      {"save_key", "none (a game's data folder gives it)",
       "the key of the saved tables in the documents folder: 64 hexadecimal digits", HEX_BYTES, 32, 0, nullptr},
      {"ui_font_regular", "`/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf`", "the font file of the interface's text",
       TEXT, 0, 0, nullptr},
      {"ui_font_bold", "`/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf`",
       "the font file of the interface's bold text", TEXT, 0, 0, nullptr},
      {"service_host", "none (the social client stays off)",
       "host name of the social service, optionally with `:port`; its addresses are `https://<host>/veltra/...`",
       TEXT, 0, 0, nullptr},
      {"product_name", "none (the social client stays off)",
       "the product-name text mixed into every request digest and value signature (a secret)", TEXT, 0, 0, nullptr},
      {"key_text", "none (the social client stays off)",
       "the 6-character key text mixed into every request digest and value signature (a secret)", TEXT, 0, 0,
       nullptr},
      {"facebook_key", "none (the social client stays off)", "the Facebook application key, 32 hexadecimal digits",
       HEX_BYTES, 16, 0, nullptr},
      {"ca_bundle", "the system's CA bundle",
       "a PEM file of the certificate authorities trusted for the social service's HTTPS", TEXT, 0, 0, nullptr},
      {"app_id", "none (a game's data folder gives it; without it the social client stays off)",
       "the game's application identifier towards the social service, decimal digits", TEXT, 0, 0, nullptr},
      {"app_secret", "none (likewise)",
       "the game's application secret towards the social service, 30 lower-case letters and digits (a secret)", TEXT,
       0, 0, nullptr},
      {"pictures_folder", "none (no photo library)",
       "the folder whose `.png`, `.jpg` and `.jpeg` files the social client's photo chooser offers; the camera and "
       "the saved-photos album do not exist here",
       TEXT, 0, 0, nullptr},
      {"contacts_file", "none (no contacts)",
       "a text file of e-mail addresses, one a line, that stands for the address book of the social client's "
       "invitation forms",
       TEXT, 0, 0, nullptr},
      {"send_contacts", "`false`", "whether those addresses may be sent with a form", BOOLEAN, 0, 0, nullptr},
      {"location", "none (no location)",
       "the device's location for the social client's forms, as `latitude,longitude` in degrees", TEXT, 0, 0,
       nullptr},
      {"send_location", "`false`",
       "whether the location may be sent with a form; without it forms send \"unavailable\"", BOOLEAN, 0, 0, nullptr},
  };
  return entries;
}

// A linear search by exact name. A null or unknown name gives null, so any name may be passed.
const KnownSettings::Entry* KnownSettings::find(const char* name) {
  if (!name) return nullptr;
  for (const Entry& entry : all())
    if (std::strcmp(entry.name, name) == 0) return &entry;
  return nullptr;
}

void KnownSettings::check(const Entry& entry, const lang::String& value) {
  // The numbers, switches and keys are read as Settings reads them, from a settings
  // object that holds nothing but this value.
  Settings alone;
  // Each form returns from its own case. TEXT values are accepted as they are.
  switch (entry.form) {
    case TEXT:
      return;
    case WHOLE_NUMBER: {
      alone.setOverride(entry.name, value);
      const int number = alone.getInt(entry.name, 0);
      // A high of INT_MAX means no upper bound. So frames is refused with "0 or more", and
      // window_scale with "0 to 16".
      if (number < entry.low || number > entry.high)
        refuse(entry.name, entry.high == INT_MAX ? std::to_string(entry.low) + " or more"
                                                 : std::to_string(entry.low) + " to " + std::to_string(entry.high));
      return;
    }
    case BOOLEAN:
      alone.setOverride(entry.name, value);
      // The result is discarded. The call stands only so that Settings reads the value as it would
      // when the value is used.
      alone.getBoolean(entry.name, false);
      return;
    case HEX_BYTES:
      alone.setOverride(entry.name, value);
      // Here low is the byte count: content_key wants 32 bytes, which is 64 hexadecimal digits.
      alone.getHexBytes(entry.name, entry.low);
      return;
    case ONE_OF:
      if (!isOneOf(value, entry.words)) refuse(entry.name, wordList(entry.words));
      return;
    case SHORT_NAME:
      if (!isShortName(value))
        refuse(entry.name, "1 to " + std::to_string(MAX_SHORT_NAME) +
                               " letters, digits, '.', '-' and '_', not beginning with '.'");
      return;
  }
}

// Only a known name that the settings hold is checked. An unknown name or an unset one passes
// without a check.
void KnownSettings::check(const Settings& settings, const char* name) {
  const Entry* entry = find(name);
  if (entry && settings.has(name)) check(*entry, settings.getString(name));
}

// Lists each setting that a settings file holds but its entry does not allow there. NO_FILE
// entries are listed from both files, DATA_FILE_ONLY entries only from the documents file, and
// ANY_FILE entries never. The documents file is scanned first, so its findings come first.
std::vector<KnownSettings::Ignored> KnownSettings::ignoredInFiles(const Settings& settings) {
  std::vector<Ignored> ignored;
  for (Settings::File file : {Settings::DOCUMENTS_FILE, Settings::DATA_FILE}) {
    for (const Entry& entry : all()) {
      const bool allowed = entry.files == ANY_FILE || (entry.files == DATA_FILE_ONLY && file == Settings::DATA_FILE);
      // Each result points into the static table, which lives as long as the program, and carries
      // the path of the file that held the setting.
      if (!allowed && settings.fileHas(file, entry.name)) ignored.push_back(Ignored{&entry, settings.filePath(file)});
    }
  }
  return ignored;
}

}  // namespace io
