#ifndef LANG_FORMATTABLE_H
#define LANG_FORMATTABLE_H

#include <lang/String.h>

namespace lang {

/// One argument of a lang::Format: nothing, a number or a string.
///
/// Numbers of every type are held as a double. (A literal 0 is ambiguous between the
/// number and the string constructor; write 0.0 or an int variable.)
class Formattable {
 public:
  enum Kind { NONE = 0, NUMBER = 1, STRING = 2 };

  Formattable() : m_value(0), m_kind(NONE) {}
  Formattable(double value) : m_value(value), m_kind(NUMBER) {}
  /// A string argument; null gives the empty string.
  Formattable(const char* s) : m_value(0), m_string(s), m_kind(STRING) {}
  Formattable(const String& s) : m_value(0), m_string(s), m_kind(STRING) {}

  /// Renders the argument into dst of size bytes and returns the length of the whole
  /// rendering, which may exceed what was stored. What is stored is cut to fit and
  /// NUL-terminated whenever size > 0. A number is rendered as the number pattern that
  /// starts at patternPos in fmt (and ends at the next '}' or the template's end)
  /// selects: see lang::Format. Kind none stores nothing and returns 0.
  int format(char* dst, int size, const String& fmt, int patternPos) const;

 private:
  double m_value;    // the number, for the number kind
  String m_string;   // the text, for the string kind; empty otherwise
  int m_kind;        // Kind
};

}  // namespace lang

#endif
