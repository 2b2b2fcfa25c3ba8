/*
 * Checks io::Settings, which merges a settings file from a data folder and one from a documents
 * folder with environment variables and overrides set in code. Each test gets a fixture with two
 * temporary folders and a Settings object. write places a settings file in one folder, and load
 * reads both folders through loadFiles. The tests cover which source wins, what each file reports,
 * loads that fail or find nothing, and typed lookups whose refusals name the setting but never its
 * value.
 */
#include <io/IOException.h>
#include <io/Settings.h>
#include <lang/Exception.h>

#include <support/Messages.h>
#include <support/ScopedEnv.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zutest::ScopedEnv;
using zutest::TempFolder;
using zutest::text;
using zutest::thrown;

class SettingsTest : public ::testing::Test {
 protected:
  TempFolder data, docs;
  io::Settings settings;

  // The file name is taken from io::Settings::FILE_NAME, so each file lands where loadFiles looks
  // for it.
  void write(const TempFolder& dir, const std::string& body) { zutest::writeFile(dir / io::Settings::FILE_NAME, body); }
  // The data folder goes first and the documents folder second.
  void load() { settings.loadFiles(data.path().c_str(), docs.path().c_str()); }
};

TEST_F(SettingsTest, SourcesWinInOrderOverrideEnvironmentDocumentsData) {
  write(data, "a=data\nb=data\nc=data\nd=data\n");
  write(docs, "a=docs\nb=docs\nc=docs\n");
  load();
  // ZU_B supplies setting b, so an environment name is "ZU_" plus the setting's name in upper
  // case. The variables are set after load and still win, so the environment is consulted at
  // lookup time.
  ScopedEnv envA("ZU_A", "env"), envB("ZU_B", "env");
  settings.setOverride("a", "override");
  EXPECT_EQ(text(settings.getString("a")), "override");
  EXPECT_EQ(text(settings.getString("b")), "env");
  EXPECT_EQ(text(settings.getString("c")), "docs");
  EXPECT_EQ(text(settings.getString("d")), "data");
  // A missing name is reported by has, and getString returns the given fallback for it.
  EXPECT_FALSE(settings.has("e"));
  EXPECT_EQ(text(settings.getString("e", "fallback")), "fallback");
}

// Each file says what it gives, whichever source wins, and where it was read; a load
// that finds no file forgets the earlier one.
TEST_F(SettingsTest, EachFileSaysWhatItGivesAndWhereItWasRead) {
  write(data, "a=data\nb=data\n");
  write(docs, "b=docs\n");
  load();
  // The override only affects lookups; fileHas below still reports what each file itself contains.
  settings.setOverride("a", "override");
  const struct {
    io::Settings::File file;
    const char* name;
    bool has;
  } cases[] = {
      {io::Settings::DATA_FILE, "a", true},      {io::Settings::DATA_FILE, "b", true},
      {io::Settings::DOCUMENTS_FILE, "b", true}, {io::Settings::DOCUMENTS_FILE, "a", false},
      {io::Settings::DATA_FILE, "c", false},     {io::Settings::DATA_FILE, "A", false},
  };
  // Names in a file are matched exactly, so "A" is not found where "a" is.
  for (const auto& c : cases) EXPECT_EQ(c.has, settings.fileHas(c.file, c.name)) << c.file << " " << c.name;
  EXPECT_EQ(text(settings.filePath(io::Settings::DATA_FILE)), data / io::Settings::FILE_NAME);
  EXPECT_EQ(text(settings.filePath(io::Settings::DOCUMENTS_FILE)), docs / io::Settings::FILE_NAME);

  // Loading again with an empty documents folder clears that file's names and path, while the data
  // file is read afresh.
  settings.loadFiles(data.path().c_str(), "");
  EXPECT_FALSE(settings.fileHas(io::Settings::DOCUMENTS_FILE, "b"));
  EXPECT_EQ(text(settings.filePath(io::Settings::DOCUMENTS_FILE)), "");
  EXPECT_TRUE(settings.fileHas(io::Settings::DATA_FILE, "b"));
}

