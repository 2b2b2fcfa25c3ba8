// The transport against the local fake service: statuses, bodies, redirects, and which
// requests carry the service's fields.

#include "../VeltraTestFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/HTTP/VTServerDataHTTPDelegate.h>
#include <system/ServerData/VTAnalyticData.h>
#include <system/ServerData/VTImageData.h>
#include <system/ServerData/VTNullPost.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/VTLog.h>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using fakeservice::Fault;
using zutest::VeltraTest;

// Records every status a record reports, with the record's URL at the moment of the call, so a
// test can see the URL before a redirect replaces it.
struct StatusRecorder : VTServerDataHTTPDelegate {
  std::vector<int> statuses;
  std::vector<std::string> urls;  // the record's URL during each call
  void serverDataFinishedNetworkOpWithStatus(VTAbstractServerData* record, int status) override {
    statuses.push_back(status);
    urls.push_back(record->_url().absoluteString());
  }
};

class TransportTest : public VeltraTest {
 protected:
  void SetUp() override {
    VeltraTest::SetUp();
    startSession();
  }
  // Runs one operation to its status.
  int run(VTAbstractServerData* record, bool post = false) {
    StatusRecorder recorder;
    if (post)
      record->initiatePostWithDelegate(&recorder);
    else
      record->initiateGetWithDelegate(&recorder);
    runUntil([&] { return !recorder.statuses.empty(); });
    EXPECT_EQ(recorder.statuses.size(), 1u);
    return recorder.statuses.empty() ? -1 : recorder.statuses[0];
  }
  std::string redirectTo(const std::string& target) {
    return m_fake.baseURL() + "redirect?to=" + platform::URL::percentEncode(target);
  }
};

// The service's HTTP status maps to the status the delegate receives: 200, 201 and 202 give 0;
// 204, 400, 404 and 500 give 3; and 410 gives 5.
TEST_F(TransportTest, StatusesOfFinishedDownloads) {
  struct Case {
    int http;
    int status;
  } cases[] = {{200, 0}, {201, 0}, {202, 0}, {204, 3}, {404, 3}, {410, 5}, {500, 3}, {400, 3}};
  for (const Case& c : cases) {
    lang::Ptr<VTUIDescription> page = new VTUIDescription(url("status/" + std::to_string(c.http)), 100, 0);
    EXPECT_EQ(run(page), c.status) << c.http;
    // Each finished download counts one attempt, is no longer in progress and keeps no response.
    EXPECT_EQ(page->_networkOpAttemptCount(), 1);
    EXPECT_FALSE(page->_networkOpInProgress());
    EXPECT_FALSE(page->_urlResponse());
    // After a success the delegate is forgotten; after anything else it stays.
    EXPECT_EQ(page->_httpDelegate() == nullptr, c.status == 0) << c.http;
  }
}

// The same 400 answer gives status 7 when the device reports system version 2.2.1, and the usual 3
// on version 3.1.
TEST_F(TransportTest, BadRequestOnAnOldSystem) {
  platform::DeviceInfo device = platform::device();
  device.systemVersion = "2.2.1";
  platform::setDeviceForTesting(&device);
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url("status/400"), 100, 0);
  EXPECT_EQ(run(page), 7);
  device.systemVersion = "3.1";
  platform::setDeviceForTesting(&device);
  EXPECT_EQ(run(page), 3);
}

// A 404 whose body is cut off reports 4 and keeps no data. A cut-off or reset 200, or a service
// that refuses connections, reports 2.
TEST_F(TransportTest, FailedConnections) {
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url("status/404"), 100, 0);
  m_fake.failNext(Fault::Truncate);
  EXPECT_EQ(run(page), 4);  // the 404 answer came before the failure
  EXPECT_FALSE(page->_receivedData());
  lang::Ptr<VTUIDescription> ok = new VTUIDescription(url("status/200"), 100, 0);
  for (Fault fault : {Fault::Truncate, Fault::Reset}) {
    m_fake.failNext(fault);
    EXPECT_EQ(run(ok), 2);
  }
  m_fake.setDown(true);
  EXPECT_EQ(run(ok), 2);
  m_fake.setDown(false);
}

// An answer held 0.3 seconds against a 0.1-second limit ends as status 2, like a failed
// connection.
TEST_F(TransportTest, TimeLimit) {
  setTimeout(0.1);
  m_fake.setDelaySeconds(0.3);
  m_fake.failNext(Fault::Delay);
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url("status/200"), 100, 0);
  EXPECT_EQ(run(page), 2);
}

// When no connection can be built, status 2 arrives within the initiate call itself, before any
// run loop turn. A post with an empty URL also logs that no URL is defined.
TEST_F(TransportTest, NoConnectionIsReportedFromWithinTheStart) {
  lang::Ptr<VTImageData> image = new VTImageData(platform::URL("http://127.0.0.1/plain.png"));
  StatusRecorder recorder;
  image->initiateGetWithDelegate(&recorder);
  EXPECT_EQ(recorder.statuses, std::vector<int>{2});
  EXPECT_TRUE(logged("[VTServerDataHTTP] no GET connection constructed"));
  lang::Ptr<VTNullPost> nowhere = new VTNullPost(platform::URL());
  nowhere->initiatePostWithDelegate(&recorder);
  EXPECT_TRUE(logged("[VTServerDataHTTP] no _url defined"));
  EXPECT_TRUE(logged("[VTServerDataHTTP] no POST connection constructed"));
  EXPECT_EQ(recorder.statuses, (std::vector<int>{2, 2}));
}

