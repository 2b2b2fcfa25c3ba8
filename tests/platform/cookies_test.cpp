// The cookie store: what an answer may set, what a request carries, expiry, keeping
// cookies in a file.

#include <platform/cookies.h>
#include <platform/log.h>
#include <platform/runloop.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using platform::CookieStore;
using platform::URL;

// Each test gets a fresh m_store. TearDown clears the run loop's wall clock and the log sink
// because tests install lambdas that capture their own locals (`wall`, `lines`) by reference, and
// those would dangle once the test returns.
class CookieStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::RunLoop::main().setWallClock(nullptr);
    platform::setLogSink(nullptr);
  }
  CookieStore m_store = CookieStore();
};

TEST_F(CookieStoreTest, SetCookieRules) {
  const URL from("https://www.example.com/veltra/signin.vuid");
  struct Case {
    const char* header;
    const char* request;   // address asked about
    const char* expected;  // its Cookie field
  } cases[] = {
      {"a=1", "https://www.example.com/veltra/x", "a=1"},
      {"a=1", "https://www.example.com/other", ""},  // default path is /veltra
      {"a=1; Path=/", "https://www.example.com/other", "a=1"},
      {"a=1", "https://sub.www.example.com/veltra/x", ""},  // host-only
      {"a=1; Domain=.example.com; Path=/", "https://api.example.com/", "a=1"},
      {"a=1; Domain=elsewhere.com; Path=/", "https://elsewhere.com/", ""},  // not the setter's domain
      {"a=1; Secure; Path=/", "http://www.example.com/", ""},
      {"a=1; Path=/veltra", "https://www.example.com/veltrax", ""},
      {"a=1; Max-Age=0; Path=/", "https://www.example.com/", ""},
      {"a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Path=/", "https://www.example.com/", ""},
      {"=1; Path=/", "https://www.example.com/", ""},
  };
  // Each case uses its own store, so a cookie kept from one header can never answer another case's
  // request.
  for (const Case& c : cases) {
    CookieStore store;
    store.setCookiesFromHeaders({c.header}, from);
    // In the "/veltrax" case a Path of /veltra must not match: a path matches only at a segment
    // boundary, not as a bare string prefix.
    EXPECT_EQ(store.cookieHeaderForURL(URL(c.request)), c.expected) << c.header << " for " << c.request;
  }
}

// Cookies set from the same address with the same name and path count as the same cookie; a later
// header replaces the earlier one rather than adding a second.
TEST_F(CookieStoreTest, ReplacesByNameDomainAndPathAndDeletesWithAnExpiredDate) {
  const URL from("https://h/veltra/a");
  m_store.setCookiesFromHeaders({"s=1; Path=/veltra/", "t=2; Path=/veltra/"}, from);
  m_store.setCookiesFromHeaders({"s=3; Path=/veltra/"}, from);
  // The expected "t=2; s=3" shows the replacing s is listed after t, not in the first s's old
  // place.
  EXPECT_EQ(m_store.cookieHeaderForURL(URL("https://h/veltra/b")), "t=2; s=3");
  // A negative Max-Age removes the stored t; its empty value does not matter.
  m_store.setCookiesFromHeaders({"t=; Max-Age=-1; Path=/veltra/"}, from);
  EXPECT_EQ(m_store.cookieHeaderForURL(URL("https://h/veltra/b")), "s=3");
}

TEST_F(CookieStoreTest, CookiesExpireAtTheirSecondOnTheWallClock) {
  double wall = 1445412480;  // Wed, 21 Oct 2015 07:28:00 GMT
  platform::RunLoop::main().setWallClock([&wall] { return wall; });
  m_store.setCookiesFromHeaders({"age=1; Max-Age=3600; Path=/", "date=2; Expires=Wed, 21 Oct 2015 08:28:00 GMT; Path=/"},
                                URL("https://h/"));
  // One 1/1024 s before the hour, both cookies are still sent. Max-Age=3600 and the Expires date
  // both land one hour after `wall`. A power of two keeps these sums exact as doubles.
  wall += 3600 - 1.0 / 1024;
  EXPECT_EQ(m_store.cookieHeaderForURL(URL("https://h/")), "age=1; date=2");
  // At exactly wall + 3600 both have expired, so a cookie already counts as expired at its expiry
  // second.
  wall += 1.0 / 1024;
  EXPECT_EQ(m_store.cookieHeaderForURL(URL("https://h/")), "");
}

