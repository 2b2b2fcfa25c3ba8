#ifndef PLATFORM_URLCONNECTION_H
#define PLATFORM_URLCONNECTION_H

// URLs and asynchronous HTTPS requests.
//
// A URLConnection runs one request over libcurl's multi interface. It makes no thread of
// its own: the transfers advance, and their delegate calls are made, inside the main
// run loop's turns (platform::RunLoop), on the main thread.
//
// Safety, always on:
// - only https, with the peer's certificate and host name verified against the CA
//   bundle of the configuration (the system's bundle when it names none);
// - redirects are followed by this facility, not by libcurl, and only to https; the
//   caller's header fields go with a redirect only while it stays at the scheme, host
//   and port of the original request; cookies are chosen for each address by the cookie
//   store's own rules (platform/cookies.h);
// - every request has a time limit (60 s unless the configuration or the request says
//   otherwise) and an answer may hold at most maxBodyBytes;
// - header fields with a line break, and URLs that are not absolute https addresses,
//   are refused before anything is sent.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// An absolute URL, parsed and normalised with libcurl's URL parser (scheme and host in
/// lower case, dot segments removed); or the empty URL. Any scheme is accepted
/// ("veltra://activateui" is a URL); white space and other characters a URL may not
/// hold are not. A plain value: copy it freely, use it on any thread.
class URL {
 public:
  /// The empty URL.
  URL() = default;
  /// The URL of the text, or the empty URL when the text is not an absolute URL.
  explicit URL(const std::string& text);
  /// reference read relative to base (absolute references stand alone); empty when
  /// either is not valid.
  static URL resolve(const URL& base, const std::string& reference);

  bool empty() const { return m_text.empty(); }
  /// The whole normalised text ("" for the empty URL).
  const std::string& absoluteString() const { return m_text; }
  const std::string& scheme() const { return m_scheme; }
  /// The host without the port.
  const std::string& host() const { return m_host; }
  /// The port, the scheme's default when the text gives none; 0 when unknown.
  int port() const { return m_port; }
  /// The path, "/" at least for http and https.
  const std::string& path() const { return m_path; }
  /// The query without its '?'; "" when there is none.
  const std::string& query() const { return m_query; }
  /// "scheme://host:port", the origin that header fields are kept within.
  std::string origin() const;

  bool operator==(const URL& other) const { return m_text == other.m_text; }
  bool operator!=(const URL& other) const { return m_text != other.m_text; }

  /// Whether text holds only the characters a URL may hold (letters, digits and
  /// -._~:/?#[]@!$&'()*+,;=), with "%" only before two hexadecimal digits. Both the
  /// parser and the URL opener (urlopener.h) refuse any other text.
  static bool hasOnlyURLCharacters(const std::string& text);

  /// text with every byte but the unreserved ones (letters, digits, "-._~") written as
  /// "%" and two upper-case hexadecimal digits, for a query value or a form field.
  static std::string percentEncode(const std::string& text);

 private:
  std::string m_text, m_scheme, m_host, m_path, m_query;
  int m_port = 0;
};

struct URLRequest {
  URL url;
  std::string method = "GET";  ///< "GET" or "POST" (any other token is sent as it is)
  std::vector<std::pair<std::string, std::string>> headers;  ///< in the order they were set
  std::string body;            ///< sent with a POST
  double timeout = 0;          ///< seconds for the whole request; 0 takes the configuration's

  /// Sets a header field, replacing an earlier value of the same name (names compare
  /// without regard to case).
  void setValueForHTTPHeaderField(const std::string& value, const std::string& field);
  /// The value of a header field, "" when it is not set.
  std::string valueForHTTPHeaderField(const std::string& field) const;
};

struct URLResponse {
  URL url;              ///< the final address, after redirects
  int statusCode = 0;   ///< the HTTP status
  std::vector<std::pair<std::string, std::string>> headers;  ///< of the final answer
  /// The first value of a header field (names compare without regard to case), "".
  std::string header(const std::string& field) const;
};

struct URLError {
  int code = 0;             ///< libcurl's result code, or one of the codes below
  std::string description;  ///< one line, never holding a header value

  static constexpr int REFUSED_REDIRECT = 1000;   ///< to another scheme than https
  static constexpr int TOO_MANY_REDIRECTS = 1001;
  static constexpr int BODY_TOO_LARGE = 1002;
};

class URLConnection;

/// What a connection tells its delegate, on the main thread, in this order: the final
/// response once, its body in blocks, and then either the finish or the failure. A
/// failure may come with or without a response before it. After cancel() nothing more
/// is told.
class URLConnectionDelegate {
 public:
  virtual ~URLConnectionDelegate() = default;
  virtual void connectionDidReceiveResponse(URLConnection& connection, const URLResponse& response) = 0;
  virtual void connectionDidReceiveData(URLConnection& connection, const char* data, size_t size) = 0;
  virtual void connectionDidFinishLoading(URLConnection& connection) = 0;
  virtual void connectionDidFailWithError(URLConnection& connection, const URLError& error) = 0;
};

/// The values every connection uses. Set on the main thread, before or between
/// requests; a change applies to requests (and redirects) started after it.
struct URLConnectionConfig {
  std::string caBundle;                     ///< PEM file of trusted CAs; "" for the system's
  double timeout = 60.0;                    ///< seconds per request when the request gives none
  size_t maxBodyBytes = 16u * 1024 * 1024;  ///< a longer answer fails with BODY_TOO_LARGE
  int maxRedirects = 10;
};

void setURLConnectionConfig(const URLConnectionConfig& config);
const URLConnectionConfig& urlConnectionConfig();

class URLConnection : public std::enable_shared_from_this<URLConnection> {
 public:
  /// Starts the request at once; its calls come in later run-loop turns. Returns null,
  /// having sent nothing, when the URL is not https, a header field holds a line break,
  /// the delegate is null or libcurl cannot make a transfer. The delegate is borrowed
  /// until the last call or cancel(). The caller may drop the returned pointer: the
  /// connection lives until it has finished, failed or been cancelled.
  static std::shared_ptr<URLConnection> start(const URLRequest& request, URLConnectionDelegate* delegate);

  ~URLConnection();
  URLConnection(const URLConnection&) = delete;
  URLConnection& operator=(const URLConnection&) = delete;

  /// Stops the transfer and forgets the delegate; nothing more is told. Safe to call
  /// from inside a delegate call and to repeat.
  void cancel();

  const URLRequest& originalRequest() const { return m_request; }

  /// Connections started and not yet finished, failed or cancelled. For tests.
  static size_t activeCount();

  struct Transfer;  // the libcurl side, one per address of a redirect chain

 private:
  friend class CurlDriver;
  explicit URLConnection(const URLRequest& request, URLConnectionDelegate* delegate);

  URLRequest m_request;
  URLConnectionDelegate* m_delegate;   // borrowed; null once cancelled or done
  std::unique_ptr<Transfer> m_transfer;
};

}  // namespace platform

#endif
