#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

#include <cstddef>
#include <string>

namespace lang {

/// The debug log: what the engine says about its work as it goes (files it could not
/// load and why, the scripts' print). Off unless switched on: then printf does nothing
/// and callers must not depend on any effect of it. On, each call writes its text to
/// standard error as it is given, with the bytes a terminal would not show as text
/// escaped (see printable).
///
/// Any thread may call printf; setEnabled is for the program's start, before the log
/// is used.
class Debug {
 public:
  static void printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  /// Switches the output on (standard error) or off.
  static void setEnabled(bool on);
  static bool isEnabled();

  /// The text as it may go to a terminal: printable ASCII, line ends, tabs and whole
  /// UTF-8 characters stay as they are; every other byte (control characters such as
  /// escape, the C1 controls, bytes of no valid UTF-8 character) is written "\xNN".
  static std::string printable(const char* text, std::size_t length);
};

}  // namespace lang

#endif
