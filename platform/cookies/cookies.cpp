// The shared cookie store.

#include <platform/cookies.h>
#include <platform/files.h>
#include <platform/log.h>
#include <platform/runloop.h>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

namespace platform {

namespace {

// A Set-Cookie value longer than this is skipped whole, not cut short.
const size_t MAX_COOKIE_BYTES = 4096;
// prune keeps at most this many, dropping from the front of the list.
const size_t MAX_COOKIES = 300;
// Above what save writes for MAX_COOKIES cookies taken from fields of MAX_COOKIE_BYTES
// (every byte escaped in six, at worst): a larger file is no cookie file of ours.
const size_t MAX_COOKIE_FILE_BYTES = 8 * 1024 * 1024;

// Strips spaces and tabs only, at both ends: " a b\t" becomes "a b".
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// ASCII letters only; every other byte, UTF-8 included, is left as it is.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool isIPLiteral(const std::string& host) {
  if (host.find(':') != std::string::npos || (!host.empty() && host[0] == '[')) return true;
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

// Suffix match on a label boundary: "a.example.com" matches "example.com" but "badexample.com"
// does not, because the byte before the suffix must be a dot. An IP literal matches only itself.
bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  if (isIPLiteral(host) || host.size() <= domain.size()) return false;
  return host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// A prefix match that must end a segment: cookie path "/docs" matches "/docs/a" but not "/docsx",
// and "/docs/" matches "/docs/x".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The request path's directory: "/a/b/c" gives "/a/b", "/a" gives "/", and an empty or relative
// path gives "/".
std::string defaultPath(const std::string& requestPath) {
  if (requestPath.empty() || requestPath[0] != '/') return "/";
  const size_t slash = requestPath.rfind('/');
  return slash == 0 ? "/" : requestPath.substr(0, slash);
}

}  // namespace

CookieStore& CookieStore::shared() {
  // Made with new and never deleted, so the store is never destroyed, not even at exit.
  static CookieStore* store = new CookieStore;
  return *store;
}

// Each value is split on ';': the first part must be name=value with a non-empty name, and the
// rest are attributes. Every header is handled before pruning and saving, which happen once per
// call.
void CookieStore::setCookiesFromHeaders(const std::vector<std::string>& values, const URL& url) {
  if (url.empty()) return;
  const double now = RunLoop::main().wallTime();
  const std::string host = lower(url.host());
  bool changed = false;
  for (const std::string& value : values) {
    if (value.size() > MAX_COOKIE_BYTES) continue;
    std::vector<std::string> parts;
    std::stringstream in(value);
    for (std::string p; std::getline(in, p, ';');) parts.push_back(p);
    if (parts.empty()) continue;
    const size_t eq = parts[0].find('=');
    if (eq == std::string::npos) continue;
    Cookie cookie;
    cookie.name = trim(parts[0].substr(0, eq));
    cookie.value = trim(parts[0].substr(eq + 1));
    if (cookie.name.empty()) continue;
    // Defaults: the request host and the directory of the request path, until Domain or Path
    // replace them.
    cookie.domain = host;
    cookie.path = defaultPath(url.path());
    bool haveMaxAge = false, expired = false, refused = false;
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string attr = trim(parts[i]);
      const size_t aeq = attr.find('=');
      const std::string key = lower(trim(attr.substr(0, aeq)));
      const std::string val = aeq == std::string::npos ? std::string() : trim(attr.substr(aeq + 1));
      // Expires is ignored once a Max-Age has been read, and a later Max-Age overwrites it. A date
      // curl_getdate cannot read leaves the cookie as it was.
      if (key == "expires" && !haveMaxAge) {
        const time_t t = curl_getdate(val.c_str(), nullptr);
        if (t != -1) {
          cookie.expires = double(t);
          expired = cookie.expires <= now;
        }
      } else if (key == "max-age") {
        char* end = nullptr;
        const long long seconds = std::strtoll(val.c_str(), &end, 10);
        // Max-Age must be an integer with nothing after it, so "10s" is ignored. At now 1000,
        // Max-Age=3600 gives an expiry of 4600. Zero or below marks the cookie expired and stores
        // 1, a time already past.
        if (!val.empty() && end && *end == 0) {
          haveMaxAge = true;
          expired = seconds <= 0;
          cookie.expires = expired ? 1 : now + double(seconds);
        }
      } else if (key == "domain" && !val.empty()) {
        // A leading dot is dropped. The domain must be the host or one of its parents: from
        // "a.example.com", Domain=other.com refuses the cookie. hostOnly holds only when the
        // domain equals the host.
        std::string domain = lower(val[0] == '.' ? val.substr(1) : val);
        if (domain.empty() || !domainMatches(host, domain)) refused = true;
        cookie.domain = domain;
        cookie.hostOnly = domain == host;
      } else if (key == "path" && !val.empty() && val[0] == '/') {
        cookie.path = val;
      } else if (key == "secure") {
        cookie.secure = true;
      } else if (key == "httponly") {
        cookie.httpOnly = true;
      }
    }
    if (refused) continue;
    auto same = [&](const Cookie& c) { return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path; };
    // Name, domain and path together identify a cookie. A new one replaces the old; an expired one
    // only removes it, which is how a server deletes a cookie. changed is set even when nothing
    // was removed.
    m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(), same), m_cookies.end());
    if (!expired) m_cookies.push_back(cookie);
    changed = true;
  }
  if (changed) {
    prune(now);
    save();
  }
}

