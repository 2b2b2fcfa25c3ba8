// The URL launcher: which URLs are handed on, and that tests only ever record them.

#include <pf/Launcher.h>

#include <platform/urlopener.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp ends the test before any URL is opened unless the headless backend is
    // selected. That backend only records URLs.
    ASSERT_STREQ("headless", platform::urlOpenerBackendName());
    platform::clearRecordedURLs();
  }
  void TearDown() override { platform::clearRecordedURLs(); }
};

// Accepted: an upper-case scheme and host, a port, user info, an IPv6 literal, valid percent
// escapes and a mailto query.
TEST_F(LauncherTest, OpensAbsoluteWebAndMailURLs) {
  const char* const accepted[] = {
      "http://example.com",
      "https://example.com/path?q=1&r=a%20b#frag",
      "HTTPS://Example.COM:8443/",
      "http://user@host/",
      "mailto:someone@example.com",
      "mailto:a@b.c?subject=Hi%21",
      "http://[::1]:80/",
  };
  pf::Launcher launcher;
  for (const char* url : accepted) EXPECT_TRUE(launcher.openURL(url)) << url;
  std::vector<std::string> expected(std::begin(accepted), std::end(accepted));
  // The recorded URLs must equal the input strings, in order and not rewritten.
  EXPECT_EQ(expected, platform::recordedURLs());
}

TEST_F(LauncherTest, RefusesEverythingElse) {
  // Refused: relative paths, other schemes, an empty host, a missing "//", a bare "mailto:", and
  // white space or control bytes. Also refused: quotes, angle brackets, backticks, backslashes,
  // bad percent escapes, a leading dash or space, a 5000-byte path and non-ASCII bytes.
  const std::string refused[] = {
      "",
      "example.com",
      "www.example.com/page",
      "file:///etc/passwd",
      "/etc/passwd",
      "javascript:alert(1)",
      "itms://itunes.example.com/app",
      "ftp://example.com/",
      "http://",
      "https:///path",
      "http:example.com",
      "mailto:",
      "http://exa mple.com/",
      "http://example.com/\n--help",
      "http://example.com/\"quoted\"",
      "http://example.com/<tag>",
      "http://example.com/%zz",
      "http://example.com/%4",
      "http://example.com/`id`",
      "http://example.com/\\x",
      "-http://example.com/",
      " http://example.com/",
      "http://example.com/" + std::string(5000, 'a'),
      std::string("http://example.com/\xC3\xA9"),
  };
  pf::Launcher launcher;
  for (const std::string& url : refused) EXPECT_FALSE(launcher.openURL(url.c_str())) << url;
  EXPECT_TRUE(platform::recordedURLs().empty());
}

TEST_F(LauncherTest, BackendIsChosenByName) {
  // An unknown name and a null pointer both fail and leave the selected backend unchanged.
  // Choosing the current backend again succeeds.
  EXPECT_FALSE(platform::selectURLOpenerBackend("nosuch"));
  EXPECT_FALSE(platform::selectURLOpenerBackend(nullptr));
  EXPECT_STREQ("headless", platform::urlOpenerBackendName());
  EXPECT_TRUE(platform::selectURLOpenerBackend("headless"));
  EXPECT_STREQ("headless", platform::urlOpenerBackendName());
}

}  // namespace
