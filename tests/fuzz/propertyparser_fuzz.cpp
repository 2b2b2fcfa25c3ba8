// Fuzz target of io::PropertyParser: any text either reads or is refused with
// io::IOException, and the pairs read keep the format's invariants (values hold no line
// feed, no ';' and no trailing white space). Every getter runs on the keys that the
// text's own first words give.

#include <io/IOException.h>
#include <io/PropertyParser.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void check(bool ok) {
  if (!ok) std::abort();
}

void lookUp(const io::PropertyParser& p, const std::string& key) {
  const char* k = key.c_str();
  const char* v = p.getString(k);
  check((v != nullptr) == p.hasKey(k));
  if (v) {
    const std::size_t n = std::strlen(v);
    check(!std::strchr(v, '\n') && !std::strchr(v, ';'));
    check(n == 0 || !isSpace(v[n - 1]));
  }
  try {
    p.getFloat(k);
  } catch (const io::IOException&) {
  }
  try {
    p.getInt(k);
  } catch (const io::IOException&) {
  }
  try {
    p.getBoolean(k);
  } catch (const io::IOException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A string holds no NUL byte.
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == 0) c = ' ';

  lang::Ptr<io::PropertyParser> p;
  try {
    p = new io::PropertyParser(lang::String(text.c_str()), lang::String("fuzz"));
  } catch (const io::IOException&) {
    return 0;
  }

  // Candidate keys: each run of bytes up to white space, '=' or ';', lower-cased.
  std::vector<std::string> keys{""};
  std::string cur;
  for (char c : text) {
    if (isSpace(c) || c == '=' || c == ';') {
      if (!cur.empty() && keys.size() < 16) keys.push_back(cur);
      cur.clear();
    } else {
      cur += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
  }
  if (!cur.empty()) keys.push_back(cur);
  for (const std::string& k : keys) lookUp(*p, k);
  return 0;
}