// A record's dictionary is posted as the data field of a JSON body whose meta type is analytic,
// with no internal field. Form data goes out as the body unchanged.
TEST_F(TransportTest, PostBodies) {
  lang::Ptr<VTAnalyticData> analytics = new VTAnalyticData();
  analytics->set_mainDataDictionary({{"k", "v"}});
  analytics->set_url(url("analytics"));
  analytics->set_fetchPriority(4);
  EXPECT_EQ(run(analytics, true), 0);
  auto seen = m_fake.requestsTo("/veltra/analytics");
  ASSERT_EQ(seen.size(), 1u);
  const json body = json::parse(seen[0].body);
  EXPECT_EQ(body["data"], json({{"k", "v"}}));
  EXPECT_EQ(body["meta"]["type"], "analytic");
  EXPECT_FALSE(body.contains("internal"));

  lang::Ptr<VTUIDescription> form = new VTUIDescription(url("status/200"), 10, 0);
  form->set_postData(std::string("a=1&b=2"));
  EXPECT_FALSE(form->doNotCache());
  StatusRecorder recorder;
  form->initiatePostWithDelegate(&recorder);
  EXPECT_TRUE(form->doNotCache());  // marked before the request goes
  runUntil([&] { return !recorder.statuses.empty(); });
  EXPECT_EQ(m_fake.requestsTo("/veltra/status/200").back().body, "a=1&b=2");
}

TEST_F(TransportTest, RedirectedRecords) {
  // A bodiless post answered through a redirect is parked by its queue: status 6, its URL kept.
  const std::string start = redirectTo(m_fake.baseURL() + "achievement_obtained");
  lang::Ptr<VTNullPost> post = new VTNullPost(platform::URL(start));
  EXPECT_EQ(run(post, true), 6);
  EXPECT_EQ(post->_url().absoluteString(), start);

  // Any other record: status 0 with the URL it asked for, then it takes the final URL
  // (the fetch queue's tests show the final URL's cached records going).
  const platform::URL finalURL = url("status/200");
  lang::Ptr<VTUIDescription> page = new VTUIDescription(platform::URL(redirectTo(finalURL.absoluteString())), 100, 0);
  StatusRecorder recorder;
  page->initiateGetWithDelegate(&recorder);
  runUntil([&] { return !recorder.statuses.empty(); });
  EXPECT_EQ(recorder.statuses, std::vector<int>{0});
  EXPECT_EQ(recorder.urls[0], redirectTo(finalURL.absoluteString()));
  EXPECT_EQ(page->_url(), finalURL);
}

// Four requests reach the fake service: the page, the image on another host, the redirecting
// service address and the redirect's target on that other host. Only the two addressed to the
// service carry its headers and session cookie, and no fbkey header is sent.
TEST_F(TransportTest, ServiceFieldsGoOnlyToTheServiceHost) {
  signIn();
  m_fake.setImage("pic.png", "not really a picture");
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url("status/200"), 100, 0);
  lang::Ptr<VTImageData> elsewhere = new VTImageData(platform::URL(m_fake.otherHostURL("/images/pic.png")));
  lang::Ptr<VTUIDescription> bounced = new VTUIDescription(platform::URL(redirectTo(m_fake.otherHostURL("/veltra/status/200"))), 100, 0);
  EXPECT_EQ(run(page), 0);
  EXPECT_EQ(run(elsewhere), 0);
  EXPECT_EQ(run(bounced), 0);
  const auto seen = m_fake.requests();
  ASSERT_EQ(seen.size(), 4u);
  const auto& service = seen[0];
  EXPECT_EQ(service.header("x-veltra-appid"), "1234");
  EXPECT_EQ(service.header("x-veltra-udid"), UDID);
  EXPECT_EQ(service.header("x-veltra-secret"), DIGEST);
  EXPECT_EQ(service.header("x-veltra-appversion"), "1.0000");
  EXPECT_EQ(service.header("x-veltra-veltraversion"), "1.1 build 0078");
  EXPECT_EQ(service.header("cookie"), "veltrasession=s3ss10n");
  EXPECT_FALSE(service.hasHeader("x-veltra-fbkey"));
  EXPECT_FALSE(seen[1].carriesServiceHeaders()) << "image host";
  EXPECT_TRUE(seen[2].carriesServiceHeaders()) << "the redirecting service address";
  EXPECT_FALSE(seen[3].carriesServiceHeaders()) << "after the redirect away";
}

// Calling clearDelegate while the delayed answer is pending leaves no open connection and marks
// the record idle. A second later, still no status has come back.
TEST_F(TransportTest, ClearDelegateCancelsTheOperation) {
  m_fake.setDelaySeconds(0.2);
  m_fake.failNext(Fault::Delay);
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url("status/200"), 100, 0);
  StatusRecorder recorder;
  page->initiateGetWithDelegate(&recorder);
  EXPECT_TRUE(page->_networkOpInProgress());
  page->clearDelegate();
  EXPECT_EQ(platform::URLConnection::activeCount(), 0u);  // nothing is left to answer
  EXPECT_FALSE(page->_networkOpInProgress());
  advance(1);
  EXPECT_TRUE(recorder.statuses.empty());
}

}  // namespace
