// zu-loc: a UTF-8 text table compiled into the toolkit's localisation file.
#include <tools/CommandLine.h>
#include <tools/Files.h>
#include <tools/LocCompiler.h>
#include <tools/ToolError.h>
#include <tools/Utf8.h>

#include "BigEndianWriter.h"

#include <cstdint>
#include <cstdio>
#include <set>

namespace tools {

namespace {

const size_t MAX_LANGUAGES = 127;  // the language count is a signed byte
const size_t MAX_IDS = 32767;      // the identifier count is a signed 16-bit number

const char* const USAGE =
    "Usage: zu-loc TABLE OUTPUT\n"
    "\n"
    "Compiles a UTF-8 text table into a localisation file. Columns are separated by\n"
    "tabs. The first line is the header: a first cell (\"id\" by habit), then one locale\n"
    "code per column (such as en_EN). Every further line is a text identifier followed\n"
    "by its text in each language, in the header's order:\n"
    "\n"
    "  id<TAB>en_EN<TAB>fi_FI\n"
    "  MENU_PLAY<TAB>Play<TAB>Pelaa\n"
    "\n"
    "In a text, \\n stands for a line break, \\t for a tab and \\\\ for a backslash. Empty\n"
    "lines and lines starting with # are skipped.\n"
    "\n"
    "Options:\n"
    "  --help   show this text\n";

// Splits on every tab: "a\t\tb" gives {"a", "", "b"}, a trailing tab gives an empty last cell, and
// "" gives {""}.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  size_t begin = 0;
  for (;;) {
    const size_t tab = line.find('\t', begin);
    out.push_back(line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
    if (tab == std::string::npos) return out;
    begin = tab + 1;
  }
}

std::string unescaped(const std::string& cell, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      out += cell[i];
      continue;
    }
    // A lone backslash at the end sees '\0' and is reported as an unknown escape.
    const char next = i + 1 < cell.size() ? cell[i + 1] : '\0';
    if (next == 'n')
      out += '\n';
    else if (next == 't')
      out += '\t';
    else if (next == '\\')
      out += '\\';
    else
      throw ToolError(where + "unknown escape \"\\" + (next ? std::string(1, next) : std::string()) +
                      "\" (\\n, \\t and \\\\ are known)");
    // Skips the character after the backslash: "a\\nb" gives a, line break, b.
    ++i;
  }
  return out;
}

void checkText(const std::string& text, const std::string& where, const char* what) {
  decodeUtf8(text, where + what);
  // 32767 bytes is the most a signed 16-bit length can count.
  if (text.size() > 32767) throw ToolError(where + what + " is longer than 32767 bytes");
}

}  // namespace

TextTable parseTextTable(const std::string& text, const std::string& name) {
  TextTable table;
  bool header = false;
  std::set<std::string> ids;
  // A UTF-8 byte-order mark is skipped. Line numbers still count every line, including blank and
  // comment lines, so messages match an editor.
  size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (int number = 1; begin < text.size(); ++number) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    // A Windows line end loses its carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    const std::vector<std::string> row = cells(line);

    if (!header) {
      header = true;
      if (row.size() < 2) throw ToolError(where + "the header names no language (columns are separated by tabs)");
      if (row.size() - 1 > MAX_LANGUAGES) throw ToolError(where + "more than 127 languages");
      std::set<std::string> codes;
      for (size_t i = 1; i < row.size(); ++i) {
        const std::string& code = row[i];
        if (code.empty()) throw ToolError(where + "locale code " + std::to_string(i) + " is empty");
        // "ALL" is reserved to stand for every language.
        if (code == "ALL") throw ToolError(where + "\"ALL\" stands for every language and cannot be a locale code");
        if (!codes.insert(code).second) throw ToolError(where + "locale code \"" + code + "\" is given twice");
        checkText(code, where, "the locale code");
        table.languages.push_back(code);
      }
      // texts[i][j] is the text of identifier j in language i.
      table.texts.resize(table.languages.size());
      continue;
    }

    if (row.size() != table.languages.size() + 1)
      throw ToolError(where + std::to_string(row.size() - 1) + " texts for " + std::to_string(table.languages.size()) +
                      " languages (columns are separated by tabs)");
    const std::string& id = row[0];
    if (id.empty()) throw ToolError(where + "the text identifier is empty");
    checkText(id, where, "the text identifier");
    if (!ids.insert(id).second) throw ToolError(where + "the text identifier \"" + id + "\" is given twice");
    // Checked before the push, so at most 32767 identifiers are stored.
    if (table.ids.size() == MAX_IDS) throw ToolError(where + "more than 32767 text identifiers");
    table.ids.push_back(id);
    for (size_t i = 0; i < table.languages.size(); ++i) {
      const std::string text = unescaped(row[i + 1], where);
      checkText(text, where, ("the " + table.languages[i] + " text").c_str());
      table.texts[i].push_back(text);
    }
  }
  if (!header) throw ToolError(name + ": no header line (\"id\", then the locale codes, separated by tabs)");
  return table;
}

std::string localisationBytes(const TextTable& table) {
  const std::string name = "the localisation file";
  // The head: header byte, the locale block with its length, the identifiers.
  BigEndianWriter block(name);
  // Fits one byte, since the header allows at most 127 languages.
  block.u8(int(table.languages.size()));
  for (const std::string& code : table.languages) block.utf(code, "locale code");
  BigEndianWriter head(name);
  head.u8(0);
  head.s32(std::int32_t(block.size()));
  head.raw(block.bytes());
  head.s16(static_cast<long long>(table.ids.size()), "identifier count");
  for (const std::string& id : table.ids) head.utf(id, "text identifier");

  std::vector<std::string> texts;
  for (const auto& language : table.texts) {
    BigEndianWriter t(name);
    for (const std::string& text : language) t.utf(text, "text");
    texts.push_back(t.bytes());
  }

  // Word i of the offset table counts from its own end to the first text of language
  // i, which follows the table and the texts of the languages before it.
  const long long tableStart = static_cast<long long>(head.size());
  const long long languages = static_cast<long long>(table.languages.size());
  long long start = tableStart + 4 * languages;
  BigEndianWriter out(name);
  out.raw(head.bytes());
  for (long long i = 0; i < languages; ++i) {
    // For example, with a head of 100 bytes and two languages: start is 108. Word 0 ends at 104,
    // so its offset is 4. With language 0's texts 50 bytes long, word 1 (ending at 108) holds 158
    // - 108 = 50.
    const long long offset = start - (tableStart + 4 * (i + 1));
    if (offset > INT32_MAX) throw ToolError("the texts pass the 2 GB that the file's offsets reach");
    out.s32(std::int32_t(offset));
    start += static_cast<long long>(texts[size_t(i)].size());
  }
  for (const std::string& t : texts) out.raw(t);
  return out.bytes();
}

TextTable compileLocalisation(const std::string& table, const std::string& output) {
  // The output is written only after the whole table parsed and encoded, so a bad table leaves it
  // untouched.
  TextTable parsed = parseTextTable(readFile(table), table);
  writeFile(output, localisationBytes(parsed));
  return parsed;
}

int locMain(int argc, const char* const* argv) {
  const CommandLine line(argc, argv, {}, {"help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (line.positional().size() != 2) throw ToolError("expected a text table and the file to write (see --help)");
  compileLocalisation(line.positional()[0], line.positional()[1]);
  return 0;
}

}  // namespace tools
