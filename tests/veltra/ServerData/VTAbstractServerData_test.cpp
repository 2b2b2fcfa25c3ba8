// Server data records: the envelope both ways, every refusal of the reader, the archive
// form, equality, ordering, and the small record kinds.

#include "../VeltraTestFixture.h"

#include <system/ServerData/VTAbstractServerData.h>
#include <system/ServerData/VTAnalyticData.h>
#include <system/ServerData/VTDeviceToken.h>
#include <system/ServerData/VTImageData.h>
#include <system/ServerData/VTNullPost.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/VTImage.h>
#include <system/VTLog.h>

#include <support/ImageWriters.h>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using zutest::VeltraTest;

// Adds nothing of its own; the helpers the tests call (logged, url, startSession,
// VTFailedCheckCount and the like) come from VeltraTest or the included headers.
class ServerDataTest : public VeltraTest {};

// Builds a tiny PNG with the support writer and returns its bytes as a std::string, the form
// set_receivedData accepts, so image records can be fed real decodable data.
std::string pngBytes() {
  zutest::PngImage image;
  image.width = 2;
  image.height = 1;
  image.colorType = 6;  // RGBA
  // One row of two pixels at four channels each, 2 × 4 × 1 = 8 values: opaque red, then blue at
  // alpha 128.
  image.rows = {255, 0, 0, 255, 0, 0, 255, 128};
  const zutest::Bytes b = zutest::writePng(image);
  return std::string(b.begin(), b.end());
}

