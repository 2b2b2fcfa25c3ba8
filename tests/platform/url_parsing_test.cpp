// URLs of the URL connections: what parses, how it is normalised, relative references,
// percent-encoding.

#include <platform/urlconnection.h>

#include <gtest/gtest.h>

namespace {

using platform::URL;

TEST(URLTest, ParsesAbsoluteURLsAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* normalised;  // "" when the text is not a URL
  } cases[] = {
      {"https://Example.COM/veltra/profile.vuid", "https://example.com/veltra/profile.vuid"},
      {"https://h:8443/a/../b?x=1&y=%20", "https://h:8443/b?x=1&y=%20"},
      {"https://h", "https://h/"},
      {"veltra://activateui", "veltra://activateui/"},
      {"https://h/leaderboard_score_obtained?leaderboardID=a b&value=1", ""},  // a blank
      {"https://h/a%zz", ""},
      {"https://h/\"quoted\"", ""},
      {"https://h/caf\xc3\xa9", ""},
      {"profile.vuid", ""},
      {"", ""},
  };
  // Normalising lowercases scheme and host, drops dot segments and gives an empty path a "/"; a
  // blank, a bad escape, a quote, a non-ASCII byte or a text without a scheme leaves the URL
  // empty.
  for (const Case& c : cases) EXPECT_EQ(URL(c.text).absoluteString(), c.normalised) << c.text;
}

TEST(URLTest, PartsAndOrigin) {
  URL url("https://127.0.0.1:4433/veltra/x?sig=ab");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.host(), "127.0.0.1");
  EXPECT_EQ(url.port(), 4433);
  EXPECT_EQ(url.path(), "/veltra/x");
  EXPECT_EQ(url.query(), "sig=ab");
  EXPECT_EQ(url.origin(), "https://127.0.0.1:4433");
  // With no port written, the origin names https's default port, 443.
  EXPECT_EQ(URL("https://h/").origin(), "https://h:443");
  // Equality compares normalised URLs, so the host's case does not count.
  EXPECT_EQ(URL("https://h/a"), URL("https://H/a"));
}

TEST(URLTest, ResolvesReferences) {
  URL base("https://h/veltra/page.vuid");
  // A bare name replaces the base's last path segment, and an absolute reference ignores the base.
  EXPECT_EQ(URL::resolve(base, "other.vuid").absoluteString(), "https://h/veltra/other.vuid");
  EXPECT_EQ(URL::resolve(base, "/x").absoluteString(), "https://h/x");
  EXPECT_EQ(URL::resolve(base, "https://elsewhere/y").absoluteString(), "https://elsewhere/y");
  // An empty base gives an empty result even for a relative name.
  EXPECT_TRUE(URL::resolve(URL(), "x").empty());
}

TEST(URLTest, PercentEncodeLeavesOnlyUnreservedBytes) {
  EXPECT_EQ(URL::percentEncode("a-b_c.d~e"), "a-b_c.d~e");
  EXPECT_EQ(URL::percentEncode("a b&c=d+e/f?"), "a%20b%26c%3Dd%2Be%2Ff%3F");
  // Each byte of a two-byte UTF-8 character is escaped on its own, in upper-case hex.
  EXPECT_EQ(URL::percentEncode("\xc3\xa9"), "%C3%A9");
}

}  // namespace
