// The keyed archives: round trips, atomic replacement, every archive that reads as
// nothing, and the one documents folder that holds them.

#include "VeltraTestFixture.h"

#include <system/UI/Theming/VTTheming.h>
#include <system/VTArchive.h>
#include <system/VTConfig.h>

#include <io/AppDataOutputStream.h>
#include <platform/folders.h>
#include <platform/rating.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using json = nlohmann::json;
using zutest::VeltraTest;

// Checks VTArchive's keyed files inside the VeltraTest fixture, whose documents folder m_folder is
// a temporary folder and whose log is captured. Each test writes an archive or plants raw bytes at
// a path. It then reads them back under an expected key and checks the result, the log and the
// folder contents that documents() lists, which leave out the fake service's CA file.
class ArchiveTest : public VeltraTest {};

TEST_F(ArchiveTest, RoundTripAndReplacement) {
  const std::string path = VTArchive::documentsPath("DataStore");
  EXPECT_EQ(path, m_folder / "DataStore");
  const json root = {{"firstrun", "YES"}, {"bytes", json::binary({0, 1, 255})}, {"n", 1.5}};
  // The root mixes a string, a CBOR binary value and a double, so the round trip must keep each
  // type intact.
  ASSERT_TRUE(VTArchive::write(path, "DataStore", root));
  json back;
  ASSERT_TRUE(VTArchive::read(path, "DataStore", back));
  EXPECT_EQ(back, root);
  // Writing an empty object over the same file must replace the old root, not merge with it.
  ASSERT_TRUE(VTArchive::write(path, "DataStore", json::object()));
  ASSERT_TRUE(VTArchive::read(path, "DataStore", back));
  EXPECT_EQ(back, json::object());
  EXPECT_EQ(documents().size(), 1u);  // no temporary file left behind
}

TEST_F(ArchiveTest, WhatReadsAsNothing) {
  const std::string path = m_folder / "PostManager";
  json back;
  EXPECT_FALSE(VTArchive::read(path, "PostManager", back));
  EXPECT_TRUE(logged("PostManager is missing and is read as empty"));

  std::string deep;
  // Byte 0x81 is a CBOR array of one item, so this nests ten more arrays than MAX_JSON_DEPTH
  // allows; the final 0x00 is the innermost item.
  for (int i = 0; i < VTConfig::MAX_JSON_DEPTH + 10; ++i) deep += char(0x81);  // arrays of one
  deep += char(0x00);
  const std::vector<std::uint8_t> whole = json::to_cbor(json{{"archive", "PostManager"}, {"version", 1}, {"root", json::array()}});
  const std::vector<std::uint8_t> nextVersion = json::to_cbor(json{{"archive", "PostManager"}, {"version", 2}, {"root", json::array()}});
  const std::vector<std::uint8_t> other = json::to_cbor(json{{"archive", "DataStore"}, {"version", 1}, {"root", json::array()}});
  const std::string cases[] = {
      std::string(whole.begin(), whole.end() - 3),        // cut short
      std::string(nextVersion.begin(), nextVersion.end()),  // a later format
      std::string(other.begin(), other.end()),              // another archive
      "{\"archive\":\"PostManager\"}",                      // not CBOR
      deep,
      std::string(),
  };
  for (const std::string& bytes : cases) {
    zutest::writeFile(path, bytes);
    EXPECT_FALSE(VTArchive::read(path, "PostManager", back));
    EXPECT_TRUE(back.is_null());
  }
  // The missing file plus six rejected cases must leave exactly seven log lines, so a lost or
  // extra message fails here.
  EXPECT_EQ(log().size(), 7u);
  // The uncut envelope reads, so the failures above come from the damage and not from the key or
  // version 1.
  zutest::writeFile(path, std::string(whole.begin(), whole.end()));
  EXPECT_TRUE(VTArchive::read(path, "PostManager", back));
}

TEST_F(ArchiveTest, AFailedWriteIsReported) {
  // No folder named missing exists under m_folder, so the write has nowhere to go.
  EXPECT_FALSE(VTArchive::write(m_folder / "missing/DataStore", "DataStore", json::object()));
  EXPECT_TRUE(logged("[VTArchive] cannot write"));
}

TEST_F(ArchiveTest, TheClientsFilesAreInTheProgramsDocumentsFolderWhereverTheGamesStreamsAre) {
  zutest::TempFolder elsewhere;
  // The game's stream root moves to another folder; the client's files must not follow it.
  io::AppDataOutputStream::setRootPath(elsewhere.path().c_str());
  EXPECT_EQ(VTArchive::documentsPath("DataStore"), m_folder / "DataStore");
  EXPECT_EQ(VTTheming::themeRootPath(), m_folder / "veltra_themes");
  signIn();  // the service's cookie, kept in the file "Cookies"
  platform::RatingPrompt::shared().appLaunched();
  platform::deviceIdentifier();
  const std::map<std::string, std::string> files = documents();
  for (const char* name : {"Cookies", "rating_launches", "device_id"}) EXPECT_EQ(files.count(name), 1u) << name;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  io::AppDataOutputStream::setRootPath("");
}

}  // namespace
