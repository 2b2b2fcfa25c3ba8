#ifndef IO_SETTINGS_H
#define IO_SETTINGS_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <map>
#include <string>

namespace io {

class PropertyParser;

/// The program's settings: named texts that whoever deploys the program decides (folders,
/// keys and secrets, the service host, font paths, ...). Every part of the program reads
/// them here and nowhere else.
///
/// Where a value comes from, the first source that has the name wins:
///  1. an override the program sets, typically from its command-line options;
///  2. the environment variable "ZU_" followed by the name in upper case
///     ("content_key" is read from ZU_CONTENT_KEY);
///  3. the settings file FILE_NAME in the documents folder (one player's or machine's);
///  4. the settings file FILE_NAME in the data folder (the game's defaults).
///
/// Names are lower-case ASCII letters, digits and '_'. The files are property sets
/// (io::PropertyParser): "name=value" lines with "--" comments; a value ends at the line
/// end or at ';'.
///
/// Secrets: a value is never written to a log or put into an exception message by this
/// class, not even when its format is wrong; callers keep to the same rule.
///
/// Filled on the main thread at start-up, before other threads read it; afterwards it is
/// only read.
class Settings {
 public:
  /// The name of the settings file in the data and documents folders.
  static const char* const FILE_NAME;

  /// The process-wide settings.
  static Settings& instance();

  Settings();
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /// The two settings files.
  enum File { DOCUMENTS_FILE, DATA_FILE };

  /// Reads FILE_NAME in each folder that has one (an empty folder text skips that
  /// source) and replaces what earlier calls read. A missing file is no error; one that
  /// cannot be read or parsed throws io::IOException naming the file.
  void loadFiles(const lang::String& dataDir, const lang::String& documentsDir);
  /// True when the file, as the last loadFiles read it, gives the name, whether or not
  /// a source before it wins.
  bool fileHas(File file, const char* name) const;
  /// The path of the file as the last loadFiles read it; empty when there was none.
  lang::String filePath(File file) const;

  /// Sets an override (source 1). Throws lang::Exception when the name is not a valid
  /// setting name.
  void setOverride(const char* name, const lang::String& value);

  /// Forgets the overrides and what the files gave (the environment stays).
  void clear();

  /// True when some source has the name.
  bool has(const char* name) const;
  /// The value, or def when no source has the name.
  lang::String getString(const char* name, const lang::String& def = lang::String()) const;
  /// The value as true ("true", "yes", "on", "1") or false ("false", "no", "off", "0"),
  /// without regard to case; def when no source has it. Any other value throws
  /// lang::Exception naming the setting (not the value).
  bool getBoolean(const char* name, bool def) const;
  /// The value as a decimal int; def when no source has it. A value that is not a whole
  /// number within the int range throws lang::Exception naming the setting.
  int getInt(const char* name, int def) const;
  /// The value as exactly `bytes` bytes written as 2 x bytes hexadecimal digits (white
  /// space between pairs allowed). Throws lang::Exception "Setting {name} is not set" or
  /// "Setting {name} must be {2 x bytes} hexadecimal digits": the value never appears.
  lang::Array<unsigned char> getHexBytes(const char* name, int bytes) const;

 private:
  std::map<std::string, std::string> m_overrides;  // source 1
  lang::Ptr<PropertyParser> m_documents;           // source 3, or null without a file
  lang::Ptr<PropertyParser> m_data;                // source 4, or null without a file
  lang::String m_documentsPath;                    // where source 3 was read, or empty
  lang::String m_dataPath;                         // where source 4 was read, or empty

  // The value and true, or false when no source has the name.
  bool find(const char* name, std::string& value) const;
};

}  // namespace io

#endif
