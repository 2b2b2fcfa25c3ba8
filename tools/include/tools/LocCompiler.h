// The localisation compiler: a plain UTF-8 text table in, the toolkit's localisation
// file out.
#ifndef TOOLS_LOCCOMPILER_H
#define TOOLS_LOCCOMPILER_H

#include <string>
#include <vector>

namespace tools {

/// The texts of a table: texts[language][identifier].
struct TextTable {
  std::vector<std::string> languages;
  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> texts;
};

/// Parses a text table. Columns are separated by tabs. The first line that is not
/// skipped is the header: a first cell (its text is free, "id" by habit) and then one
/// locale code per column ("en_EN"). Each further line holds a text identifier and its
/// text in each language, in the header's column order. Empty lines and lines whose
/// first character is "#" are skipped; a UTF-8 byte-order mark at the start and a
/// carriage return before a line end are ignored. Inside a text, "\n" stands for a line
/// break, "\t" for a tab and "\\" for a backslash.
///
/// Throws ToolError "<name>:<line>: ..." for: no header, no language, more than 127
/// languages, an empty, repeated or reserved ("ALL") locale code, a line whose number
/// of cells differs from the header's, an empty or repeated identifier, more than 32767
/// identifiers, a text or code longer than 32767 bytes, bytes that are not UTF-8 and
/// an unknown escape.
TextTable parseTextTable(const std::string& text, const std::string& name);

/// The localisation file's bytes (header byte 0). Throws ToolError when the file would
/// pass the format's 32-bit offsets.
std::string localisationBytes(const TextTable& table);

/// Reads the table file and writes the localisation file (tools::writeFile).
TextTable compileLocalisation(const std::string& table, const std::string& output);

/// The tool zu-loc (argv[0] is skipped). Returns the exit status; errors are thrown as
/// ToolError.
int locMain(int argc, const char* const* argv);

}  // namespace tools

#endif
