// The program's settings: overrides, environment, and the two settings files.
#include <io/Settings.h>

#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PropertyParser.h>
#include <lang/Exception.h>
#include <lang/Format.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace io {

const char* const Settings::FILE_NAME = "zu.settings";

namespace {

// Only lower-case ASCII letters, digits and '_' pass, and never an empty or null name; the same
// name is then looked up as an environment variable and as a file key.
bool validName(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

void checkName(const char* name) {
  if (!validName(name))
    lang::throwError(
        lang::Exception(lang::Format("Invalid setting name \"{0}\": use lower-case letters, digits and '_'", name ? name : "")));
}

// The settings file of a folder and its path, or null when the folder has none. The
// file is read directly, never from a file bundle: settings are read before any bundle
// is installed.
lang::Ptr<PropertyParser> readFile(const lang::String& dir, lang::String& path) {
  // Cleared first, so a folder without a settings file reports an empty path.
  path = lang::String();
  if (dir.length() == 0) return nullptr;
  std::string joined(dir.data(), size_t(dir.length()));
  // back() needs a non-empty string, which the length test above ensures.
  if (joined.back() != '/') joined += '/';
  joined += Settings::FILE_NAME;
  struct stat st;
  // A missing file, or one that is not a regular file, counts as no settings rather than an error.
  if (::stat(joined.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  path = lang::String(joined.c_str());

  FileInputStream in(path);
  std::string text;
  char buf[4096];
  for (int n; (n = in.read(buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  // The text is handed on through c_str, which would end it at the first zero byte, so such a file
  // is refused.
  if (text.find('\0') != std::string::npos)
    lang::throwError(IOException(lang::Format("Settings file {0} holds a zero byte", path)));
  return new PropertyParser(lang::String(text.c_str()), path);
}

// Only a is folded to lower case; b must already be lower case.
bool equalsNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Built on the first call, and shared from then on.
Settings& Settings::instance() {
  static Settings settings;
  return settings;
}

Settings::Settings() {}

Settings::~Settings() {}

void Settings::loadFiles(const lang::String& dataDir, const lang::String& documentsDir) {
  // Both files are read before either replaces what was there, so a bad file leaves
  // the previous settings in place.
  lang::String dataPath, documentsPath;
  lang::Ptr<PropertyParser> data = readFile(dataDir, dataPath);
  lang::Ptr<PropertyParser> documents = readFile(documentsDir, documentsPath);
  m_data = data;
  m_documents = documents;
  m_dataPath = dataPath;
  m_documentsPath = documentsPath;
}

// Only the chosen file is consulted, not overrides or the environment.
bool Settings::fileHas(File file, const char* name) const {
  const PropertyParser* parser = file == DATA_FILE ? m_data.ptr() : m_documents.ptr();
  return parser && validName(name) && parser->hasKey(name);
}

lang::String Settings::filePath(File file) const { return file == DATA_FILE ? m_dataPath : m_documentsPath; }

void Settings::setOverride(const char* name, const lang::String& value) {
  checkName(name);
  m_overrides[name] = std::string(value.data(), size_t(value.length()));
}

void Settings::clear() {
  m_overrides.clear();
  m_documents = nullptr;
  m_data = nullptr;
  m_documentsPath = lang::String();
  m_dataPath = lang::String();
}

// Sources are tried in order: overrides, then the environment, then the documents file, then the
// data file; the first that holds the name wins.
bool Settings::find(const char* name, std::string& value) const {
  if (!validName(name)) return false;
  auto it = m_overrides.find(name);
  if (it != m_overrides.end()) {
    value = it->second;
    return true;
  }
  std::string env = "ZU_";
  // Letters go to upper case, while digits and '_' stay: "log_level" is looked up as
  // "ZU_LOG_LEVEL".
  for (const char* p = name; *p; ++p) env += (*p >= 'a' && *p <= 'z') ? char(*p - 'a' + 'A') : *p;
  if (const char* v = std::getenv(env.c_str())) {
    value = v;
    return true;
  }
  // The documents file is read first, so its value beats the same key in the data file.
  for (const PropertyParser* file : {m_documents.ptr(), m_data.ptr()}) {
    if (!file) continue;
    if (const char* v = file->getString(name)) {
      value = v;
      return true;
    }
  }
  return false;
}

bool Settings::has(const char* name) const {
  std::string value;
  return find(name, value);
}

lang::String Settings::getString(const char* name, const lang::String& def) const {
  std::string value;
  if (!find(name, value)) return def;
  return lang::String(value.c_str());
}

// Case is ignored, so "TRUE" and "Off" both parse; a value that matches neither list throws rather
// than returning def.
bool Settings::getBoolean(const char* name, bool def) const {
  std::string value;
  if (!find(name, value)) return def;
  for (const char* yes : {"true", "yes", "on", "1"})
    if (equalsNoCase(value, yes)) return true;
  for (const char* no : {"false", "no", "off", "0"})
    if (equalsNoCase(value, no)) return false;
  lang::throwError(
      lang::Exception(lang::Format("Setting {0} must be true or false", name)));
}

int Settings::getInt(const char* name, int def) const {
  std::string value;
  if (!find(name, value)) return def;
  const char* s = value.c_str();
  char* end = nullptr;
  // errno is reset so that an ERANGE seen below comes from this call.
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // strtoll skips leading white space and the loop above skips trailing spaces and tabs, so " 42 "
  // gives 42, while "4x" or "3000000000" throws.
  if (end == s || !end || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    lang::throwError(
        lang::Exception(lang::Format("Setting {0} must be a whole number", name)));
  return int(v);
}

// Exactly bytes bytes must be given, two hexadecimal digits each, with spaces or tabs allowed only
// between pairs. Example: with bytes = 2, "ab cd" gives {0xab, 0xcd} and "a bcd" throws. A missing
// setting throws; there is no default.
lang::Array<unsigned char> Settings::getHexBytes(const char* name, int bytes) const {
  std::string value;
  if (!find(name, value))
    lang::throwError(lang::Exception(lang::Format("Setting {0} is not set", name)));
  lang::Array<unsigned char> out;
  int high = -1;
  bool ok = true;
  for (char c : value) {
    if (c == ' ' || c == '\t') {
      if (high >= 0) ok = false;  // a digit pair is never split
      continue;
    }
    const int d = hexDigit(c);
    // A digit after all bytes are filled means the value is too long.
    if (d < 0 || out.size() >= bytes) {
      ok = false;
      break;
    }
    if (high < 0) {
      high = d;
    } else {
      out.add((unsigned char)(high * 16 + d));
      high = -1;
    }
  }
  // high still set means an odd number of digits.
  if (!ok || high >= 0 || out.size() != bytes)
    lang::throwError(lang::Exception(
        lang::Format("Setting {0} must be {1} hexadecimal digits", name, lang::Formattable(double(bytes) * 2))));
  return out;
}

}  // namespace io
