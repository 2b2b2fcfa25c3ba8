// The local fake of the social gaming service, on cpp-httplib's HTTPS server.

#include <fakeservice/FakeVeltraService.h>
#include <fakeservice/Certificates.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fakeservice {

const char* const FakeVeltraService::SESSION_COOKIE = "veltrasession";

// SSLServer under the name the fake declares, with its constructors unchanged.
class FakeVeltraService::Server : public httplib::SSLServer {
 public:
  using httplib::SSLServer::SSLServer;
};

// A response and, when set, where to redirect instead of sending it.
struct FakeVeltraService::Answer {
  FakeResponse response;
  std::string redirectTo;  // "" when not a redirect
};

namespace {

// "%XY" becomes one byte and "+" becomes a space, so "a%20b+c" gives "a b c". A "%" without two
// characters after it is kept as it is.
std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else if (s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

FakeResponse page(int status, const nlohmann::json& data) {
  FakeResponse r;
  r.status = status;
  r.body = FakeVeltraService::pageEnvelope(data);
  return r;
}

}  // namespace

// The name must be lower case, since the handler stores header names in lower case.
std::string RecordedRequest::header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

// The path up to any "?"; with no query it is the whole path.
std::string RecordedRequest::route() const { return path.substr(0, path.find('?')); }

// Returns the first pair with that name, decoded. A name with no "=" gives "", and so does an
// absent name. For example, "/veltra/redirect?to=a%2Fb" gives "a/b" for "to".
std::string RecordedRequest::param(const std::string& name) const {
  const size_t q = path.find('?');
  if (q == std::string::npos) return std::string();
  const std::string query = path.substr(q + 1);
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(start, amp - start);
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) return eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
    start = amp + 1;
  }
  return std::string();
}

// True if any header name starts with "x-veltra-" or is "cookie".
bool RecordedRequest::carriesServiceHeaders() const {
  for (const auto& h : headers)
    if (h.first.compare(0, 9, "x-veltra-") == 0 || h.first == "cookie") return true;
  return false;
}

// Writes the test authority's PEM into folder so clients can trust the fake. A port of 0 lets the
// system choose one.
FakeVeltraService::FakeVeltraService(const std::string& folder, int port) {
  m_caFile = folder + "/fake-service-ca.pem";
  std::ofstream(m_caFile) << Certificates::shared().caPem();
  startServer(port);
}

// Stops the live server first, then joins the servers retired by setDown.
FakeVeltraService::~FakeVeltraService() {
  stopServer();
  for (auto& retired : m_retired) retired.second.join();
}

std::string FakeVeltraService::host() const { return "127.0.0.1:" + std::to_string(m_port); }
std::string FakeVeltraService::baseURL() const { return "https://" + host() + "/veltra/"; }
// Same server and port under the name "localhost", which the server certificate also covers.
std::string FakeVeltraService::otherHostURL(const std::string& path) const {
  return "https://localhost:" + std::to_string(m_port) + path;
}

// Wraps data as {"meta": {"type": "uidesc", "timestamp": ...}, "data": ...}.
std::string FakeVeltraService::pageEnvelope(const nlohmann::json& data, long long timestamp) {
  nlohmann::json envelope = {{"meta", {{"type", "uidesc"}, {"timestamp", timestamp}}}, {"data", data}};
  return envelope.dump();
}

// Each setter takes m_mutex because request handlers read these values on the server's own
// threads.
void FakeVeltraService::setPage(const std::string& name, const nlohmann::json& data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pages[name] = data;
}

void FakeVeltraService::setResponse(const std::string& method, const std::string& path, const FakeResponse& response) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_responses[method + " " + path] = response;
}

void FakeVeltraService::setImage(const std::string& name, const std::string& bytes, const std::string& contentType) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_images[name] = {bytes, contentType};
}

void FakeVeltraService::setChallengeGone(bool gone) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_challengeGone = gone;
}

void FakeVeltraService::setRequestObserver(std::function<void(const RecordedRequest&)> observer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_observer = std::move(observer);
}

void FakeVeltraService::setFaultChooser(std::function<Fault(const RecordedRequest&)> chooser) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_chooser = std::move(chooser);
}

// Queued faults are taken one per request, in order, before the fault chooser is asked.
void FakeVeltraService::failNext(Fault fault, int count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int i = 0; i < count; ++i) m_nextFaults.push_back(fault);
}

