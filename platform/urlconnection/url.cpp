// URLs: parsing and normalising through libcurl's URL API, and percent-encoding.

#include <platform/urlconnection.h>

#include <curl/curl.h>

#include <cstdlib>

namespace platform {

namespace {

// Longer text or references yield an empty URL.
const size_t MAX_URL_BYTES = 8192;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Gives an empty string when the part is absent or cannot be read.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  std::string result;
  if (curl_url_get(u, which, &value, flags) == CURLUE_OK && value) result = value;
  curl_free(value);
  return result;
}

}  // namespace

// libcurl's parser alone lets through characters (quotes, braces, bytes above 127)
// that are no part of a URL.
bool URL::hasOnlyURLCharacters(const std::string& text) {
  static const char* const OTHERS = "-._~:/?#[]@!$&'()*+,;=";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
    if (c == '%') {
      // A "%" needs two hex digits after it: "a%4" is refused, "a%41" passes.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      continue;
    }
    bool allowed = false;
    for (const char* p = OTHERS; *p; ++p)
      if (*p == c) allowed = true;
    if (!allowed) return false;
  }
  return true;
}

URL::URL(const std::string& text) {
  // Each rejection leaves every field empty, as in a default URL.
  if (text.empty() || text.size() > MAX_URL_BYTES || !hasOnlyURLCharacters(text)) return;
  CURLU* u = curl_url();
  if (!u) return;
  // This flag lets libcurl accept schemes it cannot fetch, such as mailto.
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    // Host names compare without regard to case; libcurl keeps the case it was given.
    std::string host = part(u, CURLUPART_HOST);
    bool upper = false;
    for (char& c : host)
      if (c >= 'A' && c <= 'Z') {
        c = char(c - 'A' + 'a');
        upper = true;
      }
    if (upper) curl_url_set(u, CURLUPART_HOST, host.c_str(), 0);
    m_text = part(u, CURLUPART_URL);
    m_scheme = part(u, CURLUPART_SCHEME);
    m_host = part(u, CURLUPART_HOST);
    m_path = part(u, CURLUPART_PATH);
    m_query = part(u, CURLUPART_QUERY);
    m_port = std::atoi(part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
  }
  curl_url_cleanup(u);
  // Text that parsed but has no scheme becomes an empty URL as well.
  if (m_scheme.empty()) *this = URL();
}

URL URL::resolve(const URL& base, const std::string& reference) {
  if (base.empty() || reference.size() > MAX_URL_BYTES || !hasOnlyURLCharacters(reference)) return URL();
  CURLU* u = curl_url();
  if (!u) return URL();
  std::string text;
  // Setting the reference on a handle that already holds the base resolves it against the base.
  // The result goes through the constructor again, so its checks and lowercasing apply.
  if (curl_url_set(u, CURLUPART_URL, base.m_text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    text = part(u, CURLUPART_URL);
  curl_url_cleanup(u);
  return text.empty() ? URL() : URL(text);
}

std::string URL::origin() const {
  if (empty()) return std::string();
  return m_scheme + "://" + m_host + ":" + std::to_string(m_port);
}

// Only letters, digits and "-._~" pass through. Every other byte, including "/" and bytes above
// 127, becomes "%" with two uppercase hex digits. "a b/é" becomes "a%20b%2F%C3%A9".
std::string URL::percentEncode(const std::string& text) {
  static const char* const HEX = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
        c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

namespace {

// Case is ignored only for the ASCII letters A to Z.
bool sameFieldName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The first matching field keeps its own spelling and gets the new value; later duplicates are
// left alone. With no match, a new field is appended.
void URLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
  for (auto& header : headers) {
    if (sameFieldName(header.first, field)) {
      header.second = value;
      return;
    }
  }
  headers.emplace_back(field, value);
}

// The first match wins. An absent field and an empty value both give "".
std::string URLRequest::valueForHTTPHeaderField(const std::string& field) const {
  for (const auto& header : headers)
    if (sameFieldName(header.first, field)) return header.second;
  return std::string();
}

// The first match wins, and an absent field gives "", as in the request lookup.
std::string URLResponse::header(const std::string& field) const {
  for (const auto& h : headers)
    if (sameFieldName(h.first, field)) return h.second;
  return std::string();
}

}  // namespace platform
