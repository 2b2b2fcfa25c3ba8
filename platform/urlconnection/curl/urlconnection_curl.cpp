// URL connections over libcurl's multi interface, driven by the main run loop.
//
// Each address of a request is one easy transfer; redirects are read here and followed
// with a new transfer, so that this file, not libcurl, decides which header fields and
// cookies the next address sees. libcurl's callbacks only record what arrived; the
// delegate calls are made afterwards, from poll(), outside libcurl, so a delegate may
// cancel or start connections freely.

#include <platform/cookies.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <strings.h>

namespace platform {

namespace {

URLConnectionConfig s_config;

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos; }

bool isToken(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c <= ' ' || c >= 127 || c == ':') return false;
  return true;
}

bool isRedirectStatus(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

void setURLConnectionConfig(const URLConnectionConfig& config) { s_config = config; }
const URLConnectionConfig& urlConnectionConfig() { return s_config; }

struct URLConnection::Transfer {
  CURL* easy = nullptr;
  curl_slist* fields = nullptr;
  URL url;                  // this address
  std::string method;
  std::string body;
  bool callerHeaders = true;  // the caller's fields go to this address
  int redirects = 0;
  double deadline = 0;      // monotonic seconds

  // What this address answered so far.
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> setCookies;
  bool headersDone = false;
  std::string pending;      // body bytes not yet delivered
  size_t bodyBytes = 0;
  bool tooLarge = false;
  bool responseDelivered = false;

  bool redirecting() const {
    if (!headersDone || !isRedirectStatus(status)) return false;
    for (const auto& h : headers)
      if (h.first.size() == 8 && strncasecmp(h.first.c_str(), "location", 8) == 0) return true;
    return false;
  }
  std::string location() const {
    for (const auto& h : headers)
      if (h.first.size() == 8 && strncasecmp(h.first.c_str(), "location", 8) == 0) return h.second;
    return std::string();
  }
  void release(CURLM* multi) {
    if (easy) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (fields) {
      curl_slist_free_all(fields);
      fields = nullptr;
    }
  }
};

class CurlDriver : public RunLoop::Source {
 public:
  static CurlDriver& instance() {
    static CurlDriver* driver = new CurlDriver;  // lives for the process, like the run loop
    return *driver;
  }

  bool begin(URLConnection& c);
  void cancel(URLConnection& c);
  size_t activeCount() const { return m_active.size(); }

  void poll() override;
  bool busy() const override { return !m_active.empty(); }
  void wait(int ms) override { curl_multi_poll(m_multi, nullptr, 0, ms, nullptr); }

  void add(const std::shared_ptr<URLConnection>& c) { m_active.push_back(c); }
  CURLM* multi() const { return m_multi; }

 private:
  CurlDriver() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
    RunLoop::main().addSource(this);
  }

  CURLM* m_multi;
  std::vector<std::shared_ptr<URLConnection>> m_active;  // started and not yet done

  void forget(URLConnection& c) {
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                  [&](const std::shared_ptr<URLConnection>& a) { return a.get() == &c; }),
                   m_active.end());
  }
  void deliver(URLConnection& c);
  void finished(URLConnection& c, CURLcode result);
  void fail(URLConnection& c, int code, const std::string& description);

  static size_t onHeader(char* data, size_t size, size_t count, void* user);
  static size_t onBody(char* data, size_t size, size_t count, void* user);
};

size_t CurlDriver::onHeader(char* data, size_t size, size_t count, void* user) {
  URLConnection::Transfer& t = *static_cast<URLConnection::Transfer*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new block of fields: the first answer, or the one after "100 Continue".
    const size_t sp = line.find(' ');
    t.status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
    t.headers.clear();
    t.setCookies.clear();
    t.headersDone = false;
  } else if (line.empty()) {
    if (t.status >= 200) {
      t.headersDone = true;
      CookieStore::shared().setCookiesFromHeaders(t.setCookies, t.url);
    }
  } else {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      size_t b = colon + 1;
      while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
      std::string value = line.substr(b);
      if (strcasecmp(name.c_str(), "set-cookie") == 0) t.setCookies.push_back(value);
      t.headers.emplace_back(std::move(name), std::move(value));
    }
  }
  return n;
}

