// Localised text groups: localisation files with several languages, "ALL", missing
// identifiers, the language errors, and damaged files.
#include "GameTestSupport.h"

#include <game/TextGroup.h>
#include <game/TextGroupSet.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using game::TextGroup;
using game::TextGroupSet;
using zutest::BigEndianBytes;
using namespace gametest;

namespace {

// Each message ends with the language code in double quotes, which the tests append through
// quoted(). The prefix tells load, get and release apart, and tells an unlisted code from one that
// is listed but not loaded.
const std::string NOT_PRESENT_LOAD = "lang: Trying to load TextGroup for language not present in data file. Language: ";
const std::string NOT_PRESENT_GET = "lang: Trying to get TextGroup for language not present in data file. Language: ";
const std::string NOT_LOADED_GET = "lang: Trying to get TextGroup for language which is not loaded. Language: ";
const std::string NOT_PRESENT_RELEASE =
    "lang: Trying to release TextGroup for language not present in data file. Language: ";

// Two languages with three identifiers each. The third text is empty in both languages, and the
// second Finnish text holds non-ASCII bytes.
zutest::LocalisationFile twoLanguages() {
  zutest::LocalisationFile f;
  f.languages = {"en_EN", "fi_FI"};
  f.ids = {"hello", "bye", "empty"};
  f.texts = {{"Hello", "Bye", ""}, {"Hei", "N\xc3\xa4kemiin", ""}};
  return f;
}

// A localisation file assembled from its fields; the counts, the block length and the
// offsets are the real ones unless set.
struct RawLocalisation {
  int header = 0;
  // -1000 marks a count or length as unset, and bytes() then writes the real value. This lets a
  // case damage only the one field it sets; any other value, negative or too large, is written as
  // given.
  int blockLength = -1000;
  int languageCount = -1000;
  // The defaults make a good one-language file: code "en", identifier "a", and its text "x" right
  // after the single offset word. That is why the offset is 0.
  std::vector<std::string> codes{"en"};
  int idCount = -1000;
  std::vector<std::string> ids{"a"};
  std::vector<int> offsets{0};
  std::string texts = BigEndianBytes().utf("x").bytes();

  // The block is assembled first so that its size is known for the length field in front of it.
  // The offset table is not tied to the language count, so offsets may hold more or fewer words
  // than there are codes.
  std::string bytes() const {
    BigEndianBytes block;
    block.u8(languageCount == -1000 ? int(codes.size()) : languageCount);
    for (const std::string& c : codes) block.utf(c);
    BigEndianBytes out;
    // With the defaults the block is 5 bytes long: the count byte plus "en" as a two-byte length
    // and two characters.
    out.u8(header).s32(blockLength == -1000 ? int(block.size()) : blockLength).raw(block.bytes());
    out.s16(idCount == -1000 ? int(ids.size()) : idCount);
    for (const std::string& id : ids) out.utf(id);
    for (int o : offsets) out.s32(o);
    return out.raw(texts).bytes();
  }
};

class TextGroupTest : public ::testing::Test {
 protected:
  TempFolder dir;
  const std::string file = dir / "texts.loc";

  // Writes f, opens a set on it and reads the locale codes, because a language only counts as
  // present once the codes are read.
  lang::Ptr<TextGroupSet> open(const zutest::LocalisationFile& f) {
    zutest::writeLocalisation(file, f);
    lang::Ptr<TextGroupSet> set = new TextGroupSet(str(file));
    set->loadLocaleCodes();
    return set;
  }