void FakeVeltraService::setDelaySeconds(double seconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_delaySeconds = seconds;
}

// The server object is only ever touched by the thread that owns the fake. Going down
// closes the listening socket at once; the old server finishes the requests it holds on
// its own threads (the caller may be the very client they wait for), and is joined when
// the fake goes.
void FakeVeltraService::setDown(bool down) {
  if (down && m_server) {
    m_server->stop();
    // The stopped server and its listening thread are kept, so they can finish and be joined in
    // the destructor.
    m_retired.emplace_back(std::move(m_server), std::move(m_thread));
  } else if (!down && !m_server) {
    // Restarts on the same port, so URLs handed out earlier still work.
    startServer(m_port);
  }
}

// Returns a copy, so the caller may read it while requests keep arriving.
std::vector<RecordedRequest> FakeVeltraService::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

std::vector<RecordedRequest> FakeVeltraService::requestsTo(const std::string& route) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& r : m_requests)
    if (r.route() == route) found.push_back(r);
  return found;
}

size_t FakeVeltraService::requestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

void FakeVeltraService::clearRequests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.clear();
}

// Caller holds m_mutex.
Fault FakeVeltraService::chooseFault(const RecordedRequest& request) {
  if (!m_nextFaults.empty()) {
    const Fault f = m_nextFaults.front();
    m_nextFaults.erase(m_nextFaults.begin());
    return f;
  }
  return m_chooser ? m_chooser(request) : Fault::None;
}

// Under m_mutex.
FakeVeltraService::Answer FakeVeltraService::answer(const RecordedRequest& request) {
  Answer a;
  const std::string route = request.route();
  // An exact method and route set by setResponse wins over everything else; the query is ignored.
  auto set = m_responses.find(request.method + " " + route);
  if (set != m_responses.end()) {
    a.response = set->second;
    return a;
  }
  const std::string base = "/veltra/";
  // Images are served outside "/veltra/"; an unknown image name falls through to the 404 below.
  if (route.compare(0, 8, "/images/") == 0 && request.method == "GET") {
    auto image = m_images.find(route.substr(8));
    if (image != m_images.end()) {
      a.response.body = image->second.first;
      a.response.contentType = image->second.second;
      return a;
    }
  }
  if (route.compare(0, base.size(), base) != 0) {
    a.response.status = 404;
    return a;
  }
  const std::string name = route.substr(base.size());
  if (name == "redirect") {
    a.redirectTo = request.param("to");
    const int code = std::atoi(request.param("code").c_str());
    // Any code outside 300–399, including a missing or non-numeric one that atoi turns into 0,
    // becomes 302.
    a.response.status = code >= 300 && code < 400 ? code : 302;
    return a;
  }
  // These POST routes always get an empty 200 text/plain response.
  if (request.method == "POST") {
    for (const char* posted : {"analytics", "apns_device_token.apns", "apns_off.apns", "leaderboard_score_obtained",
                               "achievement_obtained", "challenge_result"}) {
      if (name == posted) {
        a.response.contentType = "text/plain";
        return a;
      }
    }
  }
  if (name.compare(0, 7, "status/") == 0) {
    // "status/503" answers with status 503 and a page titled with the route.
    a.response = page(std::atoi(name.c_str() + 7), {{"title", name}});
    return a;
  }
  if (name == "challenge_start") {
    // Returns 410 once setChallengeGone(true) has been called.
    a.response = page(m_challengeGone ? 410 : 200, {{"title", "Challenge"}, {"groups", nlohmann::json::array()}});
    return a;
  }
  // Serves the page set for it, or a default, and always sets the session cookie.
  if (name == "signin.vuid") {
    auto set = m_pages.find(name);
    a.response = page(200, set != m_pages.end() ? set->second : nlohmann::json{{"title", "Signed in"}, {"groups", nlohmann::json::array()}});
    a.response.headers.emplace_back("Set-Cookie", std::string(SESSION_COOKIE) +
                                                      "=s3ss10n; Path=/veltra/; Secure; HttpOnly; Max-Age=86400");
    return a;
  }
  auto p = m_pages.find(name);
  // A page set by setPage is served only to GET and POST; anything else gets 404.
  if (p != m_pages.end() && (request.method == "GET" || request.method == "POST")) {
    a.response = page(200, p->second);
    return a;
  }
  a.response.status = 404;
  return a;
}