// The table covers the reader's three ways of refusing: a thrown VTServerDataException for text
// that is empty or not a JSON object, a failed check for an object with a broken envelope, and a
// silent null for a type string the reader does not make a record for, such as "bogus" or
// "unknown".
TEST_F(ServerDataTest, EnvelopeReaderRefusals) {
  struct Case {
    const char* text;
    const char* thrown;  // the exception's reason, or null
    const char* check;   // the failed check's text, or null (then nothing is made, silently)
  } cases[] = {
      {"", "No data supplied to initFromJSONData", nullptr},
      {"[]", "Unable to decode data", nullptr},
      {"{\"meta\":", "Unable to decode data", nullptr},
      {"{\"meta\":{\"type\":\"uidesc\"}} trailing", "Unable to decode data", nullptr},
      {"\"text\"", "Unable to decode data", nullptr},
      {"{}", nullptr, "[VTAbstractServerData] No metadata in serverDataFromJSONData"},
      {"{\"meta\":[1]}", nullptr, "[VTAbstractServerData] No metadata in serverDataFromJSONData"},
      {"{\"meta\":{}}", nullptr, "[VTAbstractServerData] No dataTypeString in serverDataFromJSONData"},
      {"{\"meta\":{\"type\":7}}", nullptr, "[VTAbstractServerData] No dataTypeString in serverDataFromJSONData"},
      {"{\"meta\":{\"type\":\"bogus\"}}", nullptr, nullptr},
      {"{\"meta\":{\"type\":\"unknown\"}}", nullptr, nullptr},
      {"{\"meta\":{\"type\":\"uidesc\"},\"internal\":{\"url\":\"https://h/x\"}}", nullptr,
       "[VTAbstractServerData] No fetch priority in serverDataFromJSONData"},
      {"{\"meta\":{\"type\":\"uidesc\"},\"data\":[1,2]}", nullptr, "[VTAbstractServerData] data is not an object"},
      {"{\"meta\":{\"type\":\"uidesc\"},\"internal\":\"x\"}", nullptr, "[VTAbstractServerData] internal is not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The count is taken per case, so each row is judged only by the checks its own call adds.
    const long checks = VTFailedCheckCount();
    std::string reason;
    lang::Ptr<VTAbstractServerData> record;
    // Undecodable text throws instead of returning null, so the call is wrapped and the reason
    // kept for comparison.
    try {
      record = VTAbstractServerData::serverDataFromJSONData(c.text);
    } catch (const VTServerDataException& e) {
      reason = e.reason();
      // Every thrown refusal carries this one name; only the reason tells the cases apart.
      EXPECT_STREQ(e.name(), "VTAbstractServerData noinit");
    }
    // In all three outcomes no record comes back; when the call throws, record keeps its default
    // null.
    EXPECT_EQ(record.ptr(), nullptr);
    EXPECT_EQ(reason, c.thrown ? c.thrown : "");
    // Exactly one failed check for rows that name one, and none for thrown rows or silently
    // skipped types.
    EXPECT_EQ(VTFailedCheckCount() - checks, c.check ? 1 : 0);
    if (c.check) {
      EXPECT_TRUE(logged(c.check));
    }
  }
}

// The reader must end with its own exception rather than descend once per bracket; 100000 unclosed
// levels would otherwise risk the stack.
TEST_F(ServerDataTest, DeepNestingIsRefusedNotRecursedInto) {
  std::string deep = "{\"meta\":{\"type\":\"uidesc\"},\"data\":{\"a\":";
  for (int i = 0; i < 100000; ++i) deep += "[";
  EXPECT_THROW(VTAbstractServerData::serverDataFromJSONData(deep), VTServerDataException);
}

// A minimal page envelope: no "internal" block and an empty "data" object.
TEST_F(ServerDataTest, PageEnvelopeReadsAndWritesBack) {
  lang::Ptr<VTAbstractServerData> record =
      VTAbstractServerData::serverDataFromJSONData("{\"meta\":{\"type\":\"uidesc\",\"timestamp\":1.9},\"data\":{}}");
  ASSERT_TRUE(record);
  ASSERT_TRUE(dynamic_cast<VTUIDescription*>(record.ptr()));
  EXPECT_EQ(record->_dataType(), VTDataTypeUIDescription);
  // Without an "internal" block a page takes the priority 10000.
  EXPECT_EQ(record->_fetchPriority(), 10000);
  EXPECT_DOUBLE_EQ(record->_timeStamp(), 1.9);
  EXPECT_TRUE(record->_url().empty());
  // An empty "data" object still counts as a payload being present.
  EXPECT_TRUE(record->dataAvailable());
  const json written = json::parse(record->JSONRepresentationWithInternal(true));
  // The timestamp is written as a whole number, so 1.9 comes back as 1, and no "internal" block is
  // written even when asked for, because the record has no URL.
  EXPECT_EQ(written, json::parse("{\"meta\":{\"type\":\"uidesc\",\"timestamp\":1},\"data\":{}}"));
}

// Each kind goes through the reader and back out, once with its internal fields and once without.
TEST_F(ServerDataTest, EveryKindRoundTripsWithInternal) {
  const char* kinds[] = {"analytic", "uidesc", "image", "token", "nullpost"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kinds[i]);
    // Index i stands for the kind, its priority 3 + i and a nocache flag that alternates; for i =
    // 2 that is "image", priority 5, nocache false, URL ending in p2.
    const json in = {{"meta", {{"type", kinds[i]}, {"timestamp", 1234567890}}},
                     {"data", {{"k", i}, {"nested", {{"list", {1, "two", nullptr}}}}}},
                     {"internal", {{"url", "https://h/veltra/p" + std::to_string(i)}, {"pri", 3 + i}, {"nocache", i % 2 == 1}}}};
    lang::Ptr<VTAbstractServerData> record = VTAbstractServerData::serverDataFromJSONData(in.dump());
    ASSERT_TRUE(record);
    // The order of the kinds array matches the type numbers: analytic is 1 up to nullpost at 5.
    EXPECT_EQ(record->_dataType(), i + 1);
    EXPECT_EQ(record->_url().absoluteString(), "https://h/veltra/p" + std::to_string(i));
    EXPECT_EQ(record->_fetchPriority(), 3 + i);
    // Whole-document equality means the writer keeps the nested list, the null in it, and nocache
    // even when it is false.
    EXPECT_EQ(json::parse(record->JSONRepresentationWithInternal(true)), in);
    json bare = in;
    bare.erase("internal");
    // The plain representation differs from the internal one only by dropping "internal".
    EXPECT_EQ(json::parse(record->JSONRepresentation()), bare);
  }
}

