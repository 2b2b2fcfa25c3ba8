#ifndef IO_KNOWNSETTINGS_H
#define IO_KNOWNSETTINGS_H

#include <lang/String.h>

#include <vector>

namespace io {

class Settings;

/// Every setting the program reads: its name, its default and its meaning as the
/// program's --help and the README's table show them, and the form its value must have.
/// The program's options are checked against this list: a name that is not in it is no
/// option.
class KnownSettings {
 public:
  /// What a value must look like.
  enum Form {
    TEXT,          // anything (a path, a host, a secret text)
    WHOLE_NUMBER,  // a decimal int from low to high
    BOOLEAN,       // what Settings::getBoolean takes
    HEX_BYTES,     // low bytes as 2 x low hexadecimal digits, as Settings::getHexBytes takes
    ONE_OF,        // one of the words
    SHORT_NAME     // 1 to 64 letters, digits, '.', '-' and '_', not beginning with '.'
  };

  /// Which settings files may give a setting (the command line and the environment
  /// always may). A folder setting is read before the files in the folders it names;
  /// the game's name before the player's file in the folder it names.
  enum Files {
    ANY_FILE,
    DATA_FILE_ONLY,  // the bundle folder's, never the player's
    NO_FILE
  };

  struct Entry {
    const char* name;
    const char* defaultText;  // words, with `code` in backquotes
    const char* meaning;      // likewise
    Form form;
    int low;            // WHOLE_NUMBER: the least value; HEX_BYTES: the number of bytes
    int high;           // WHOLE_NUMBER: the greatest value
    const char* words;  // ONE_OF: the values allowed, separated by '|'
    Files files = ANY_FILE;
  };

  /// A setting that a settings file gives although that file may not: the program
  /// never uses its value there.
  struct Ignored {
    const Entry* entry;
    lang::String file;  // the settings file's path
  };

  /// The settings in the order the README lists them.
  static const std::vector<Entry>& all();
  /// The entry of a setting name, or null for a name the program does not read.
  static const Entry* find(const char* name);

  /// Throws lang::Exception "Setting <name> must be ..." when value does not have the
  /// entry's form. The message never holds the value.
  static void check(const Entry& entry, const lang::String& value);
  /// The same for the value that settings give for a known name, when some source
  /// gives one.
  static void check(const Settings& settings, const char* name);

  /// The settings that the files settings last read give against their entry's files,
  /// the documents folder's file first, each file's in the order of the list.
  static std::vector<Ignored> ignoredInFiles(const Settings& settings);
};

}  // namespace io

#endif