// Cookies with expiry 0 never expire here. Secure ones go only to https, host-only ones only to
// their exact host, and an empty request path counts as "/".
std::vector<Cookie> CookieStore::cookiesForURL(const URL& url) const {
  std::vector<Cookie> found;
  if (url.empty()) return found;
  const double now = RunLoop::main().wallTime();
  const std::string host = lower(url.host());
  const bool https = url.scheme() == "https";
  for (const Cookie& c : m_cookies) {
    if (c.expires != 0 && c.expires <= now) continue;
    if (c.secure && !https) continue;
    if (c.hostOnly ? host != c.domain : !domainMatches(host, c.domain)) continue;
    if (!pathMatches(url.path().empty() ? "/" : url.path(), c.path)) continue;
    found.push_back(c);
  }
  // Longest path first; the sort is stable, so ties keep their order in the store.
  std::stable_sort(found.begin(), found.end(), [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return found;
}

// Two cookies a and b give "a=1; b=2".
std::string CookieStore::cookieHeaderForURL(const URL& url) const {
  std::string header;
  for (const Cookie& c : cookiesForURL(url)) {
    if (!header.empty()) header += "; ";
    header += c.name + "=" + c.value;
  }
  return header;
}

void CookieStore::deleteAllCookies() {
  m_cookies.clear();
  save();
}

// Removes, by name, domain and path, exactly the cookies that would be sent to this URL; those of
// other hosts or paths stay. When none match, nothing is saved.
void CookieStore::deleteCookiesForURL(const URL& url) {
  const std::vector<Cookie> going = cookiesForURL(url);
  if (going.empty()) return;
  m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                 [&](const Cookie& c) {
                                   for (const Cookie& g : going)
                                     if (g.name == c.name && g.domain == c.domain && g.path == c.path) return true;
                                   return false;
                                 }),
                  m_cookies.end());
  save();
}

// Expired cookies go first. Cookies are appended as they are set, so the cut beyond MAX_COOKIES
// drops the ones set longest ago.
void CookieStore::prune(double now) {
  m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                 [&](const Cookie& c) { return c.expires != 0 && c.expires <= now; }),
                  m_cookies.end());
  if (m_cookies.size() > MAX_COOKIES) m_cookies.erase(m_cookies.begin(), m_cookies.end() - MAX_COOKIES);
}

// The file is recorded even when reading fails, so the next save writes it. A missing, oversized
// or unparsable file leaves the store as it is; parsing with exceptions off yields a value that is
// no array.
void CookieStore::setStorageFile(const std::string& path) {
  m_file = path;
  if (path.empty()) return;
  std::string text;
  if (!readFile(path, MAX_COOKIE_FILE_BYTES, text)) return;
  const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
  if (!stored.is_array()) return;
  const double now = RunLoop::main().wallTime();
  for (const nlohmann::json& item : stored) {
    if (!item.is_object()) continue;
    Cookie c;
    try {
      c.name = item.at("name").get<std::string>();
      c.value = item.at("value").get<std::string>();
      c.domain = item.at("domain").get<std::string>();
      c.path = item.at("path").get<std::string>();
      c.hostOnly = item.at("hostOnly").get<bool>();
      c.secure = item.at("secure").get<bool>();
      c.httpOnly = item.at("httpOnly").get<bool>();
      c.expires = item.at("expires").get<double>();
    } catch (const nlohmann::json::exception&) {
      continue;  // a damaged entry is dropped
    }
    // A stored entry whose expiry is past is skipped, and so is one with expiry 0, which save
    // never writes.
    if (c.name.empty() || c.path.empty() || c.path[0] != '/' || c.expires <= now) continue;
    auto same = [&](const Cookie& k) { return k.name == c.name && k.domain == c.domain && k.path == c.path; };
    // A cookie already in the store wins over one from the file with the same name, domain and
    // path.
    if (std::none_of(m_cookies.begin(), m_cookies.end(), same)) m_cookies.push_back(c);
  }
  prune(now);
}

// Expiring cookies only; the file is replaced whole, and a new one is private.
void CookieStore::save() const {
  // With no file set, the cookies live only in memory.
  if (m_file.empty()) return;
  nlohmann::json stored = nlohmann::json::array();
  for (const Cookie& c : m_cookies) {
    // Cookies with expiry 0 are not written, so they last only as long as the process.
    if (c.expires == 0) continue;
    stored.push_back({{"name", c.name}, {"value", c.value}, {"domain", c.domain}, {"path", c.path}, {"hostOnly", c.hostOnly},
                      {"secure", c.secure}, {"httpOnly", c.httpOnly}, {"expires", c.expires}});
  }
  // Owner-only: the cookies sign the player in. For the same reason a failure names
  // the file and the error, never what was in it.
  if (!replaceFile(m_file, stored.dump(), 0600))
    systemLog("Cookies", "cannot save the cookies in " + m_file + ": " + std::strerror(errno));
}

}  // namespace platform
