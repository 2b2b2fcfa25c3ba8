// The session: digests and signatures, headers, the session clock and analytics, the
// numbered settings, forms, application forwards, and the facade's settings gate.

#include "../VeltraTestFixture.h"

#include <system/ServerData/VTDeviceToken.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VeltraSession.h>
#include <system/VTArchive.h>
#include <system/VTLog.h>

#include <io/Settings.h>

#include <support/ScopedEnv.h>

#include <gtest/gtest.h>


namespace {

using json = nlohmann::json;
using zutest::VeltraTest;

// Adds direct access to the persisted store, so tests can seed values and read what the session
// wrote.
class SessionTest : public VeltraTest {
 protected:
  // Returned by reference: writes here change the shared store, which writeToFile and restart then
  // carry into the next run.
  json& store() { return VTDataStore::sharedInstance()->dictionary(); }
};

TEST_F(SessionTest, DigestOfTheIdentityAgainstAKnownValue) {
  // The hash helper prints upper-case hex; requestDigest prints the same bytes in lower case.
  EXPECT_EQ(VTPrivateSession::hexHashForString("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
  // Device, application id, secret, product name and key text are joined, lower-cased
  // and hashed: here they spell "Message Digest".
  platform::DeviceInfo device = platform::device();
  device.uniqueIdentifier = "Message";
  platform::setDeviceForTesting(&device);
  VTServiceConfig c = config();
  c.productName = "ge";
  c.keyText = "st";
  VTServiceConfig::install(c);
  VTPrivateSession* session = VTPrivateSession::sharedInstance();
  // With the id " " and secret "Di", the joined text is "Message" + " " + "Di" + "ge" + "st",
  // which lower-cased is the very input hashed above.
  session->sessionActivatedWithAppIDDelegateVersionThemeSecretKey(" ", nullptr, 1.0, "t", "Di");
  EXPECT_EQ(session->requestDigest(), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST_F(SessionTest, SignaturesCoverTheValueTextAndTheIdentity) {
  VTPrivateSession* session = startSession();
  // The value text is the number written with six decimals, which is how the leaderboard post
  // formats 1234.
  EXPECT_EQ(session->signatureForValueText("1234.000000"), SIG_1234);

  signIn();
  session->uiHasBeenActivated();
  VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(1234, "board", false);
  VeltraSession::postAchievementWasObtainedWithDescriptionAlwaysPopup("ach", true, "", false);
  // Waits until the post manager's queue is empty, so both posts have been sent before the
  // recorded requests are read.
  ASSERT_TRUE(runUntil([&] { return session->_postManager()->_serverDataArray().empty(); }));
  const auto scores = m_fake.requestsTo("/veltra/leaderboard_score_obtained");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].param("leaderboardID"), "board");
  EXPECT_EQ(scores[0].param("value"), "1234.000000");
  EXPECT_EQ(scores[0].param("sig"), SIG_1234);
  const auto achievements = m_fake.requestsTo("/veltra/achievement_obtained");
  ASSERT_EQ(achievements.size(), 1u);
  // An achievement is posted with the value "1" and signed over that text.
  EXPECT_EQ(achievements[0].param("value"), "1");
  EXPECT_EQ(achievements[0].param("sig"), SIG_1);
}

TEST_F(SessionTest, DigestStaysForTheIdentityAndFollowsItsChange) {
  VTPrivateSession* session = startSession();
  platform::URLRequest a, b;
  a.url = b.url = url("profile.vuid");
  session->addHeadersToURLRequest(&a);
  session->addHeadersToURLRequest(&b);
  // Two requests for the same identity carry the same digest.
  EXPECT_EQ(a.valueForHTTPHeaderField("x-veltra-secret"), b.valueForHTTPHeaderField("x-veltra-secret"));
  EXPECT_EQ(a.valueForHTTPHeaderField("x-veltra-secret"), DIGEST);
  // The version is written with four decimals: 1.0 becomes "1.0000".
  EXPECT_EQ(a.valueForHTTPHeaderField("x-veltra-appversion"), "1.0000");
  session->sessionActivatedWithAppIDDelegateVersionThemeSecretKey("99", nullptr, 2.5, "t", APP_SECRET);
  platform::URLRequest c;
  c.url = url("profile.vuid");
  session->addHeadersToURLRequest(&c);
  // Activating with id 99 and version 2.5 changes the digest and gives "2.5000".
  EXPECT_EQ(c.valueForHTTPHeaderField("x-veltra-secret"), DIGEST_APP_99);
  EXPECT_EQ(c.valueForHTTPHeaderField("x-veltra-appversion"), "2.5000");
  platform::URLRequest elsewhere;
  elsewhere.url = platform::URL("https://images.example/a.png");
  session->addHeadersToURLRequest(&elsewhere);
  // A request to a host outside the service gets no headers at all, so the digest does not leave
  // the service.
  EXPECT_TRUE(elsewhere.headers.empty());
  session->addHeadersToURLRequest(nullptr);
  EXPECT_TRUE(logged("[VTPrivateSession] no request supplied to addHeadersToURLRequest"));
}

// Analytics are posted once per run, after the first full minute of the session clock.
TEST_F(SessionTest, FirstRunAnalyticsAfterOneMinute) {
  startSession();
  EXPECT_EQ(store()[VTDataStoreKeyFirstRun], "YES");
  EXPECT_EQ(store()[VTDataStoreKeyCurrentSessionMinutes], 0);
  // 59 seconds is not yet a minute, so nothing is sent.
  advance(59);
  EXPECT_TRUE(m_fake.requestsTo("/veltra/analytics").empty());
  advance(1);
  ASSERT_TRUE(runUntil([&] { return m_fake.requestsTo("/veltra/analytics").size() == 1; }));
  const json data = json::parse(m_fake.requestsTo("/veltra/analytics")[0].body)["data"];
  EXPECT_EQ(data["lastsessionlength"], 0);
  EXPECT_EQ(data["minssincelast"], -1);
  // The posting minute is also written to the store.
  EXPECT_EQ(store()[VTDataStoreKeyCurrentSessionMinutes], 1);
  advance(60);
  runUntilIdle();
  // A second minute advances the counter but sends no second post.
  EXPECT_EQ(m_fake.requestsTo("/veltra/analytics").size(), 1u);  // once per run
  EXPECT_EQ(store()[VTDataStoreKeyCurrentSessionMinutes], 2);
}

// The previous run's minutes and the time since it ended are read from the store at start-up and
// reported in the first analytics post.
TEST_F(SessionTest, AnalyticsCarryThePreviousRun) {
  store()[VTDataStoreKeyCurrentSessionMinutes] = 12;
  const double wall = 1700000000.0;
  // A fixed wall clock makes the gap exact: 31 × 60 - 1/1024 is 1859.999 seconds, 30.99 minutes.
  platform::RunLoop::main().setWallClock([wall] { return wall; });
  store()[VTDataStoreKeyLastSessionInterval] = wall - (31 * 60 - 1.0 / 1024);  // cut towards zero: 30
  // Written to the file before restart, because the next run loads the store from disk.
  VTDataStore::sharedInstance()->writeToFile();
  restart();
  startSession();
  advance(60);
  ASSERT_TRUE(runUntil([&] { return m_fake.requestsTo("/veltra/analytics").size() == 1; }));
  const json data = json::parse(m_fake.requestsTo("/veltra/analytics")[0].body)["data"];
  // The seeded 12 minutes come back as the last session length.
  EXPECT_EQ(data["lastsessionlength"], 12);
  EXPECT_EQ(data["minssincelast"], 30);
}

// Setting 2 keeps counting minutes in memory but writes none to the store and posts no analytics
// until it is turned off.
TEST_F(SessionTest, SettingTwoStopsTheClockWithoutLosingMinutes) {
  VTPrivateSession* session = startSession();
  VeltraSession::activateVeltraSettingValue(2, "YES");
  advance(60);
  advance(60);
  // Two minutes have been counted in the session.
  EXPECT_EQ(session->_currentSessionMinutes(), 2);
  EXPECT_EQ(store()[VTDataStoreKeyCurrentSessionMinutes], 0);
  EXPECT_FALSE(session->_analyticsHaveBeenPosted());
  VeltraSession::activateVeltraSettingValue(2, "NO");
  advance(60);
  // The next minute writes 3 in one step, including the two held back, and the analytics go out.
  EXPECT_EQ(store()[VTDataStoreKeyCurrentSessionMinutes], 3);
  EXPECT_TRUE(session->_analyticsHaveBeenPosted());
  runUntilIdle();
}

TEST_F(SessionTest, FormEncoding) {
  VTPrivateSession* session = startSession();
  // Strings are percent-encoded (space %20, & %26, = %3D, + %2B) and numbers written with six
  // decimals; the array and the boolean are left out, and the pairs follow the object's sorted key
  // order.
  const json form = {{"name", "a b&c=d+e"}, {"score", 1.5}, {"skip", json::array()}, {"flag", true}};
  EXPECT_EQ(session->urlEncodedDictionary(&form), "name=a%20b%26c%3Dd%2Be&score=1.500000");
  EXPECT_EQ(session->urlEncodedDictionary(nullptr), "");
  EXPECT_TRUE(logged("[VTPrivateSession] no dictionary in urlEncodedDictionary"));

  struct Case {
    const char* url;
    json expected;
  } cases[] = {
      {"veltra://startchallenge?challengeID=7&gameConfigID=3", {{"challengeID", "7"}, {"gameConfigID", "3"}}},
      {"x?a=1&b=2=3&c&d=", {{"a", "1"}, {"d", ""}}},
      {"x?", json()},
      {"no-query", json()},
  };
  // Only pairs with exactly one "=" are kept: "b=2=3" and the bare "c" are dropped, "d=" gives an
  // empty value, and an empty or absent query gives null.
  for (const Case& c : cases) EXPECT_EQ(session->paramDictionaryFromUrlString(c.url), c.expected) << c.url;

  json model = {{"user", "x"}};
  session->addCommonFieldsToFormModel(&model);
  // Existing fields are kept; location is reported as "unavailable", and the remember-me field is
  // added as "true".
  EXPECT_EQ(model, json({{"user", "x"}, {"veltra-latitude", "unavailable"}, {"veltra-longitude", "unavailable"},
                         {"_spring_security_remember_me", "true"}}));
}

TEST_F(SessionTest, PushForwardsPostTheToken) {
  const json options = {{"UIApplicationLaunchOptionsRemoteNotificationKey", {{"href", "challenge_start?challengeID=5"}}}};
  // A push carrying an href counts as a launch from a pending challenge.
  EXPECT_TRUE(VeltraSession::applicationDidFinishLaunchingWithOptions(options));
  EXPECT_TRUE(VeltraSession::appWasStartedFromPendingChallenge());
  VeltraSession::applicationDidFinishLaunchingWithOptions({{"UIApplicationLaunchOptionsURLKey", "veltra://challenge/9"}});
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_pendingIncomingUrlString(), "veltra://challenge/9");
  // A push without an href is logged and otherwise ignored.
  VeltraSession::applicationDidFinishLaunchingWithOptions({{"UIApplicationLaunchOptionsRemoteNotificationKey", {{"aps", 1}}}});
  EXPECT_TRUE(logged("[VTPrivateSession] didn't get an incoming href for the push"));

  startSession();
  // The token bytes AB 01 are sent as "ab01".
  VeltraSession::applicationDidRegisterForRemoteNotificationsWithDeviceToken(std::string("\xAB\x01", 2));
  VeltraSession::applicationDidFailToRegisterForRemoteNotificationsWithError("no service");
  // Waits for exactly two requests: the token post and the notice that notifications are off.
  ASSERT_TRUE(runUntil([&] { return m_fake.requestCount() == 2; }));
  runUntilIdle();
  EXPECT_EQ(m_fake.requestsTo("/veltra/apns_device_token.apns").at(0).body, "ab01");
  const json off = json::parse(m_fake.requestsTo("/veltra/apns_off.apns").at(0).body);
  EXPECT_EQ(off["meta"]["type"], "token");
  // The "off" post is a bare token envelope with no data block.
  EXPECT_FALSE(off.contains("data"));
}

// Each case starts from the good settings and either leaves one out or replaces it, and the reason
// must name that setting.
TEST_F(SessionTest, SettingsDecideWhetherTheClientRuns) {
  const std::map<std::string, std::string> good = {{"service_host", "service.example:8443"},
                                                   {"product_name", "Secret Product"},
                                                   {"key_text", "s3cr3t"},
                                                   {"facebook_key", FACEBOOK_KEY}};
  struct Case {
    const char* name;
    const char* value;  // null: the setting is left out
    const char* problem;
  } cases[] = {
      {"service_host", nullptr, "the setting service_host is not set"},
      {"product_name", nullptr, "the setting product_name is not set"},
      {"key_text", "", "the setting key_text is not set"},
      {"service_host", "evil.example/x?", "the setting service_host is not a host name with an optional port"},
      {"service_host", "h:99999", "the setting service_host is not a host name with an optional port"},
      {"key_text", "sevenXX", "the setting key_text must be 6 characters"},
      {"facebook_key", "0123", "the setting facebook_key must be 32 hexadecimal digits"},
      {"ca_bundle", "/no/such/file.pem", "the setting ca_bundle names a file that cannot be read"},
  };
  io::Settings settings;
  VTServiceConfig c;
  std::string problem;
  for (const Case& k : cases) {
    settings.clear();
    for (const auto& g : good)
      if (k.value || g.first != k.name) settings.setOverride(g.first.c_str(), g.second.c_str());
    if (k.value) settings.setOverride(k.name, k.value);
    // The same config and problem variables are reused; each call must overwrite the problem text.
    EXPECT_FALSE(VTServiceConfig::fromSettings(settings, c, problem)) << k.name;
    EXPECT_EQ(problem, k.problem);
  }
  settings.clear();
  for (const auto& g : good) settings.setOverride(g.first.c_str(), g.second.c_str());
  ASSERT_TRUE(VTServiceConfig::fromSettings(settings, c, problem));
  // Host and port are turned into the https base with the service path.
  EXPECT_EQ(c.serviceBase(), "https://service.example:8443/veltra/");
  EXPECT_EQ(c.keyText, "s3cr3t");
}

TEST_F(SessionTest, ContactsComeFromAWholeFileWithinTheLimit) {
  // 256 × 1024 is 262144 bytes, the figure in the refusal message.
  const size_t limit = 256 * 1024;
  const std::string first = "ann@example.org\n";
  const std::string full = first + std::string(limit - first.size(), ' ');  // blank lines are no address
  zutest::writeFile(m_folder / "full.txt", full);
  zutest::writeFile(m_folder / "over.txt", full + "bob@example.org");  // read in part, "b" would be one
  io::Settings& settings = io::Settings::instance();
  settings.setOverride("send_contacts", "true");
  VTPrivateSession* session = VTPrivateSession::sharedInstance();
  const struct {
    std::string file;
    std::vector<std::string> addresses;
    const char* logged;
  } cases[] = {
      {"full.txt", {"ann@example.org"}, nullptr},
      {"over.txt", {}, "the contacts file of the setting contacts_file is larger than 262144 bytes: no contacts"},
      {"missing.txt", {}, "the contacts file of the setting contacts_file cannot be read"},
      {"", {}, "the contacts file of the setting contacts_file cannot be read"},  // the folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // An empty file name leaves the folder itself, which cannot be read as a file.
    settings.setOverride("contacts_file", (m_folder / c.file).c_str());
    const size_t lines = log().size();
    EXPECT_EQ(session->getArrayOfAddressBookEmailAddresses(), c.addresses);
    const std::vector<std::string> now = log();
    // A refused file adds exactly one log line; the good file adds none.
    ASSERT_EQ(now.size(), lines + (c.logged ? 1 : 0));
    if (c.logged) {
      EXPECT_NE(now.back().find(c.logged), std::string::npos) << now.back();
    }
  }
  // The settings instance is shared by the process, so the overrides are cleared for later tests.
  settings.setOverride("contacts_file", "");
  settings.setOverride("send_contacts", "");
}

TEST_F(SessionTest, MissingSettingsDisableTheClientWithOneLine) {
  // Removes the installed config so the facade has to read the settings itself.
  VTServiceConfig::uninstall();
  io::Settings::instance().clear();  // the process's settings name no service here
  zutest::ScopedEnv host("ZU_SERVICE_HOST", nullptr);
  const size_t before = log().size();
  VeltraSession::initWithAppIDDelegateVersionThemeSecretKey(APP_ID, nullptr, 1.0, "t", APP_SECRET);
  VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(5, "b", false);
  VeltraSession::activateVeltraSettingValue(2, "YES");
  const auto lines = log();
  // Only the first call reports the disabled client; the later calls add no lines.
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(), "Veltra: [VeltraSession] the social client is disabled: the setting service_host is not set");
  // A disabled client writes no documents and sends no requests.
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(m_fake.requestCount(), 0u);
}

TEST_F(SessionTest, AnIdentityOfTheWrongFormDisablesTheClient) {
  VeltraSession::initWithAppIDDelegateVersionThemeSecretKey("12a", nullptr, 1.0, "t", APP_SECRET);
  EXPECT_TRUE(logged("the application identifier is not decimal digits"));
  VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(5, "b", false);
  // With an id that is not all digits the client stays off, so the store gains no key entry.
  EXPECT_FALSE(VTDataStore::sharedInstance()->dictionary().contains(KVTDataStoreKey));
  VeltraSession::resetForTesting();
  VeltraSession::initWithAppIDDelegateVersionThemeSecretKey(APP_ID, nullptr, 1.0, "t", "Not-A-Secret");
  EXPECT_TRUE(logged("the application secret is not 30 lower-case letters and digits"));
  // The rejection describes the rule but never repeats the rejected value.
  EXPECT_FALSE(logged("Not-A-Secret"));
}

// The log masks each known secret wherever it appears, including lines written through VTLog
// directly.
TEST_F(SessionTest, SecretsNeverReachTheLog) {
  VTPrivateSession* session = startSession();
  signIn();
  session->uiHasBeenActivated();
  VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(1, "b", false);
  // A null request is logged, adding one more line to the set checked below.
  session->addHeadersToURLRequest(nullptr);
  runUntilIdle();
  // A careless line is masked all the same.
  VTLog("digest %s secret %s product %s", session->requestDigest().c_str(), APP_SECRET, PRODUCT);
  const std::string digest = session->requestDigest();
  // No line may hold the secret, key text, product name, the setting key, the digest or the fixed
  // session string.
  for (const std::string& line : log()) {
    EXPECT_EQ(line.find(APP_SECRET), std::string::npos) << line;
    EXPECT_EQ(line.find(KEY_TEXT), std::string::npos) << line;
    EXPECT_EQ(line.find(PRODUCT), std::string::npos) << line;
    EXPECT_EQ(line.find(FACEBOOK_KEY), std::string::npos) << line;
    EXPECT_EQ(line.find(digest), std::string::npos) << line;
    EXPECT_EQ(line.find("s3ss10n"), std::string::npos) << line;
  }
  // Each masked argument is replaced by the text [hidden].
  EXPECT_EQ(log().back(), "Veltra: digest [hidden] secret [hidden] product [hidden]");
}

}  // namespace
