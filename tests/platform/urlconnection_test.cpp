// URL connections against the local fake service: answers, verification, redirects and
// what they carry, time limits, faults, cancelling, cookies.

#include <platform/cookies.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>

#include <fakeservice/Certificates.h>
#include <fakeservice/FakeVeltraService.h>
#include <support/TempFolder.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::URL;
using platform::URLConnection;
using platform::URLError;
using platform::URLRequest;
using platform::URLResponse;
using fakeservice::Fault;
using fakeservice::FakeVeltraService;

// Records what a connection tells its delegate as one letter per event, so a whole exchange
// compares as a string such as "rdf".
struct Recorder : platform::URLConnectionDelegate {
  std::string events;  // "r" response, "d" data, "f" finish, "x" failure
  URLResponse response;
  std::string body;
  URLError error;
  bool cancelOnResponse = false;

  void connectionDidReceiveResponse(URLConnection& c, const URLResponse& r) override {
    events += "r";
    response = r;
    if (cancelOnResponse) c.cancel();
  }
  void connectionDidReceiveData(URLConnection&, const char* data, size_t size) override {
    // Consecutive data calls add a single "d", so the event string does not depend on how the body
    // is split into chunks.
    if (events.empty() || events.back() != 'd') events += "d";
    body.append(data, size);
  }
  void connectionDidFinishLoading(URLConnection&) override { events += "f"; }
  void connectionDidFailWithError(URLConnection&, const URLError& e) override {
    events += "x";
    error = e;
  }
  // A connection ends with a finish or a failure; a cancelled one may end with neither, which is
  // why run also watches activeCount.
  bool ended() const { return !events.empty() && (events.back() == 'f' || events.back() == 'x'); }
};

class URLConnectionTest : public ::testing::Test {
 protected:
  // Each test trusts only the fake service's certificate authority; cookies live in a shared
  // store, so they are cleared before and after each test.
  void SetUp() override {
    platform::URLConnectionConfig config;
    config.caBundle = m_fake.caFile();
    platform::setURLConnectionConfig(config);
    platform::CookieStore::shared().deleteAllCookies();
  }
  void TearDown() override {
    platform::setURLConnectionConfig(platform::URLConnectionConfig());
    platform::CookieStore::shared().deleteAllCookies();
  }

  // Runs the request to its end (or cancellation) and answers what the delegate saw.
  Recorder& run(const URLRequest& request, Recorder& recorder) {
    auto c = URLConnection::start(request, &recorder);
    EXPECT_TRUE(c != nullptr);
    // Turns the main loop until the delegate hears an end or no connection is active; the second
    // condition covers cancellation, where no end event comes, and the safety net bounds a
    // connection that hangs.
    platform::RunLoop::main().runUntil([&] { return recorder.ended() || URLConnection::activeCount() == 0; },
                                       zutest::SAFETY_NET_SECONDS);
    return recorder;
  }
  URLRequest get(const std::string& url) {
    URLRequest r;
    r.url = URL(url);
    return r;
  }

  // Declared before m_fake so the folder exists when the fake service is built inside it.
  zutest::TempFolder m_folder;
  FakeVeltraService m_fake{m_folder.path()};
};

TEST_F(URLConnectionTest, GetTellsResponseThenBodyThenFinish) {
  m_fake.setPage("p.vuid", {{"title", "P"}});
  Recorder r;
  run(get(m_fake.baseURL() + "p.vuid"), r);
  EXPECT_EQ(r.events, "rdf");
  EXPECT_EQ(r.response.statusCode, 200);
  EXPECT_EQ(r.response.url.absoluteString(), m_fake.baseURL() + "p.vuid");
  EXPECT_EQ(r.body, FakeVeltraService::pageEnvelope({{"title", "P"}}));
  EXPECT_EQ(URLConnection::activeCount(), 0u);
}

