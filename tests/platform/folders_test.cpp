// The application's folders and the install's device identifier.

#include <platform/files.h>
#include <platform/folders.h>

#include <support/ScopedEnv.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using zutest::ScopedEnv;
using zutest::TempFolder;

// SetUp points the documents path into the fixture's temp folder. TearDown resets it to
// documentsRoot(), so the setting does not outlive that folder.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDocumentsPath(folder / "documents"); }
  void TearDown() override { platform::setDocumentsPath(platform::documentsRoot()); }
  TempFolder folder;
};

TEST_F(FoldersTest, EachGameHasItsOwnDocumentsUnderTheXdgDataHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ("/data/home/zu", platform::documentsRoot());
    EXPECT_EQ("/data/home/zu/towers", platform::defaultDocumentsFolder("towers"));
  }
  {
    // A relative XDG_DATA_HOME is ignored, and HOME/.local/share is used instead.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ("/home/player/.local/share/zu/towers", platform::defaultDocumentsFolder("towers"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    // A trailing slash on HOME gives no doubled slash in the result.
    ScopedEnv home("HOME", "/home/player/");
    EXPECT_EQ("/home/player/.local/share/zu", platform::documentsRoot());
  }
}

// A bundle folder's game name: readable, always the same for one folder, different for
// two folders of the same name, and safe as one folder name.
TEST_F(FoldersTest, ABundleFolderNamesItsGameByItsNameAndItsPath) {
  std::string error;
  ASSERT_TRUE(platform::makeFolders(folder / "one/bundled", error));
  ASSERT_TRUE(platform::makeFolders(folder / "two/bundled", error));
  const std::string one = platform::gameIdOfBundle(folder / "one/bundled");
  EXPECT_EQ(0u, one.find("bundled-")) << one;
  EXPECT_EQ(one.size(), std::string("bundled-").size() + 8);
  // "bundled-" is 8 characters, so the search from index 8 checks that the 8 characters after it
  // are all lowercase hex digits.
  EXPECT_EQ(one.find_first_not_of("0123456789abcdef", 8), std::string::npos) << one;
  EXPECT_NE(one, platform::gameIdOfBundle(folder / "two/bundled"));

  // The same folder however it is written: with a trailing slash, through "..", or
  // through a symbolic link.
  EXPECT_EQ(one, platform::gameIdOfBundle(folder / "one/bundled/"));
  // The id comes from the folder itself, so "two/.." and a trailing slash resolve to the same one.
  EXPECT_EQ(one, platform::gameIdOfBundle(folder / "two/../one/bundled"));
  ASSERT_EQ(0, symlink((folder / "one/bundled").c_str(), (folder / "link").c_str()));
  EXPECT_EQ(one, platform::gameIdOfBundle(folder / "link"));

  // Bytes that do not belong in a folder name, a leading dot, and the root.
  ASSERT_TRUE(platform::makeFolders(folder / ".my game\x1b", error));
  // The leading dot, the space and the escape byte each become '_', and the name is followed by
  // '-' and the hex part.
  const std::string odd = platform::gameIdOfBundle(folder / ".my game\x1b");
  EXPECT_EQ(0u, odd.find("_my_game_-")) << odd;
  // The root folder has no name of its own, so its id starts with "bundle-".
  EXPECT_EQ(0u, platform::gameIdOfBundle("/").find("bundle-"));
}

TEST_F(FoldersTest, BundleDefaultsToTheProgramsFolder) {
  std::string folder = platform::executableFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  // The test program, platform_tests, must sit in the folder executableFolder() gives.
  EXPECT_EQ(0, stat((folder + "/platform_tests").c_str(), &info)) << folder;
  platform::setBundlePath("/somewhere");
  EXPECT_EQ("/somewhere", platform::bundlePath());
  // The bundle path is set back to the program's folder so later tests see the default.
  platform::setBundlePath(folder);
}

TEST_F(FoldersTest, DeviceIdentifierIsMadeOnceAndKept) {
  std::string id = platform::deviceIdentifier();
  ASSERT_EQ(40u, id.size());
  EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789abcdef"));
  // The id is stored as 40 lowercase hex digits plus a newline in documents/device_id.
  EXPECT_EQ(id + "\n", zutest::readFile(folder / "documents/device_id"));

  // Read back in a later run (a new documents folder setting forgets the cached one).
  platform::setDocumentsPath(folder / "elsewhere");
  std::string other = platform::deviceIdentifier();
  EXPECT_NE(id, other);
  platform::setDocumentsPath(folder / "documents");
  EXPECT_EQ(id, platform::deviceIdentifier());
}

TEST_F(FoldersTest, ABrokenIdentifierFileIsReplaced) {
  // Each of these is refused: empty, too short, one non-hex character, and uppercase hex.
  const char* const broken[] = {"", "short", "0123456789abcdef0123456789abcdef0123456X",
                                "0123456789ABCDEF0123456789ABCDEF01234567"};
  std::string error;
  ASSERT_TRUE(platform::makeFolders(folder / "documents", error));
  for (const char* contents : broken) {
    zutest::writeFile(folder / "documents/device_id", contents);
    // Switching to another folder and back forgets the cached id and forces the file to be read
    // again.
    platform::setDocumentsPath(folder / "reset");
    platform::setDocumentsPath(folder / "documents");
    std::string id = platform::deviceIdentifier();
    EXPECT_EQ(40u, id.size()) << contents;
    EXPECT_NE(contents, id);
    EXPECT_EQ(id + "\n", zutest::readFile(folder / "documents/device_id"));
  }
}

TEST_F(FoldersTest, UnwritableDocumentsStillGiveAnIdentifierForTheRun) {
  zutest::writeFile(folder / "file", "x");
  // "file" is a regular file, so the documents folder under it cannot be made. An id is still
  // given and stays the same for the rest of the run.
  platform::setDocumentsPath(folder / "file/documents");
  std::string id = platform::deviceIdentifier();
  EXPECT_EQ(40u, id.size());
  EXPECT_EQ(id, platform::deviceIdentifier());
}

}  // namespace
