// The desktop's URL back end hands the URL to xdg-open as one argument, never through a
// shell. A stand-in xdg-open on PATH writes down what it was given.

#include <platform/urlopener.h>

#include <support/ScopedEnv.h>
#include <support/TempFolder.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

class DesktopURLTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::selectURLOpenerBackend("sdl")); }
  void TearDown() override { platform::selectURLOpenerBackend("headless"); }

  // What the stand-in wrote, once it has; "<missing>" when it never does.
  std::string waitForFile(const std::string& path) {
    std::string seen;
    const bool written = zutest::waitUntil(
        [&] {
          seen = zutest::exists(path) ? zutest::readFile(path) : "";
          return !seen.empty() && seen.back() == '\n';
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    return written ? seen : "<missing>";
  }

  zutest::TempFolder folder;
};

TEST_F(DesktopURLTest, TheURLIsOneArgumentAndNothingInItRuns) {
  const std::string out = folder / "arguments";
  zutest::writeFile(folder / "xdg-open",
                    "#!/bin/sh\n"
                    "printf '%s|' \"$#\" \"$@\" > '" + out + ".tmp'\n"
                    "echo >> '" + out + ".tmp'\n"
                    "mv '" + out + ".tmp' '" + out + "'\n");
  chmod((folder / "xdg-open").c_str(), 0700);
  const char* path = std::getenv("PATH");
  zutest::ScopedEnv env("PATH", (folder.path() + ":" + (path ? path : "")).c_str());

  // Every character here is allowed in a URL, and each would mean something to a shell.
  const std::string url = "http://example.com/a;touch$IFS" + folder.path() + "/ran&b=$(id)'c'*(d)!";
  ASSERT_TRUE(platform::isOpenableURL(url));
  EXPECT_TRUE(platform::openURL(url));
  EXPECT_EQ("1|" + url + "|\n", waitForFile(out));
  struct stat info {};
  EXPECT_NE(0, stat((folder / "ran").c_str(), &info));
}

TEST_F(DesktopURLTest, RefusedURLsNeverReachTheDesktop) {
  zutest::writeFile(folder / "xdg-open", "#!/bin/sh\n");
  chmod((folder / "xdg-open").c_str(), 0700);
  const char* path = std::getenv("PATH");
  zutest::ScopedEnv env("PATH", (folder.path() + ":" + (path ? path : "")).c_str());
  const std::size_t before = platform::handedOnURLCount();
  EXPECT_FALSE(platform::openURL("file:///etc/passwd"));
  EXPECT_FALSE(platform::openURL("--help"));
  EXPECT_EQ(platform::handedOnURLCount(), before);
  EXPECT_TRUE(platform::openURL("https://example.com/"));  // the count sees what is handed on
  EXPECT_EQ(platform::handedOnURLCount(), before + 1);
}

TEST_F(DesktopURLTest, WithoutXdgOpenNothingIsHandedOn) {
  zutest::ScopedEnv env("PATH", folder.path().c_str());
  EXPECT_FALSE(platform::openURL("https://example.com/"));
}

}  // namespace