TEST_F(URLConnectionTest, PostSendsBodyAndFields) {
  URLRequest request = get(m_fake.baseURL() + "analytics");
  request.method = "POST";
  request.body = "{\"meta\":{}}";
  request.setValueForHTTPHeaderField("123", "x-veltra-appid");
  Recorder r;
  run(request, r);
  // No "d": the analytics answer carries no body.
  EXPECT_EQ(r.events, "rf");
  ASSERT_EQ(m_fake.requests().size(), 1u);
  const auto seen = m_fake.requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "{\"meta\":{}}");
  EXPECT_EQ(seen.header("x-veltra-appid"), "123");
  EXPECT_FALSE(seen.hasHeader("expect"));
}

TEST_F(URLConnectionTest, UntrustedCertificateFailsBeforeAnythingIsSent) {
  const std::string stranger = m_folder / "stranger.pem";
  std::ofstream(stranger) << fakeservice::Certificates::shared().strangerCaPem();
  platform::URLConnectionConfig config;
  config.caBundle = stranger;
  platform::setURLConnectionConfig(config);
  Recorder r;
  run(get(m_fake.baseURL() + "status/200"), r);
  // The handshake fails against the stranger authority, so the delegate hears only a failure and
  // the fake counts no request.
  EXPECT_EQ(r.events, "x");
  EXPECT_EQ(m_fake.requestCount(), 0u);
}

TEST_F(URLConnectionTest, StartRefusesWhatMustNotBeSent) {
  Recorder r;
  // Plain http, a missing delegate and a field value with a line break are each refused at start
  // with nullptr, before any delegate call.
  EXPECT_EQ(URLConnection::start(get("http://127.0.0.1/x"), &r), nullptr);
  EXPECT_EQ(URLConnection::start(get(m_fake.baseURL()), nullptr), nullptr);
  URLRequest injected = get(m_fake.baseURL());
  injected.setValueForHTTPHeaderField("1\r\nx-evil: 2", "x-veltra-appid");
  EXPECT_EQ(URLConnection::start(injected, &r), nullptr);
  EXPECT_EQ(r.events, "");
}

TEST_F(URLConnectionTest, RedirectsKeepFieldsOnlyWithinTheOrigin) {
  // A cookie for the fake's host, so the first hop carries it along with the x-veltra-secret
  // field.
  platform::CookieStore::shared().setCookiesFromHeaders({"sid=secret; Path=/"}, URL(m_fake.baseURL()));
  struct Case {
    std::string target;
    bool fieldsExpected;
  } cases[] = {
      {m_fake.baseURL() + "status/200", true},
      {m_fake.otherHostURL("/veltra/status/200"), false},
  };
  for (const Case& c : cases) {
    m_fake.clearRequests();
    URLRequest request = get(m_fake.baseURL() + "redirect?to=" + URL::percentEncode(c.target));
    request.setValueForHTTPHeaderField("digest", "x-veltra-secret");
    Recorder r;
    run(request, r);
    EXPECT_EQ(r.events, "rdf") << c.target;
    EXPECT_EQ(r.response.url.absoluteString(), c.target);
    const auto seen = m_fake.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].carriesServiceHeaders());
    // The second request keeps the service's fields only when the redirect stays on the same
    // origin; sent to the other host, it goes without them.
    EXPECT_EQ(seen[1].carriesServiceHeaders(), c.fieldsExpected) << c.target;
  }
}

TEST_F(URLConnectionTest, RedirectToPlainHttpIsRefused) {
  Recorder r;
  run(get(m_fake.baseURL() + "redirect?to=" + URL::percentEncode("http://127.0.0.1:" + std::to_string(m_fake.port()) + "/x")), r);
  EXPECT_EQ(r.events, "x");
  EXPECT_EQ(r.error.code, URLError::REFUSED_REDIRECT);
  // Only the redirecting request reached the fake: the http target is refused before it is asked.
  EXPECT_EQ(m_fake.requestCount(), 1u);
}

