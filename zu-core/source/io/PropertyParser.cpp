// Property sets: parsing "key=value" text into pairs, and the typed lookups over them.
#include <io/PropertyParser.h>

#include <io/IOException.h>
#include <lang/Format.h>
#include <lang/Math.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace io {

namespace {

// White space of the "C" locale; bytes 0x80 and above never are.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool onlySpaceFrom(const char* s) {
  while (isSpace(*s)) ++s;
  return *s == 0;
}

char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

PropertyParser::PropertyParser(const lang::String& text, const lang::String& name) : m_textLength(0) {
  reset(text, name);
}

void PropertyParser::reset(const lang::String& text, const lang::String& name) {
  m_buf.resize(0);

  // The comment-free copy is read from a buffer of our own: the string pool may move
  // every text as soon as the first pair's strings are made.
  const int length = text.length();
  lang::Array<char> plain;
  plain.resize(length + 1);
  {
    const char* src = text.data();  // valid until the next string is made
    int n = 0;
    for (int i = 0; i < length; ++i) {
      if (src[i] == '-' && i + 1 < length && src[i + 1] == '-') {
        // The line feed that ends a comment stays, so line numbers keep counting.
        while (i + 1 < length && src[i + 1] != '\n') ++i;
        continue;
      }
      plain[n++] = src[i];
    }
    plain.resize(n + 1);
    plain[n] = 0;
  }
  m_text = lang::String(plain.data());
  m_textLength = plain.size() - 1;
  m_name = name;

  m_pairs.resize(0);
  m_buf.resize(0);
  const char* in = plain.data();
  int pos = 0;
  int line = 1;
  for (;;) {
    skipComments(in, pos, line);
    if (pos >= m_textLength) break;
    parsePair(in, pos, line, m_buf);
    Pair pair;
    pair.m_key = lang::String(m_buf.data());
    pair.m_value = lang::String(m_buf.data() + std::strlen(m_buf.data()) + 1);
    m_pairs.add(pair);
  }

  // A stable sort keeps pairs with equal keys in text order, so the last one written
  // is the last of its run; find() relies on that.
  std::stable_sort(m_pairs.data(), m_pairs.data() + m_pairs.size(),
                   [](const Pair& a, const Pair& b) { return a.m_key.compareTo(b.m_key) < 0; });
}

void PropertyParser::skipSpace(const char* text, int& pos, int& line) const {
  while (pos < m_textLength && isSpace(text[pos])) {
    if (text[pos] == '\n') ++line;
    ++pos;
  }
}

void PropertyParser::skipComments(const char* text, int& pos, int& line) const {
  // The comments are gone from the text already; what is left between pairs is white
  // space.
  skipSpace(text, pos, line);
}

void PropertyParser::parseKey(const char* text, int& pos, int& line, lang::Array<char>& out) const {
  while (pos < m_textLength && !isSpace(text[pos]) && text[pos] != '=') out.add(toLowerAscii(text[pos++]));
  out.add(0);
}

void PropertyParser::parseValue(const char* text, int& pos, int& line, lang::Array<char>& out) const {
  const int start = out.size();
  while (pos < m_textLength && text[pos] != '\n' && text[pos] != ';') out.add(text[pos++]);
  int end = out.size();
  while (end > start && isSpace(out[end - 1])) --end;
  out.resize(end);
  out.add(0);
  if (pos < m_textLength && text[pos] == ';') ++pos;
}

void PropertyParser::parsePair(const char* text, int& pos, int& line, lang::Array<char>& out) const {
  out.resize(0);
  skipSpace(text, pos, line);
  const int keyLine = line;
  parseKey(text, pos, line, out);
  skipSpace(text, pos, line);
  if (pos >= m_textLength || text[pos] != '=') {
    lang::throwError(IOException(lang::Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}",
                                              lang::String(out.data()), keyLine, m_name, m_text)));
  }
  ++pos;
  // Only the rest of the line may hold the value: a '=' at the line end leaves it
  // empty instead of taking the next line.
  while (pos < m_textLength && text[pos] != '\n' && isSpace(text[pos])) ++pos;
  parseValue(text, pos, line, out);
}

const PropertyParser::Pair* PropertyParser::find(const char* key) const {
  const Pair* begin = m_pairs.data();
  const Pair* end = begin + m_pairs.size();
  // The first pair after every pair with this key; the one before it is the last one
  // with the key, if any.
  const Pair* after =
      std::upper_bound(begin, end, key, [](const char* k, const Pair& p) { return p.m_key.compareTo(k) > 0; });
  if (after == begin || after[-1].m_key.compareTo(key) != 0) return nullptr;
  return after - 1;
}

bool PropertyParser::get(const char* key, lang::Array<char>& value) const {
  const Pair* p = find(key);
  if (!p) return false;
  const int n = p->m_value.length();
  value.resize(n + 1);
  std::memcpy(value.data(), p->m_value.data(), std::size_t(n));
  value[n] = 0;
  return true;
}

bool PropertyParser::hasKey(const char* key) const { return get(key, m_buf); }

const char* PropertyParser::getString(const char* key) const { return get(key, m_buf) ? m_buf.data() : nullptr; }

float PropertyParser::getFloat(const char* key) const {
  if (!get(key, m_buf))
    lang::throwError(IOException(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name)));
  const char* end = nullptr;
  int error = 0;
  const float v = lang::Float::parse(m_buf.data(), &end, &error);
  if (error || !onlySpaceFrom(end))
    lang::throwError(IOException(lang::Format("Failed to parse number {0} from \"{1}\"", key, m_name)));
  return v;
}

int PropertyParser::getInt(const char* key) const {
  if (!get(key, m_buf))
    lang::throwError(IOException(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name)));
  const char* end = nullptr;
  int error = 0;
  const double v = lang::String::scanDouble(m_buf.data(), &end, &error);
  if (error || !onlySpaceFrom(end))
    lang::throwError(IOException(lang::Format("Failed to parse integer {0} from \"{1}\"", key, m_name)));
  // The range test comes first: it also keeps the conversion below defined.
  if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != std::floor(v))
    lang::throwError(
        IOException(lang::Format("Failed to parse integer {0} from \"{1}\" (number is not integer)", key, m_name)));
  return int(v);
}

bool PropertyParser::getBoolean(const char* key) const {
  if (!get(key, m_buf))
    lang::throwError(IOException(lang::Format("Failed to parse boolean, no key {0} in \"{1}\"", key, m_name)));
  for (int i = 0; m_buf[i]; ++i) m_buf[i] = toLowerAscii(m_buf[i]);
  const char* v = m_buf.data();
  static const char* const kTrue[] = {"enabled", "true", "1", "yes"};
  static const char* const kFalse[] = {"disabled", "false", "0", "no"};
  for (const char* t : kTrue)
    if (std::strcmp(v, t) == 0) return true;
  for (const char* f : kFalse)
    if (std::strcmp(v, f) == 0) return false;
  lang::throwError(IOException(lang::Format("Failed to parse boolean {0} from \"{1}\"", key, m_name)));
}

}  // namespace io