  static std::string get(TextGroup* group, const char* id) { return text(group->get(id)); }
  static std::string quoted(const std::string& code) { return "\"" + code + "\""; }
};

TEST_F(TextGroupTest, WriterLaysOutTheFileBigEndian) {
  zutest::LocalisationFile f;
  f.headerByte = 7;
  f.languages = {"en", "fi"};
  f.ids = {"a"};
  f.texts = {{"x"}, {"yz"}};
  // Offsets: the table starts at byte 19; language 0 starts at 27 (4 after the end of
  // word 0), language 1 at 30 (3 after the end of word 1).
  const std::string expected(
      "\x07"
      "\x00\x00\x00\x09"
      "\x02\x00\x02" "en" "\x00\x02" "fi"
      "\x00\x01\x00\x01" "a"
      "\x00\x00\x00\x04\x00\x00\x00\x03"
      "\x00\x01" "x" "\x00\x02" "yz",
      34);
  // The expected bytes contain zero bytes, so the string is built with the explicit length 34
  // rather than ending at the first zero.
  EXPECT_EQ(zutest::localisationBytes(f), expected);
}

TEST_F(TextGroupTest, LoadsTheRequestedLanguageOnly) {
  lang::Ptr<TextGroupSet> set = open(twoLanguages());
  // Only Finnish is loaded, so English stays listed but not loaded, which is why getting it below
  // gives the not-loaded error.
  TextGroup* fi = set->loadTextGroup("fi_FI");
  ASSERT_NE(fi, nullptr);
  EXPECT_EQ(set->getTextGroup("fi_FI"), fi);
  EXPECT_EQ(get(fi, "hello"), "Hei");
  EXPECT_EQ(get(fi, "bye"), "N\xc3\xa4kemiin");
  EXPECT_EQ(get(fi, "empty"), "") << "an empty text is a text";

  EXPECT_EQ(failureOf([&] { set->getTextGroup("en_EN"); }), NOT_LOADED_GET + quoted("en_EN"));
  EXPECT_EQ(failureOf([&] { set->getTextGroup("de_DE"); }), NOT_PRESENT_GET + quoted("de_DE"));
  EXPECT_EQ(failureOf([&] { set->loadTextGroup("de_DE"); }), NOT_PRESENT_LOAD + quoted("de_DE"));
  // Codes are compared exactly, so the lower-case "fi_fi" is not present.
  EXPECT_EQ(failureOf([&] { set->loadTextGroup("fi_fi"); }), NOT_PRESENT_LOAD + quoted("fi_fi"));
  EXPECT_EQ(failureOf([&] { set->releaseTextGroup("de_DE"); }), NOT_PRESENT_RELEASE + quoted("de_DE"));
  // "ALL" is special only to load and release; get treats it as an ordinary unlisted code.
  EXPECT_EQ(failureOf([&] { set->getTextGroup("ALL"); }), NOT_PRESENT_GET + quoted("ALL"));

  EXPECT_EQ(failureOf([&] { set->releaseTextGroup("en_EN"); }), "") << "listed but not loaded: nothing to do";
  EXPECT_EQ(set->getTextGroup("fi_FI"), fi);
  // After release the code is still listed, so get reports it as not loaded rather than not
  // present.
  set->releaseTextGroup("fi_FI");
  EXPECT_EQ(failureOf([&] { set->getTextGroup("fi_FI"); }), NOT_LOADED_GET + quoted("fi_FI"));
}

TEST_F(TextGroupTest, BeforeTheCodesAreReadNoLanguageIsListed) {
  zutest::writeLocalisation(file, twoLanguages());
  TextGroupSet set(str(file));
  set.addReference();
  // No codes have been read yet, so every code counts as not present. "ALL" then finds no language
  // and returns null without a failure.
  EXPECT_EQ(failureOf([&] { set.loadTextGroup("en_EN"); }), NOT_PRESENT_LOAD + quoted("en_EN"));
  EXPECT_EQ(set.loadTextGroup("ALL"), nullptr);
}

TEST_F(TextGroupTest, AllLoadsAndReleasesEveryLanguage) {
  lang::Ptr<TextGroupSet> set = open(twoLanguages());
  // "ALL" loads each listed language and returns the group of the first one listed, here en_EN.
  TextGroup* first = set->loadTextGroup("ALL");
  EXPECT_EQ(first, set->getTextGroup("en_EN"));
  EXPECT_EQ(get(set->getTextGroup("en_EN"), "bye"), "Bye");
  EXPECT_EQ(get(set->getTextGroup("fi_FI"), "bye"), "N\xc3\xa4kemiin");

  // Releasing "ALL" unloads every language but leaves them listed, hence the not-loaded errors.
  set->releaseTextGroup("ALL");
  EXPECT_EQ(failureOf([&] { set->getTextGroup("en_EN"); }), NOT_LOADED_GET + quoted("en_EN"));
  EXPECT_EQ(failureOf([&] { set->getTextGroup("fi_FI"); }), NOT_LOADED_GET + quoted("fi_FI"));

  zutest::LocalisationFile none;
  lang::Ptr<TextGroupSet> empty = open(none);
  // For a file with no languages, "ALL" returns null and releasing it raises nothing.
  EXPECT_EQ(empty->loadTextGroup("ALL"), nullptr);
  EXPECT_EQ(failureOf([&] { empty->releaseTextGroup("ALL"); }), "");
}

TEST_F(TextGroupTest, ReloadingReplacesTheGroupWhileHoldersKeepTheOldOne) {
  lang::Ptr<TextGroupSet> set = open(twoLanguages());
  // The Ptr keeps the first group alive after the reload below replaces it in the set.
  lang::Ptr<TextGroup> old = set->loadTextGroup("en_EN");
  const lang::String& oldHello = old->get("hello");
  TextGroup* fresh = set->loadTextGroup("en_EN");
  EXPECT_NE(fresh, old.ptr());
  EXPECT_EQ(set->getTextGroup("en_EN"), fresh);
  // The set has dropped the old group, so the test's Ptr is its only holder.
  EXPECT_EQ(old->references(), 1);
  // A reference into the old group stays valid while that group lives, even after the set has
  // moved on to the fresh one.
  EXPECT_EQ(text(oldHello), "Hello");

  set->releaseTextGroup("ALL");
  EXPECT_EQ(get(old, "bye"), "Bye");
}

TEST_F(TextGroupTest, AMissingTextIsItsIdentifierAndReferencesStayValid) {
  lang::Ptr<TextGroupSet> set = open(twoLanguages());
  TextGroup* en = set->loadTextGroup("en_EN");
  const lang::String& hello = en->get("hello");
  // A missing identifier yields its own name as the text. It is stored in the group, so a later
  // call returns the same string.
  const lang::String& missing = en->get("no.such.id");
  EXPECT_EQ(text(missing), "no.such.id");
  EXPECT_EQ(&en->get("no.such.id"), &missing) << "the same call returns the same string";

  // Enough new identifiers to make the table grow several times.
  for (int i = 0; i < 500; ++i) en->get(str("id" + std::to_string(i)));
  // References taken before the 500 insertions must still read correctly, so stored strings are
  // not moved when the table grows.
  EXPECT_EQ(text(hello), "Hello");
  EXPECT_EQ(text(missing), "no.such.id");
  EXPECT_EQ(get(en, "id499"), "id499");
}

TEST_F(TextGroupTest, OffsetsSayWhereEachLanguageStarts) {
  // The second language's texts come first in the file; between them lie bytes that
  // belong to no language.
  RawLocalisation raw;
  raw.codes = {"en", "fi"};
  raw.ids = {"a", "b"};
  const std::string fi = BigEndianBytes().utf("fi-a").utf("fi-b").bytes();
  const std::string gap = "gap";
  const std::string en = BigEndianBytes().utf("en-a").utf("en-b").bytes();
  raw.texts = fi + gap + en;
  // Each offset counts from the end of its own four-byte word. English's word 0 must skip word 1
  // (4), the Finnish texts (two texts of 2+4 bytes, so 12) and the gap (3), giving 19. Finnish's
  // word 1 ends where the texts begin, giving 0.
  raw.offsets = {int(4 + fi.size() + gap.size()), 0};
  zutest::writeFile(file, raw.bytes());

  lang::Ptr<TextGroupSet> set = new TextGroupSet(str(file));
  set->loadLocaleCodes();
  EXPECT_EQ(get(set->loadTextGroup("en"), "b"), "en-b");
  EXPECT_EQ(get(set->loadTextGroup("fi"), "a"), "fi-a");
}

TEST_F(TextGroupTest, RepeatedIdentifierKeepsItsLastTextAndTheFirstListingOfACodeCounts) {
  RawLocalisation raw;
  raw.codes = {"en", "en"};
  raw.ids = {"a", "b", "a"};
  const std::string first = BigEndianBytes().utf("1").utf("2").utf("3").bytes();
  raw.texts = first + BigEndianBytes().utf("4").utf("5").utf("6").bytes();
  // Word 0's 4 skips word 1 and word 1's 0 ends at the texts, so both listings start at "1".
  // Within a listing, "a" is read twice and its later text "3" replaces "1".
  raw.offsets = {4, 0};
  zutest::writeFile(file, raw.bytes());

  lang::Ptr<TextGroupSet> set = new TextGroupSet(str(file));
  set->loadLocaleCodes();
  TextGroup* en = set->loadTextGroup("en");
  EXPECT_EQ(get(en, "a"), "3");
  EXPECT_EQ(get(en, "b"), "2");

  // "ALL" reads the code once per listing; what it returns is the group it keeps.
  TextGroup* all = set->loadTextGroup("ALL");
  // "ALL" returns the very group the set keeps under "en", not a separate copy made for the second
  // listing.
  EXPECT_EQ(all, set->getTextGroup("en"));
  EXPECT_EQ(get(all, "a"), "3");
}

TEST_F(TextGroupTest, AFailedLoadChangesNothing) {
  lang::Ptr<TextGroupSet> set = open(twoLanguages());
  TextGroup* en = set->loadTextGroup("en_EN");
  // The bytes of an intact file; the cuts below take prefixes of it.
  const std::string good = zutest::localisationBytes(twoLanguages());

  // The file loses its last bytes: reading the codes or the second language fails.
  zutest::writeFile(file, good.substr(0, 3));
  // Three bytes hold only the header and part of the block length, so reading the codes and
  // loading a language both run out of data.
  EXPECT_EQ(failureOf([&] { set->loadLocaleCodes(); }), endOfFile(file));
  EXPECT_EQ(failureOf([&] { set->loadTextGroup("en_EN"); }), endOfFile(file));
  // The failed load leaves the English group stored earlier in place and readable.
  EXPECT_EQ(set->getTextGroup("en_EN"), en);
  EXPECT_EQ(get(en, "hello"), "Hello");
  EXPECT_EQ(failureOf([&] { set->getTextGroup("fi_FI"); }), NOT_LOADED_GET + quoted("fi_FI"))
      << "the codes read before stay";

  // "ALL" stores nothing unless every language loads.
  zutest::writeFile(file, good.substr(0, good.size() - 1));
  // Only the last byte is missing, and it lies in the last language's texts. English alone would
  // load, yet nothing is stored.
  EXPECT_EQ(failureOf([&] { set->loadTextGroup("ALL"); }), endOfFile(file));
  EXPECT_EQ(set->getTextGroup("en_EN"), en);
  EXPECT_EQ(failureOf([&] { set->getTextGroup("fi_FI"); }), NOT_LOADED_GET + quoted("fi_FI"));

  // With the file removed, loading and reading the codes both fail at open, while the stored group
  // survives.
  std::remove(file.c_str());
  EXPECT_EQ(failureOf([&] { set->loadTextGroup("fi_FI"); }), "io: Failed to open " + file);
  EXPECT_EQ(failureOf([&] { set->loadLocaleCodes(); }), "io: Failed to open " + file);
  EXPECT_EQ(set->getTextGroup("en_EN"), en);
}

TEST_F(TextGroupTest, DamagedFilesAreRefusedWithTheirName) {
  // Makes a fresh set on the given bytes and returns the failure of loadLocaleCodes, which is
  // empty when the read succeeds.
  const auto codes = [&](const std::string& bytes) {
    zutest::writeFile(file, bytes);
    return failureOf([&] { lang::Ptr<TextGroupSet>(new TextGroupSet(str(file)))->loadLocaleCodes(); });
  };
  // The codes are read from a good file; the texts from the damaged one.
  const auto texts = [&](const std::string& bytes, const char* code = "en") {
    // The good file lists en and fi with offsets 4 and 0, which both point at the first text, so
    // either language loads from it.
    RawLocalisation good;
    good.codes = {"en", "fi"};
    good.offsets = {4, 0};
    good.texts = BigEndianBytes().utf("x").utf("y").bytes();
    zutest::writeFile(file, good.bytes());
    lang::Ptr<TextGroupSet> set = new TextGroupSet(str(file));
    set->loadLocaleCodes();
    // The set keeps the codes it read while the file under it is replaced, so the texts come from
    // the damaged bytes.
    zutest::writeFile(file, bytes);
    return failureOf([&] { set->loadTextGroup(code); });
  };

  // Cut anywhere: the codes fail up to the end of the locale block, the last language's
  // texts up to the last byte.
  const std::string good = zutest::localisationBytes(twoLanguages());
  // Header byte, four-byte block length, count byte, and two codes of two length bytes plus five
  // characters each: 20 bytes.
  const std::size_t blockEnd = 1 + 4 + 1 + 7 + 7;
  // Each cut length is tried twice: once for reading the codes, and once for loading fi_FI with
  // codes taken from the whole file. fi_FI is the last language and its texts reach the final
  // byte, so every cut fails there.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_EQ(codes(good.substr(0, n)), n < blockEnd ? endOfFile(file) : "") << "cut to " << n;
    zutest::writeFile(file, good);
    lang::Ptr<TextGroupSet> set = new TextGroupSet(str(file));
    set->loadLocaleCodes();
    zutest::writeFile(file, good.substr(0, n));
    EXPECT_EQ(failureOf([&] { set->loadTextGroup("fi_FI"); }), endOfFile(file)) << "cut to " << n;
  }