TEST_F(CookieStoreTest, LongerPathsComeFirst) {
  const URL from("https://h/veltra/deep/page");
  // root is set first, yet deep (Path /veltra/deep) is sent before it: ordering goes by path
  // length before order of setting.
  m_store.setCookiesFromHeaders({"root=1; Path=/", "deep=2; Path=/veltra/deep"}, from);
  EXPECT_EQ(m_store.cookieHeaderForURL(URL("https://h/veltra/deep/x")), "deep=2; root=1");
}

TEST_F(CookieStoreTest, ExpiringCookiesOutliveTheStoreInAPrivateFile) {
  zutest::TempFolder folder;
  const std::string file = folder / "cookies";
  {
    CookieStore store;
    store.setStorageFile(file);
    // The inner scope ends the store before the file is checked. Only keep has a lifetime; session
    // has neither Max-Age nor Expires and must not come back from the file.
    store.setCookiesFromHeaders({"keep=1; Path=/; Max-Age=3600", "session=2; Path=/"}, URL("https://h/"));
  }
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CookieStore later;
  later.setStorageFile(file);
  EXPECT_EQ(later.cookieHeaderForURL(URL("https://h/")), "keep=1");

  // None of these entries gives a cookie: a non-string name, a bare string and an entry with only
  // a name.
  zutest::writeFile(file, "[{\"name\": 5}, \"junk\", {\"name\":\"x\"}]");
  CookieStore damaged;
  damaged.setStorageFile(file);
  EXPECT_TRUE(damaged.allCookies().empty());
  zutest::writeFile(file, "not json at all");
  // The same store is pointed at the file again and still holds nothing from text that is not
  // JSON.
  damaged.setStorageFile(file);
  EXPECT_TRUE(damaged.allCookies().empty());
}

TEST_F(CookieStoreTest, TheFullestFileTheStoreWritesIsReadBackAndALargerOneIsNot) {
  zutest::TempFolder folder;
  const std::string file = folder / "cookies";
  // 300 cookies from fields of 4096 bytes, each byte of the values written as "\u0001".
  std::vector<std::string> fields;
  for (int i = 0; i < 300; ++i) {
    const std::string head = "c" + std::to_string(1000 + i) + "=", tail = "; Path=/; Max-Age=3600";
    fields.push_back(head + std::string(4096 - head.size() - tail.size(), '\x01') + tail);
  }
  {
    CookieStore store;
    store.setStorageFile(file);
    store.setCookiesFromHeaders(fields, URL("https://h/"));
  }
  const std::string written = zutest::readFile(file);
  ASSERT_GT(written.size(), 7u * 1000 * 1000);
  CookieStore later;
  later.setStorageFile(file);
  EXPECT_EQ(later.allCookies().size(), 300u);

  // The same cookies with blanks after them, past 8 MiB: no file of the store's.
  zutest::writeFile(file, written + std::string(8 * 1024 * 1024 + 1 - written.size(), ' '));
  CookieStore refused;
  refused.setStorageFile(file);
  EXPECT_TRUE(refused.allCookies().empty());
}

// A file the store cannot write is said in the log, by its name and the error, and not
// by the cookies in it: their values sign the player in. The store keeps them in memory.
TEST_F(CookieStoreTest, AFailedSaveIsLoggedWithoutTheCookies) {
  zutest::TempFolder folder;
  zutest::writeFile(folder / "plain", "");
  // Because "plain" is a regular file, saving under it fails with ENOTDIR.
  const std::string file = folder / "plain/cookies";  // a regular file is no folder
  std::vector<std::string> lines;
  platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  CookieStore store;
  store.setStorageFile(file);
  store.setCookiesFromHeaders({"sid=s3cr3t-v4lue; Path=/; Max-Age=3600"}, URL("https://h/"));
  ASSERT_FALSE(lines.empty());
  // Every logged line must equal this exact text, so no line may carry the cookie's value.
  for (const std::string& line : lines)
    EXPECT_EQ(line, "Cookies: cannot save the cookies in " + file + ": " + std::strerror(ENOTDIR));
  // The failed save leaves the cookie in memory, and it is still sent.
  EXPECT_EQ(store.cookieHeaderForURL(URL("https://h/")), "sid=s3cr3t-v4lue");
}

}  // namespace
