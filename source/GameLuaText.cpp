// GameLua: text clipping for the scripts: word-wrapping a localised text to a width.
//
// The text is converted to UTF-16 once, as the fonts measure it, and every position is
// a code unit. Lines break at line feeds, spaces and after hyphens; a word wider than
// the whole width is cut at the last character that fits. Each line takes at least one
// character (a surrogate pair counts as one), so the wrapping always ends, also for a
// width of 0 or below.
#include <GameLua.h>

#include <game/Resources.h>
#include <lang/String.h>
#include <lua/LuaTable.h>

#include <vector>

namespace {

const short LINE_FEED = 10;
const short SPACE = 32;
const short HYPHEN = 45;

bool isBreak(short c) { return c == LINE_FEED || c == SPACE || c == HYPHEN; }
bool isHighSurrogate(short c) { return (c & 0xFC00) == 0xD800; }
bool isLowSurrogate(short c) { return (c & 0xFC00) == 0xDC00; }

// Whether a line may end before position e of the n units (not inside a pair).
bool isBoundary(const std::vector<short>& codes, int e, int n) {
  return e <= 0 || e >= n || !(isHighSurrogate(codes[size_t(e - 1)]) && isLowSurrogate(codes[size_t(e)]));
}

// One character from position p: two units for a surrogate pair, else one.
int characterLength(const std::vector<short>& codes, int p, int n) {
  return p + 1 < n && isHighSurrogate(codes[size_t(p)]) && isLowSurrogate(codes[size_t(p + 1)]) ? 2 : 1;
}

}  // namespace

void GameLua::clipText(const lang::String& setKey, const lang::String& id, float maxWidth) {
  const lang::String text = m_resources->getString(setKey, id);
  // A UTF-8 text never has more UTF-16 units than bytes.
  std::vector<short> codes(size_t(text.length()) + 1);
  const int n = text.getUTF16(codes.data(), int(codes.size()));
  const double limit = double(maxWidth);
  const game::Resources* resources = m_resources;
  auto width = [&](int first, int count) { return resources->getStringWidth(codes.data(), first, count); };
  auto fits = [&](int first, int end) { return !(double(width(first, end - first)) >= limit); };

  lua::LuaTable lines(m_luaState);
  int widest = 0;
  int count = 0;
  std::vector<short> line;
  int pos = 0;
  while (pos < n) {
    const int start = pos;
    int lineEnd = n;
    int words = 0;
    int scan = pos;
    for (;;) {
      int wordEnd = scan;
      while (wordEnd < n && !isBreak(codes[size_t(wordEnd)])) ++wordEnd;
      if (wordEnd < n && codes[size_t(wordEnd)] == HYPHEN) ++wordEnd;  // the hyphen stays with its word

      if (!fits(start, wordEnd)) {
        if (words > 0) {
          pos = scan;  // the line ends with the last word that fitted (lineEnd)
        } else {
          // One word too wide for a line: the longest run from start that fits.
          const int bound = wordEnd > start ? wordEnd : n;
          int e = start;
          while (e < bound && fits(start, e + 1)) ++e;
          if (e > start && !isBoundary(codes, e, n)) --e;
          // Not even one character fits: take one anyway, unless it is a line feed,
          // which ends an empty line below.
          if (e == start && codes[size_t(start)] != LINE_FEED) e = start + characterLength(codes, start, n);
          lineEnd = e;
          pos = e;
        }
        break;
      }
      if (wordEnd == n) {
        lineEnd = n;
        pos = n;
        break;
      }
      if (codes[size_t(wordEnd)] == LINE_FEED) {
        lineEnd = wordEnd;
        pos = wordEnd;
        break;
      }
      int next = wordEnd;
      while (next < n && codes[size_t(next)] == SPACE) ++next;
      pos = next;
      if (pos == n) {
        lineEnd = wordEnd;  // spaces at the very end are dropped
        break;
      }
      ++words;
      lineEnd = wordEnd;
      scan = pos;
    }

    const int w = width(start, lineEnd - start);
    if (w > widest) widest = w;
    line.assign(codes.begin() + start, codes.begin() + lineEnd);
    line.push_back(0);
    lines.setString(++count, lang::String::fromUTF16(line.data()));
    if (pos < n && codes[size_t(pos)] == LINE_FEED) ++pos;
  }

  m_clippedTextTable.setNumber("widestLine", float(widest));
  m_clippedTextTable.setTable("lines", lines);
}
