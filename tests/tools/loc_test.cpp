// zu-loc: text tables compiled into localisation files that the toolkit's text groups
// read back, and the table errors.
#include "ToolsTestSupport.h"

#include "support/ToolkitWriters.h"

#include <tools/LocCompiler.h>

#include <game/TextGroup.h>
#include <game/TextGroupSet.h>

using namespace toolstest;
using zutest::readFile;
using zutest::text;
using zutest::writeFile;

namespace {

// Each test gets a fresh temporary folder for its tables and compiled files.
class LocTest : public ::testing::Test {
 protected:
  TempFolder dir;
};

TEST_F(LocTest, TextsReadBackInEveryLanguage) {
  // The table carries a byte-order mark, a comment line, a blank line, CRLF and LF line ends,
  // escapes, a row of empty texts and a last line with no line end.
  writeFile(dir / "texts.txt",
            "\xEF\xBB\xBF# The menu's texts\r\n"
            "id\ten_EN\tfi_FI\tde_DE\r\n"
            "\n"
            "MENU_PLAY\tPlay\tPelaa\tSpielen\r\n"
            "MENU_QUIT\tQuit\tLopeta\tBeenden\n"
            "HELP\tDrag to aim,\\nlet go to fling.\tVed\xC3\xA4 ja p\xC3\xA4\xC3\xA4st\xC3\xA4.\tZiehen\\tund \\\\ loslassen\n"
            "EMPTY\t\t\t\n"
            "PRICE\t5 \xE2\x82\xAC\t5 \xE2\x82\xAC\t5 \xE2\x82\xAC");
  // Five ids: the comment and the blank line are not rows.
  const tools::TextTable table = tools::compileLocalisation(dir / "texts.txt", dir / "texts.loc");
  EXPECT_EQ(table.languages, (std::vector<std::string>{"en_EN", "fi_FI", "de_DE"}));
  EXPECT_EQ(table.ids.size(), 5u);

  lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(str(dir / "texts.loc"));
  // The locale codes are loaded before any group is asked for by its code.
  set->loadLocaleCodes();
  // The languages straight to the one asked for (the offset table), not in order.
  const struct {
    const char* language;
    const char* id;
    std::string expected;
  } cases[] = {
      {"fi_FI", "MENU_PLAY", "Pelaa"},
      {"fi_FI", "HELP", "Ved\xC3\xA4 ja p\xC3\xA4\xC3\xA4st\xC3\xA4."},
      {"de_DE", "HELP", "Ziehen\tund \\ loslassen"},
      {"de_DE", "MENU_QUIT", "Beenden"},
      {"en_EN", "HELP", "Drag to aim,\nlet go to fling."},
      {"en_EN", "EMPTY", ""},
      {"en_EN", "PRICE", "5 \xE2\x82\xAC"},
      {"en_EN", "MISSING", "MISSING"},
  };
  // An id missing from the table reads back as the id itself, as MISSING shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.id);
    game::TextGroup* group = set->loadTextGroup(c.language);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(text(group->get(c.id)), c.expected);
  }
}

// The compiler's bytes are the layout the tests' own writer makes by hand.
TEST_F(LocTest, BytesMatchTheFixtureWriter) {
  // Two ids of different lengths and one empty text, built both by the compiler's structure and by
  // the fixture writer; the two byte strings must be equal.
  tools::TextTable table;
  table.languages = {"en_EN", "fi_FI"};
  table.ids = {"A", "BB"};
  table.texts = {{"one", "two"}, {"yksi", ""}};
  zutest::LocalisationFile file;
  file.languages = table.languages;
  file.ids = table.ids;
  file.texts = table.texts;
  EXPECT_EQ(tools::localisationBytes(table), zutest::localisationBytes(file));
}

TEST_F(LocTest, TableErrorsNameTheLine) {
  const std::string n = "t.txt";
  const struct {
    std::string table;
    std::string expected;
  } cases[] = {
      {"", "t.txt: no header line (\"id\", then the locale codes, separated by tabs)"},
      {"# only a comment\n", "t.txt: no header line (\"id\", then the locale codes, separated by tabs)"},
      {"id en_EN fi_FI\n", "t.txt:1: the header names no language (columns are separated by tabs)"},
      {"id\ten_EN\t\n", "t.txt:1: locale code 2 is empty"},
      {"id\ten_EN\ten_EN\n", "t.txt:1: locale code \"en_EN\" is given twice"},
      {"id\tALL\n", "t.txt:1: \"ALL\" stands for every language and cannot be a locale code"},
      {"id\ten_EN\tfi_FI\n\nA\tone\n", "t.txt:3: 1 texts for 2 languages (columns are separated by tabs)"},
      {"id\ten_EN\nA\tone\tyksi\n", "t.txt:2: 2 texts for 1 languages (columns are separated by tabs)"},
      {"id\ten_EN\n\tone\n", "t.txt:2: the text identifier is empty"},
      {"id\ten_EN\nA\tone\nA\ttwo\n", "t.txt:3: the text identifier \"A\" is given twice"},
      {"id\ten_EN\nA\tone\\x\n", "t.txt:2: unknown escape \"\\x\" (\\n, \\t and \\\\ are known)"},
      {"id\ten_EN\nA\tone\\\n", "t.txt:2: unknown escape \"\\\" (\\n, \\t and \\\\ are known)"},
      {"id\ten_EN\nA\t\xFF\n", "t.txt:2: the en_EN text: not UTF-8 (byte 0)"},
      {"id\ten_EN\nA\t" + std::string(32768, 'x') + "\n", "t.txt:2: the en_EN text is longer than 32767 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table.substr(0, 40));
    EXPECT_EQ(toolError([&] { tools::parseTextTable(c.table, n); }), c.expected);
  }
  std::string many = "id";
  for (int i = 0; i < 128; ++i) many += "\tl" + std::to_string(i);
  EXPECT_EQ(toolError([&] { tools::parseTextTable(many, n); }), "t.txt:1: more than 127 languages");
  std::string ids = "id\ten\n";
  for (int i = 0; i < 32768; ++i) ids += "k" + std::to_string(i) + "\tv\n";
  EXPECT_EQ(toolError([&] { tools::parseTextTable(ids, n); }), "t.txt:32769: more than 32767 text identifiers");
}

TEST_F(LocTest, Program) {
  writeFile(dir / "t.txt", "id\ten_EN\nHI\tHello\n");
  ProgramRun run = runTool("zu-loc", {dir / "t.txt", dir / "t.loc"});
  EXPECT_EQ(run.status, 0) << run.err;
  lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(str(dir / "t.loc"));
  set->loadLocaleCodes();
  EXPECT_EQ(text(set->loadTextGroup("en_EN")->get("HI")), "Hello");

  run = runTool("zu-loc", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.compare(0, 13, "Usage: zu-loc"), 0) << run.out;
  // A row with no tab gives 0 texts for the one language.
  writeFile(dir / "bad.txt", "id\ten_EN\nHI\n");
  run = runTool("zu-loc", {dir / "bad.txt", dir / "bad.loc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-loc: " + dir / "bad.txt" + ":2: 0 texts for 1 languages (columns are separated by tabs)\n");
  // A failed compile leaves no output file.
  EXPECT_FALSE(zutest::exists(dir / "bad.loc"));
}

}  // namespace