TEST_F(SettingsTest, MissingFilesAndEmptyFoldersAreNoError) {
  // Neither an empty folder name nor a folder without a settings file is an error; the result is
  // simply no settings.
  settings.loadFiles("", (docs / "none").c_str());
  EXPECT_FALSE(settings.has("a"));
}

TEST_F(SettingsTest, BadFileThrowsNamingItAndKeepsEarlierSettings) {
  write(data, "a=1\n");
  load();
  write(docs, "broken line\n");
  // After a good load, a broken documents file makes the next load throw with the file's name in
  // the message.
  const std::string msg = thrown<io::IOException>([&] { load(); });
  EXPECT_NE(msg.find(io::Settings::FILE_NAME), std::string::npos) << msg;
  // The failed load leaves the settings from the previous load in place.
  EXPECT_EQ(text(settings.getString("a")), "1");
}

TEST_F(SettingsTest, TypedValues) {
  // " 42" parses despite the leading space, and "off" reads as false. 99999999999 does not fit an
  // int, so it is refused as not a whole number.
  write(data, "t=Yes\nf=off\nn= 42\nbad=maybe\nbig=99999999999\n");
  load();
  EXPECT_TRUE(settings.getBoolean("t", false));
  EXPECT_FALSE(settings.getBoolean("f", true));
  EXPECT_TRUE(settings.getBoolean("missing", true));
  EXPECT_EQ(settings.getInt("n", 0), 42);
  EXPECT_EQ(settings.getInt("missing", 7), 7);
  EXPECT_EQ(thrown<lang::Exception>([&] { settings.getBoolean("bad", false); }), "Setting bad must be true or false");
  EXPECT_EQ(thrown<lang::Exception>([&] { settings.getInt("big", 0); }), "Setting big must be a whole number");
}

TEST_F(SettingsTest, HexBytesNeverEchoTheValue) {
  // Sixty-four digits give 32 bytes, and a space between digit pairs is allowed. Too few or too
  // many digits, a non-hex 'g', or a space that splits a pair are all refused with a message
  // naming only the setting.
  const std::string key(64, 'a');
  struct Case {
    std::string value;
    bool ok;
  } cases[] = {
      {key, true},
      {"00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff", true},
      {key.substr(2), false},
      {key + "aa", false},
      {key.substr(1) + "g", false},
      {"a " + key.substr(1), false},
  };
  for (const Case& c : cases) {
    settings.setOverride("key", c.value.c_str());
    if (c.ok) {
      EXPECT_EQ(settings.getHexBytes("key", 32).size(), 32) << c.value;
    } else {
      const std::string msg = thrown<lang::Exception>([&] { settings.getHexBytes("key", 32); });
      EXPECT_EQ(msg, "Setting key must be 64 hexadecimal digits") << c.value;
    }
  }
  // Digits are read two per byte, first pair first, in either case: "0a" gives 0x0a and "Ff" gives
  // 0xff.
  settings.setOverride("key", "0aFf");
  lang::Array<unsigned char> bytes = settings.getHexBytes("key", 2);
  EXPECT_EQ(bytes[0], 0x0a);
  EXPECT_EQ(bytes[1], 0xff);
  // Unlike getInt and getBoolean, getHexBytes takes no fallback and throws for a missing setting.
  EXPECT_EQ(thrown<lang::Exception>([&] { settings.getHexBytes("absent", 2); }), "Setting absent is not set");
}

TEST_F(SettingsTest, InvalidNamesAreRefused) {
  // A name with a space or capitals is refused with a message, and nothing is stored under it.
  EXPECT_FALSE(thrown<lang::Exception>([&] { settings.setOverride("Bad Name", "x"); }).empty());
  EXPECT_FALSE(settings.has("Bad Name"));
}

}  // namespace