TEST_F(URLConnectionTest, PostRedirectMethods) {
  for (int code : {302, 307}) {
    m_fake.clearRequests();
    URLRequest request = get(m_fake.baseURL() + "redirect?code=" + std::to_string(code) + "&to=" +
                             URL::percentEncode(m_fake.baseURL() + "analytics"));
    request.method = "POST";
    request.body = "b";
    Recorder r;
    run(request, r);
    const auto seen = m_fake.requests();
    ASSERT_EQ(seen.size(), 2u);
    // A 302 turns the POST into a GET without a body, while a 307 repeats both method and body.
    EXPECT_EQ(seen[1].method, code == 307 ? "POST" : "GET");
    EXPECT_EQ(seen[1].body, code == 307 ? "b" : "");
  }
}

TEST_F(URLConnectionTest, TimeLimitEndsAnUnansweredRequest) {
  // The fake holds its next answer for 0.3 s, three times the request's 0.1 s limit.
  m_fake.setDelaySeconds(0.3);
  m_fake.failNext(Fault::Delay);
  URLRequest request = get(m_fake.baseURL() + "status/200");
  request.timeout = 0.1;
  Recorder r;
  run(request, r);
  EXPECT_EQ(r.events, "x");
  EXPECT_EQ(r.error.code, 28);  // libcurl's time-out
}

TEST_F(URLConnectionTest, CutBodiesFailAfterTheirResponse) {
  for (Fault fault : {Fault::Truncate, Fault::Reset}) {
    m_fake.failNext(fault);
    Recorder r;
    run(get(m_fake.baseURL() + "status/200"), r);
    // Truncate and Reset both cut the answer after its response was told, so events start with 'r'
    // and end in failure.
    EXPECT_EQ(r.events.back(), 'x') << r.events;
    EXPECT_EQ(r.events[0], 'r');
  }
}

TEST_F(URLConnectionTest, OversizedAnswerFails) {
  platform::URLConnectionConfig config;
  config.caBundle = m_fake.caFile();
  // Ten bytes is less than the status page's body, so its body goes over the limit.
  config.maxBodyBytes = 10;
  platform::setURLConnectionConfig(config);
  Recorder r;
  run(get(m_fake.baseURL() + "status/200"), r);
  EXPECT_EQ(r.events.back(), 'x');
  EXPECT_EQ(r.error.code, URLError::BODY_TOO_LARGE);
}

TEST_F(URLConnectionTest, CancelInsideACallEndsEverything) {
  Recorder r;
  r.cancelOnResponse = true;
  run(get(m_fake.baseURL() + "status/200"), r);
  // Cancelling inside the response call stops every later event and leaves no connection active.
  EXPECT_EQ(r.events, "r");
  EXPECT_EQ(URLConnection::activeCount(), 0u);
}

TEST_F(URLConnectionTest, RefusedWhileDownAndServedWhenBack) {
  m_fake.setDown(true);
  Recorder down;
  run(get(m_fake.baseURL() + "status/200"), down);
  EXPECT_EQ(down.events, "x");
  // The same request that failed while the fake was down succeeds once it is back up.
  m_fake.setDown(false);
  Recorder up;
  run(get(m_fake.baseURL() + "status/200"), up);
  EXPECT_EQ(up.events, "rdf");
}

TEST_F(URLConnectionTest, CookiesSetByTheServiceGoOnlyToItsHost) {
  Recorder signin;
  run(get(m_fake.baseURL() + "signin.vuid"), signin);
  EXPECT_EQ(signin.events, "rdf");
  Recorder same, other;
  run(get(m_fake.baseURL() + "status/200"), same);
  run(get(m_fake.otherHostURL("/veltra/status/200")), other);
  const auto seen = m_fake.requests();
  ASSERT_EQ(seen.size(), 3u);
  // Signin set the session cookie for the fake's host, and only the request to that host sends it.
  EXPECT_EQ(seen[1].header("cookie"), std::string(FakeVeltraService::SESSION_COOKIE) + "=s3ss10n");
  EXPECT_FALSE(seen[2].hasHeader("cookie"));
}

}  // namespace
