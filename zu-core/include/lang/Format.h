#ifndef LANG_FORMAT_H
#define LANG_FORMAT_H

#include <lang/Formattable.h>

namespace lang {

/// A message template with up to four arguments, kept unexpanded until its text is
/// wanted.
///
/// Template grammar:
/// - '\' makes the next character literal ('{', '}', '\' or any other); a backslash
///   at the very end produces nothing.
/// - "{d}" or "{d,pattern}" inserts argument d (one decimal digit, below the number of
///   arguments). A '{' that is the template's last character is literal; a '}'
///   outside a placeholder is an ordinary character.
/// - In a number's pattern, 'x', 'X', 'i' or 'd' renders it as a 32-bit integer in that
///   printf conversion (the value saturates to the int range; NaN gives 0). Otherwise
///   each '0' before a '.' adds a digit of minimum width and selects fixed-point, '#'
///   before a '.' selects fixed-point, and each '0' or '#' after the '.' adds a
///   decimal; other characters are ignored. With neither fixed-point nor decimals the
///   number is rendered with %g. Strings ignore the pattern.
///
/// A malformed template throws lang::FormatException from format(), naming the
/// template and the position after the '{'.
///
/// Holds strings: one thread at a time, like lang::String.
class Format {
 public:
  Format();
  Format(const String& fmt);
  Format(const String& fmt, const Formattable& arg0);
  Format(const String& fmt, const Formattable& arg0, const Formattable& arg1);
  Format(const String& fmt, const Formattable& arg0, const Formattable& arg1,
         const Formattable& arg2);
  Format(const String& fmt, const Formattable& arg0, const Formattable& arg1,
         const Formattable& arg2, const Formattable& arg3);
  ~Format();

  /// Expands the template into buf, storing at most size - 1 characters and a NUL.
  /// Returns the length of the complete expansion plus one, also when size <= 0 (then
  /// nothing is written). Throws lang::FormatException for a malformed template; what
  /// was stored before the error stays.
  int format(char* buf, int size) const;
  /// The complete expansion. Throws lang::FormatException for a malformed template.
  String format() const;

 private:
  enum { MAX_ARGS = 10 };

  String m_fmt;                     // the template
  int m_argc;                       // arguments given, 0 to 4
  Formattable m_args[MAX_ARGS];     // arguments 0 to m_argc - 1; the rest are none
};

}  // namespace lang

#endif