size_t CurlDriver::onBody(char* data, size_t size, size_t count, void* user) {
  URLConnection::Transfer& t = *static_cast<URLConnection::Transfer*>(user);
  const size_t n = size * count;
  if (t.redirecting()) return n;  // the body of a redirect is not the answer
  t.bodyBytes += n;
  if (t.bodyBytes > s_config.maxBodyBytes) {
    t.tooLarge = true;
    return 0;  // libcurl stops the transfer with a write error
  }
  t.pending.append(data, n);
  return n;
}

bool CurlDriver::begin(URLConnection& c) {
  URLConnection::Transfer& t = *c.m_transfer;
  t.release(m_multi);
  t.status = 0;
  t.headers.clear();
  t.setCookies.clear();
  t.headersDone = false;
  t.pending.clear();
  t.bodyBytes = 0;
  t.tooLarge = false;

  const double remaining = t.deadline - monotonicSeconds();
  if (remaining <= 0) return false;

  t.easy = curl_easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.url.absoluteString().c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s_config.caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s_config.caBundle.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max(1.0, std::ceil(remaining * 1000))));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&c));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlDriver::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(&t));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlDriver::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&t));

  if (t.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    if (t.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());  // t.body outlives the transfer
  }

  bool callerCookie = false;
  if (t.callerHeaders) {
    for (const auto& h : c.m_request.headers) {
      t.fields = curl_slist_append(t.fields, (h.first + ": " + h.second).c_str());
      if (strcasecmp(h.first.c_str(), "cookie") == 0) callerCookie = true;
    }
  }
  const std::string cookies = CookieStore::shared().cookieHeaderForURL(t.url);
  if (!callerCookie && !cookies.empty()) t.fields = curl_slist_append(t.fields, ("Cookie: " + cookies).c_str());
  t.fields = curl_slist_append(t.fields, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.fields);

  return curl_multi_add_handle(m_multi, e) == CURLM_OK;
}

void CurlDriver::cancel(URLConnection& c) {
  c.m_delegate = nullptr;
  if (c.m_transfer) c.m_transfer->release(m_multi);
  forget(c);  // may drop the last owner other than the caller's
}

// Hands over the answer's fields and body so far, once the address is known to be the
// final one.
void CurlDriver::deliver(URLConnection& c) {
  URLConnection::Transfer& t = *c.m_transfer;
  if (!c.m_delegate || !t.headersDone || t.redirecting()) return;
  if (!t.responseDelivered) {
    t.responseDelivered = true;
    URLResponse response;
    response.url = t.url;
    response.statusCode = t.status;
    response.headers = t.headers;
    c.m_delegate->connectionDidReceiveResponse(c, response);
  }
  if (c.m_delegate && !t.pending.empty()) {
    std::string block;
    block.swap(t.pending);
    c.m_delegate->connectionDidReceiveData(c, block.data(), block.size());
  }
}

void CurlDriver::fail(URLConnection& c, int code, const std::string& description) {
  URLConnectionDelegate* delegate = c.m_delegate;
  c.m_delegate = nullptr;
  c.m_transfer->release(m_multi);
  forget(c);
  URLError error;
  error.code = code;
  error.description = description;
  if (delegate) delegate->connectionDidFailWithError(c, error);
}