TEST_F(ServerDataTest, ReaderTakesWhatTheEnvelopeGives) {
  // Every field here has the wrong type or range, yet a record is still made: the reader
  // substitutes values for these instead of refusing as it does for the structural faults in
  // EnvelopeReaderRefusals.
  lang::Ptr<VTAbstractServerData> r = VTAbstractServerData::serverDataFromJSONData(
      "{\"meta\":{\"type\":\"analytic\",\"timestamp\":\"soon\"},\"internal\":{\"pri\":1e12,\"url\":\"not a url\",\"nocache\":1}}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->_timeStamp(), 0);              // a time that is no number counts as none
  EXPECT_EQ(r->_fetchPriority(), INT32_MAX);  // held within the int range
  EXPECT_TRUE(r->_url().empty());
  EXPECT_TRUE(r->doNotCache());
  EXPECT_FALSE(r->dataAvailable());  // "data" absent: no payload, even for analytics
}

// The archive form keeps the decoded picture and the priority; the per-run counters come back
// cleared.
TEST_F(ServerDataTest, ArchiveFormWithAndWithoutURLAndPicture) {
  lang::Ptr<VTImageData> image = new VTImageData(platform::URL("https://img.example/a.png"));
  image->set_receivedData(pngBytes());
  // Decodes the received PNG bytes into the record's image; the assertion below depends on it
  // succeeding.
  image->convertToImageDataIfAble();
  ASSERT_TRUE(image->_image());
  image->set_fetchPriority(7);
  const json coder = image->encodeWithCoder();
  ASSERT_TRUE(coder.contains("VTAbstractServerData_image"));
  // Passing the form through CBOR bytes and back shows it holds only values CBOR can carry.
  lang::Ptr<VTAbstractServerData> back = VTAbstractServerData::initWithCoder(json::from_cbor(json::to_cbor(coder)));
  ASSERT_TRUE(back->_image());
  EXPECT_EQ(back->_image()->rgba(), image->_image()->rgba());
  EXPECT_EQ(back->_fetchPriority(), 7);
  EXPECT_EQ(back->_networkOpAttemptCount(), 0);
  EXPECT_FALSE(back->_freshThisSession());

  // Without a URL there is no "internal": the constructor's priority comes back.
  lang::Ptr<VTUIDescription> page = new VTUIDescription(platform::URL(), 5, 1);
  // The page is made with priority 5, yet the restored record has 10000, the same default the
  // reader gives pages with no "internal" block; the cache override does not come back either.
  page->set_mainDataDictionary({{"title", "t"}});
  page->set_doNotCacheOverride(true);
  lang::Ptr<VTAbstractServerData> pageBack = VTAbstractServerData::initWithCoder(page->encodeWithCoder());
  EXPECT_EQ(pageBack->_fetchPriority(), 10000);
  EXPECT_FALSE(pageBack->doNotCache());
  lang::Ptr<VTNullPost> post = new VTNullPost(platform::URL());
  // The restored default depends on the kind: 0 for a null post against 10000 for a page.
  EXPECT_EQ(VTAbstractServerData::initWithCoder(post->encodeWithCoder())->_fetchPriority(), 0);

  // A form that stands for nothing gives the blank record.
  for (const json& bad : {json(), json("x"), json({{"VTAbstractServerData", 5}}), json({{"VTAbstractServerData", "{}"}})}) {
    // Each malformed form (null, a bare string, a number or text under the base key) yields a
    // blank record of type 0, not a null pointer.
    lang::Ptr<VTAbstractServerData> blank = VTAbstractServerData::initWithCoder(bad);
    EXPECT_TRUE(blank->isBlank());
    EXPECT_EQ(blank->_dataType(), 0);
  }
}

// isEqual compares only the main data dictionaries; URLs play no part.
TEST_F(ServerDataTest, EqualityIsByPayloadOnly) {
  lang::Ptr<VTNullPost> a = new VTNullPost(platform::URL("https://h/a"));
  lang::Ptr<VTNullPost> b = new VTNullPost(platform::URL("https://h/b"));
  EXPECT_FALSE(a->isEqual(a));  // no payload: equal to nothing, not even itself
  a->set_mainDataDictionary({{"x", 1}});
  b->set_mainDataDictionary({{"x", 1}});
  // URLs /a and /b differ, but equal payloads make the records equal.
  EXPECT_TRUE(a->isEqual(b));
  b->set_mainDataDictionary({{"x", 2}});
  EXPECT_FALSE(a->isEqual(b));
  EXPECT_FALSE(a->isEqual(nullptr));
}

// Priorities are compared as unsigned numbers, so a negative priority sorts after every positive
// one.
TEST_F(ServerDataTest, FetchComparatorUsesUnsignedPriorities) {
  lang::Ptr<VTNullPost> a = new VTNullPost(platform::URL());
  lang::Ptr<VTNullPost> b = new VTNullPost(platform::URL());
  a->set_fetchPriority(3);
  b->set_fetchPriority(10);
  // 3 against 10 gives -1: the lower priority is fetched first.
  EXPECT_EQ(a->fetchComparator(*b), -1);
  EXPECT_EQ(b->fetchComparator(*a), 1);
  b->set_fetchPriority(3);
  EXPECT_EQ(a->fetchComparator(*b), 0);
  b->set_fetchPriority(-1);  // the largest unsigned value: last
  // As unsigned, -1 is the largest value, so 3 still comes first; a signed comparison would have
  // given 1.
  EXPECT_EQ(a->fetchComparator(*b), -1);
}

// serverDataFromUpdatedData turns received bytes into a new record, and falls back to returning
// the page itself when there is nothing usable.
TEST_F(ServerDataTest, UpdatedDataBecomesARecord) {
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url("p.vuid"), 100, 0);
  page->set_receivedData(std::string("{\"meta\":{\"type\":\"uidesc\"},\"data\":{\"title\":\"new\"},"
                                     "\"internal\":{\"url\":\"https://elsewhere/x\",\"pri\":1}}"));
  lang::Ptr<VTAbstractServerData> fresh = page->serverDataFromUpdatedData();
  // A separate object is made; the page is not updated in place.
  ASSERT_NE(fresh.ptr(), page.ptr());
  EXPECT_EQ(fresh->_url(), url("p.vuid"));  // the server's URL is overwritten
  EXPECT_EQ(fresh->_mainDataDictionary()["title"], "new");

  page->set_receivedData(std::string("<html>"));
  // Text the reader cannot decode does not escape as an exception here; the page itself is
  // returned.
  EXPECT_EQ(page->serverDataFromUpdatedData().ptr(), page.ptr());

  // The count is taken after the HTML case, so only the missing-data case is measured.
  const long checks = VTFailedCheckCount();
  page->set_receivedData(std::nullopt);
  EXPECT_EQ(page->serverDataFromUpdatedData().ptr(), page.ptr());
  EXPECT_EQ(VTFailedCheckCount(), checks + 1);
  EXPECT_TRUE(logged("[VTAbstractServerData] serverDataFromUpdatedData when no data to convert"));
}

