// A local fake of the social gaming service: HTTPS on 127.0.0.1 with an ephemeral port
// and a certificate from Certificates, serving the service's endpoints as far as the
// client relies on them, recording every request, and failing on demand.
//
// What it answers, unless a test sets something else (paths are below "/veltra/"):
// - POST "analytics", "apns_device_token.apns", "apns_off.apns",
//   "leaderboard_score_obtained", "achievement_obtained", "challenge_result": 200 with an
//   empty body;
// - GET or POST (a form, a photo) of a page set with setPage: the page's envelope; other
//   ".vuid" names: 404;
// - GET or POST "signin.vuid": sets the session cookie SESSION_COOKIE for the path
//   "/veltra/" (Secure, HttpOnly, for a day) and answers a page (the one set for it, if
//   any);
// - GET "challenge_start": a page, or with status 410 when setChallengeGone(true);
// - GET "status/<code>": that status with a page envelope as body (a test's way to
//   get 201, 202, 204, 400, 404, 410, 500 from one address);
// - GET or POST "redirect?to=<address>&code=<3xx>": a redirect to the (percent-encoded)
//   address, 302 unless the code says otherwise;
// - GET "/images/<name>" set with setImage: the bytes;
// - anything else: 404.
//
// Faults, chosen per request before it is answered: reset in the middle of the body,
// a delay (delaySeconds, then the normal answer), a body shorter than its
// Content-Length, 500, a 200 whose body is not JSON. A refused connection is the service
// being down (setDown). The fake answers on threads of its own; its methods may be
// called from any thread, except that construction, setDown and destruction belong to
// the thread that owns the fake.
#ifndef FAKESERVICE_FAKEVELTRASERVICE_H
#define FAKESERVICE_FAKEVELTRASERVICE_H

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeservice {

struct RecordedRequest {
  std::string method;
  std::string path;    ///< with the query, as sent
  std::string host;    ///< the Host field
  std::string body;
  std::multimap<std::string, std::string> headers;  ///< names in lower case

  bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
  /// The first value of the field, "" without one.
  std::string header(const std::string& lowerName) const;
  /// The path without its query.
  std::string route() const;
  /// A query parameter, percent-decoded; "" without one.
  std::string param(const std::string& name) const;
  /// Whether any "x-veltra-" field, or a Cookie field, came with it.
  bool carriesServiceHeaders() const;
};

enum class Fault { None, Reset, Delay, Truncate, ServerError, MalformedJson };

struct FakeResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

class FakeVeltraService {
 public:
  /// The name of the cookie that "signin.vuid" sets.
  static const char* const SESSION_COOKIE;

  /// Starts serving on 127.0.0.1, on port (0: a free one); the CA file is written into
  /// folder (which must outlive the fake). Throws std::runtime_error when the port
  /// cannot be had.
  explicit FakeVeltraService(const std::string& folder, int port = 0);
  ~FakeVeltraService();
  FakeVeltraService(const FakeVeltraService&) = delete;
  FakeVeltraService& operator=(const FakeVeltraService&) = delete;

  int port() const { return m_port; }
  /// "127.0.0.1:<port>": the value of the service-host setting.
  std::string host() const;
  /// "https://127.0.0.1:<port>/veltra/".
  std::string baseURL() const;
  /// The same server under another host name: "https://localhost:<port>" + path.
  std::string otherHostURL(const std::string& path) const;
  /// The PEM file of the authority that signed the fake's certificate.
  const std::string& caFile() const { return m_caFile; }

  /// A page envelope (type "uidesc") with this payload and time stamp.
  static std::string pageEnvelope(const nlohmann::json& data, long long timestamp = 1000);

  /// Answers GET and POST of path (below "/veltra/", without a query) with the page
  /// envelope of data.
  void setPage(const std::string& name, const nlohmann::json& data);
  /// Answers method and full path (without the query) with response, ahead of every
  /// default.
  void setResponse(const std::string& method, const std::string& path, const FakeResponse& response);
  /// Answers GET "/images/<name>" with the bytes.
  void setImage(const std::string& name, const std::string& bytes, const std::string& contentType = "image/png");
  /// Whether "challenge_start" answers 410 (with its page).
  void setChallengeGone(bool gone);

  /// Called with each request as it arrives, before it is answered (so it may set what
  /// the answer is); none by default. Runs on the fake's threads.
  void setRequestObserver(std::function<void(const RecordedRequest&)> observer);
  /// Decides the fault of each request; none by default. Runs on the fake's threads.
  void setFaultChooser(std::function<Fault(const RecordedRequest&)> chooser);
  /// The next count requests get this fault (ahead of the chooser).
  void failNext(Fault fault, int count = 1);
  /// How long a Delay fault waits before answering.
  void setDelaySeconds(double seconds);

  /// Down: the port refuses connections. Up again: serves on the same port.
  void setDown(bool down);

  std::vector<RecordedRequest> requests() const;
  /// Requests whose path (without query) is exactly route.
  std::vector<RecordedRequest> requestsTo(const std::string& route) const;
  size_t requestCount() const;
  void clearRequests();

  class Server;  // the HTTPS server, private to the source

 private:
  mutable std::mutex m_mutex;
  std::string m_caFile;
  int m_port = 0;
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
  std::vector<std::pair<std::unique_ptr<Server>, std::thread>> m_retired;  // stopped, finishing

  std::vector<RecordedRequest> m_requests;
  std::map<std::string, FakeResponse> m_responses;  // "METHOD path"
  std::map<std::string, std::pair<std::string, std::string>> m_images;  // bytes, type
  std::map<std::string, nlohmann::json> m_pages;
  bool m_challengeGone = false;
  std::function<Fault(const RecordedRequest&)> m_chooser;
  std::function<void(const RecordedRequest&)> m_observer;
  std::vector<Fault> m_nextFaults;
  double m_delaySeconds = 1.0;

  void startServer(int port);
  void stopServer();
  struct Answer;
  Answer answer(const RecordedRequest& request);
  Fault chooseFault(const RecordedRequest& request);
};

}  // namespace fakeservice

#endif