void CurlDriver::finished(URLConnection& c, CURLcode result) {
  URLConnection::Transfer& t = *c.m_transfer;
  if (t.tooLarge) {
    fail(c, URLError::BODY_TOO_LARGE, "the answer is larger than " + std::to_string(s_config.maxBodyBytes) + " bytes");
    return;
  }
  if (result != CURLE_OK) {
    // A response that came before the failure is told first: the delegate may judge the
    // failure by it.
    deliver(c);
    if (c.m_delegate) fail(c, int(result), curl_easy_strerror(result));
    return;
  }
  if (t.redirecting()) {
    const URL next = URL::resolve(t.url, t.location());
    if (next.empty() || next.scheme() != "https") {
      fail(c, URLError::REFUSED_REDIRECT, "a redirect to an address other than https was refused");
      return;
    }
    if (++t.redirects > s_config.maxRedirects) {
      fail(c, URLError::TOO_MANY_REDIRECTS, "too many redirects");
      return;
    }
    // 307 and 308 repeat the request as it was; the others turn a POST into a GET.
    if (t.status != 307 && t.status != 308 && t.method != "GET") {
      t.method = "GET";
      t.body.clear();
    }
    t.callerHeaders = t.callerHeaders && next.origin() == c.m_request.url.origin();
    t.url = next;
    if (!begin(c)) fail(c, int(CURLE_OPERATION_TIMEDOUT), "the redirect could not be followed");
    return;
  }
  deliver(c);
  URLConnectionDelegate* delegate = c.m_delegate;
  c.m_delegate = nullptr;
  t.release(m_multi);
  forget(c);
  if (delegate) delegate->connectionDidFinishLoading(c);
}

void CurlDriver::poll() {
  if (m_active.empty()) return;
  int running = 0;
  curl_multi_perform(m_multi, &running);

  // The done messages point into libcurl's memory until the next call: take them first.
  std::vector<std::pair<URLConnection*, CURLcode>> done;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* owner = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
    done.emplace_back(static_cast<URLConnection*>(owner), msg->data.result);
  }

  // Each delegate call may cancel any connection, this one included: work on owned
  // copies and look each one up again before using it.
  const std::vector<std::shared_ptr<URLConnection>> active = m_active;
  for (const auto& c : active)
    if (c->m_delegate) deliver(*c);
  for (const auto& d : done) {
    auto it = std::find_if(active.begin(), active.end(), [&](const std::shared_ptr<URLConnection>& a) { return a.get() == d.first; });
    if (it == active.end() || !(*it)->m_delegate) continue;
    if (std::none_of(m_active.begin(), m_active.end(), [&](const std::shared_ptr<URLConnection>& a) { return a.get() == d.first; }))
      continue;
    finished(**it, d.second);
  }
}

URLConnection::URLConnection(const URLRequest& request, URLConnectionDelegate* delegate)
    : m_request(request), m_delegate(delegate), m_transfer(new Transfer) {}

URLConnection::~URLConnection() {
  if (m_transfer && m_transfer->easy) m_transfer->release(CurlDriver::instance().multi());
}

std::shared_ptr<URLConnection> URLConnection::start(const URLRequest& request, URLConnectionDelegate* delegate) {
  if (!delegate || request.url.scheme() != "https" || !isToken(request.method)) return nullptr;
  for (const auto& h : request.headers)
    if (!isToken(h.first) || hasLineBreak(h.second)) return nullptr;
  CurlDriver& driver = CurlDriver::instance();
  std::shared_ptr<URLConnection> c(new URLConnection(request, delegate));
  Transfer& t = *c->m_transfer;
  t.url = request.url;
  t.method = request.method;
  t.body = request.body;
  t.deadline = monotonicSeconds() + (request.timeout > 0 ? request.timeout : s_config.timeout);
  if (!driver.begin(*c)) {
    t.release(nullptr);
    return nullptr;
  }
  driver.add(c);
  return c;
}

void URLConnection::cancel() {
  if (!m_delegate && !(m_transfer && m_transfer->easy)) return;
  std::shared_ptr<URLConnection> keep = shared_from_this();  // forget() may drop the driver's owner
  CurlDriver::instance().cancel(*this);
}

size_t URLConnection::activeCount() { return CurlDriver::instance().activeCount(); }

}  // namespace platform