// Builds the server with the shared certificates, registers one handler for every GET and POST,
// binds it, and returns only once it is listening.
void FakeVeltraService::startServer(int port) {
  const Certificates& certs = Certificates::shared();
  m_server.reset(new Server(certs.serverCertificate(), certs.serverKey()));
  // One request per connection: a fault or a refusal always meets a fresh connection,
  // and stopping never waits for an idle one.
  m_server->set_keep_alive_max_count(1);
  m_server->set_read_timeout(5, 0);
  // Runs on the server's threads for each request.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.target;
    r.body = req.body;
    for (const auto& h : req.headers) {
      std::string name = h.first;
      // Header names are lowered so that header() and carriesServiceHeaders() match any spelling.
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      r.headers.emplace(name, h.second);
    }
    r.host = r.header("host");

    // The observer is copied under the lock and called outside it, so it may call the fake's
    // setters without deadlock.
    std::function<void(const RecordedRequest&)> observer;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      observer = m_observer;
    }
    if (observer) observer(r);

    Fault fault;
    Answer a;
    double delay;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The request is recorded before its fault is applied, so faulted requests are counted too.
      m_requests.push_back(r);
      fault = chooseFault(r);
      a = answer(r);
      delay = m_delaySeconds;
    }
    switch (fault) {
      case Fault::Delay:
        // The sleep happens outside the lock, then the normal answer is sent.
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        break;
      case Fault::ServerError:
        a = Answer();
        a.response.status = 500;
        a.response.body = "{\"error\":\"injected\"}";
        break;
      case Fault::MalformedJson:
        a = Answer();
        a.response.body = "{\"meta\": {\"type\": \"uidesc\", ";
        break;
      default:
        break;
    }
    // A redirect is sent as it is, whatever fault was chosen.
    if (!a.redirectTo.empty()) {
      res.set_redirect(a.redirectTo, a.response.status);
      return;
    }
    res.status = a.response.status;
    for (const auto& h : a.response.headers) res.set_header(h.first.c_str(), h.second);
    if (a.response.body.empty() && fault != Fault::Reset && fault != Fault::Truncate) {
      res.set_content("", a.response.contentType.c_str());
      return;
    }
    // An empty body becomes 64 "x" characters, so Reset and Truncate still have bytes to cut.
    auto body = std::make_shared<std::string>(a.response.body.empty() ? std::string(64, 'x') : a.response.body);
    if (fault == Fault::Truncate) {
      // Content-Length promises the whole body; half of it comes before the connection closes.
      res.set_content_provider(body->size(), a.response.contentType, [body](size_t, size_t, httplib::DataSink& sink) {
        // Returning false ends the provider after half the body, so the connection closes short of
        // its Content-Length.
        sink.write(body->data(), body->size() / 2);
        return false;
      });
    } else if (fault == Fault::Reset) {
      // Half the body is sent in chunks with no closing chunk before the stream stops.
      res.set_chunked_content_provider(a.response.contentType, [body](size_t, httplib::DataSink& sink) {
        sink.write(body->data(), body->size() / 2);
        return false;
      });
    } else {
      res.set_content(*body, a.response.contentType.c_str());
    }
  };
  m_server->Get(".*", handler);
  m_server->Post(".*", handler);
  if (port == 0) {
    m_port = m_server->bind_to_any_port("127.0.0.1");
  } else {
    // The old socket may linger a moment after the server stopped.
    bool bound = false;
    // Retries for up to about two seconds, 200 tries at 10 ms apart.
    for (int attempt = 0; attempt < 200 && !(bound = m_server->bind_to_port("127.0.0.1", port)); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!bound) throw std::runtime_error("the port " + std::to_string(port) + " of 127.0.0.1 cannot be had");
    m_port = port;
  }
  // A failed bind to any port gives no port, which is negative or zero here.
  if (m_port <= 0) std::abort();
  Server* server = m_server.get();
  // Captures the raw pointer, so the thread does not depend on m_server, which setDown moves away.
  m_thread = std::thread([server] { server->listen_after_bind(); });
  // stop() does nothing to a server that has not begun to run: wait until it has.
  while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stops the server, waits for its listening thread, then destroys it. It does nothing when the
// server is already down.
void FakeVeltraService::stopServer() {
  if (!m_server) return;
  m_server->stop();
  if (m_thread.joinable()) m_thread.join();
  m_server.reset();
}

}  // namespace fakeservice
