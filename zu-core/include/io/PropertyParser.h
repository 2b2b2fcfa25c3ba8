#ifndef IO_PROPERTYPARSER_H
#define IO_PROPERTYPARSER_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace io {

/// A property set: key=value pairs read from one text, with typed lookups.
///
/// Text format:
/// - A pair is a key, optional white space, '=', optional white space on the same
///   line, and a value that runs to the line end, a ';' or the end of the text.
///   Several pairs may share a line when separated by ';'; a ';' may also end a line.
/// - Keys end at white space or '='; their ASCII letters are lower-cased. Values keep
///   their case; trailing white space (a carriage return included) is dropped.
/// - A '=' followed directly by the line end or the end of the text gives an empty
///   value.
/// - "--" starts a comment that runs to the end of its line, wherever it appears, also
///   inside a value.
/// - White space is that of the "C" locale; bytes 0x80 and above are ordinary bytes.
///
/// Duplicate keys: when several pairs have the same key, every lookup finds the one
/// written last in the text.
///
/// Lookups take lower-case keys and compare them byte for byte: a key with upper-case
/// letters finds nothing. Each lookup writes the parser's work buffer, so a parser is
/// used by one thread at a time, and a pointer from getString lasts only until the
/// next lookup.
class PropertyParser : public lang::Object {
 public:
  /// One pair of the set.
  class Pair {
   public:
    lang::String m_key;    // ASCII letters lower-cased
    lang::String m_value;  // as written, without trailing white space
  };

  /// Reads the set from text; name identifies it in messages (typically the stream's
  /// toString). Throws io::IOException when a key has no '=' after it.
  PropertyParser(const lang::String& text, const lang::String& name);

  /// Forgets every pair and reads text as a new set under the given name. Throws
  /// io::IOException "Missing "key=<value>" on line N of property set "name":" followed
  /// by the text without its comments when a key has no '=' after it; the parser then
  /// must not be used for lookups until a reset succeeds.
  void reset(const lang::String& text, const lang::String& name);

  /// True when a pair has exactly this key.
  bool hasKey(const char* key) const;
  /// The value of the key, NUL-terminated, or null when no pair has it. The text lives
  /// in the parser's work buffer: valid until the next lookup on this parser.
  const char* getString(const char* key) const;
  /// The value as a decimal number, narrowed to float (values beyond the float range
  /// become infinite). The whole value must be the number, up to trailing white space.
  /// Throws io::IOException when the key is missing or the value is no number.
  float getFloat(const char* key) const;
  /// The value as a whole number in the int range; 2.0 and 1e3 are whole numbers too.
  /// The whole value must be the number, up to trailing white space. Throws
  /// io::IOException when the key is missing, the value is no number, or the number is
  /// not whole or out of range.
  int getInt(const char* key) const;
  /// The value, compared without regard to ASCII case: true for "enabled", "true", "1"
  /// and "yes", false for "disabled", "false", "0" and "no". Throws io::IOException when
  /// the key is missing or the value is none of these.
  bool getBoolean(const char* key) const;
  /// When a pair has the key, sets value to the value's bytes and a NUL and returns
  /// true; otherwise returns false and leaves value alone.
  bool get(const char* key, lang::Array<char>& value) const;

 private:
  lang::String m_text;              // the set's text without comments
  int m_textLength;                 // bytes of m_text
  lang::String m_name;              // names the set in messages
  mutable lang::Array<char> m_buf;  // work buffer of reading and of every lookup
  lang::Array<Pair> m_pairs;        // sorted by key; equal keys in text order

  // Reading steps over the comment-free text (m_textLength bytes at text). Each takes
  // the read position and the line number (counting the line feeds passed) by
  // reference.
  void skipSpace(const char* text, int& pos, int& line) const;
  void skipComments(const char* text, int& pos, int& line) const;
  void parseKey(const char* text, int& pos, int& line, lang::Array<char>& out) const;
  void parseValue(const char* text, int& pos, int& line, lang::Array<char>& out) const;
  void parsePair(const char* text, int& pos, int& line, lang::Array<char>& out) const;

  // The pair the key finds (the last one with that key), or null.
  const Pair* find(const char* key) const;
};

}  // namespace io

#endif