  // A good one-language file changed by f.
  const auto raw = [](void (*f)(RawLocalisation&)) {
    RawLocalisation r;
    f(r);
    return r.bytes();
  };
  const std::string badUtf = "io: Invalid UTF-8 data in " + file + ".";
  struct Case {
    const char* what;
    std::string bytes;
    std::string codesFailure;  // of loadLocaleCodes
    std::string textsFailure;  // of loading "en" after the codes of a good file
  };
  // An empty expected failure means the read succeeds. For the texts, the codes always come from
  // the good two-language file first.
  const Case cases[] = {
      {"negative block length", raw([](RawLocalisation& r) { r.blockLength = -1; }),
       "corrupt: Negative locale block length -1 in " + file, "corrupt: Negative locale block length -1 in " + file},
      {"block length past the end", raw([](RawLocalisation& r) { r.blockLength = 1000; }), endOfFile(file),
       endOfFile(file)},
      // The texts are then read from the wrong place; here that runs past the end.
      {"block length short of the block", raw([](RawLocalisation& r) { r.blockLength = 4; }),
       "corrupt: Locale block of " + file + " is 5 bytes long but states 4", endOfFile(file)},
      {"negative language count", raw([](RawLocalisation& r) { r.languageCount = -1; }),
       "corrupt: Negative language count -1 in " + file, ""},
      {"language count past the end",
       raw([](RawLocalisation& r) {
         // 127 codes are requested, but the stated length 5 matches the real block. Only reading
         // the codes runs out of data; loading the texts is expected to succeed.
         r.languageCount = 127;
         r.blockLength = 5;
       }),
       endOfFile(file), ""},
      {"negative code length", BigEndianBytes().u8(0).s32(3).u8(1).s16(-1).s16(0).s32(0).bytes(), badUtf, ""},
      {"negative identifier count", raw([](RawLocalisation& r) { r.idCount = -2; }), "",
       "corrupt: Negative identifier count -2 in " + file},
      {"identifier count past the end", raw([](RawLocalisation& r) { r.idCount = 30000; }), "", endOfFile(file)},
      {"negative identifier length",
       raw([](RawLocalisation& r) {
         // The identifier is written by hand in the texts field: a length of -3, then the one
         // offset word, then the text.
         r.ids = {};
         r.idCount = 1;
         r.offsets = {};
         r.texts = BigEndianBytes().s16(-3).s32(0).utf("x").bytes();
       }),
       "", badUtf},
      {"negative offset", raw([](RawLocalisation& r) { r.offsets = {-4}; }), "",
       "corrupt: Negative text offset -4 in " + file},
      {"offset past the end", raw([](RawLocalisation& r) { r.offsets = {4}; }), "", endOfFile(file)},
      {"no offset table",
       raw([](RawLocalisation& r) {
         // The file now ends right after the identifiers, so the offset word is absent.
         r.offsets = {};
         r.texts = "";
       }),
       "", endOfFile(file)},
      {"negative text length", raw([](RawLocalisation& r) { r.texts = BigEndianBytes().s16(-1).bytes(); }), "",
       badUtf},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codes(c.bytes), c.codesFailure) << c.what;
    EXPECT_EQ(texts(c.bytes), c.textsFailure) << c.what;
  }

  // The second language's offset word lies past the end of a file that lists only one.
  EXPECT_EQ(texts(RawLocalisation().bytes(), "fi"), endOfFile(file));
}

}  // namespace