TEST_F(ServerDataTest, DeviceTokenBodyIsLowerCaseHex) {
  // Four raw bytes written out as two lower-case hex digits each, keeping leading zeros: 01 AB CD
  // EF becomes "01abcdef".
  const std::string token("\x01\xAB\xCD\xEF", 4);
  lang::Ptr<VTDeviceToken> record = new VTDeviceToken(&token);
  EXPECT_EQ(record->_postData().value(), "01abcdef");
  // A token record asks not to be cached.
  EXPECT_TRUE(record->doNotCache());
  EXPECT_EQ(record->_dataType(), VTDataTypeDeviceToken);
  // Without a token there is no body at all, not an empty string.
  EXPECT_FALSE(lang::Ptr<VTDeviceToken>(new VTDeviceToken(nullptr))->_postData());
}

// The expected values are those of the device and session the fixture sets up; minssincelast is -1
// on a first run, and the session reports the same -1.
TEST_F(ServerDataTest, AnalyticsCarryTheDeviceAndTheSession) {
  VTPrivateSession* session = startSession();
  lang::Ptr<VTAnalyticData> analytics = new VTAnalyticData();
  analytics->populateWithCurrentData();
  const json expected = {{"osversion", "6.1.0"},    {"devicemodel", "Desktop"}, {"deviceuname", "x86_64"},
                         {"preferredlang", "en-GB"}, {"appid", "1234"},         {"appversion", 1.0},
                         {"lastsessionlength", 0},   {"minssincelast", -1},     {"connection", "wifi"}};
  EXPECT_EQ(analytics->_mainDataDictionary(), expected);
  EXPECT_EQ(session->_minsSinceLastSession(), -1);
}

// Values that are unknown are left out of the dictionary rather than sent empty, except the
// connection, which reports "none".
TEST_F(ServerDataTest, AnalyticsLeaveOutWhatIsUnknown) {
  platform::DeviceInfo device = platform::device();
  device.preferredLanguages.clear();
  // Clearing the languages and overriding the device leaves no preferred language to report.
  platform::setDeviceForTesting(&device);
  platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
  // The session exists but has not been activated, so no application id is known.
  VTPrivateSession::sharedInstance();  // no identity given
  lang::Ptr<VTAnalyticData> analytics = new VTAnalyticData();
  analytics->populateWithCurrentData();
  EXPECT_FALSE(analytics->_mainDataDictionary().contains("preferredlang"));
  EXPECT_FALSE(analytics->_mainDataDictionary().contains("appid"));
  EXPECT_EQ(analytics->_mainDataDictionary()["connection"], "none");
  // The reachability override is process-wide, so it is set back to the WiFi state that other
  // tests, such as the "wifi" expected in the analytics test, depend on.
  platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
}

}  // namespace
