#ifndef PLATFORM_COOKIES_H
#define PLATFORM_COOKIES_H

// The shared cookie store: the cookies that services set through "Set-Cookie", kept by
// the rules browsers keep them by (host-only or domain cookies, paths, "Secure",
// expiry), and chosen for each request by the same rules. The URL connections
// (platform/urlconnection.h) store what answers set and send what a request's address
// may see.
//
// Cookies with an expiry date outlive the process when a storage file is set: they are
// written there (owner-only permissions, replaced atomically) after every change and
// read back by setStorageFile; a write that fails is said in the system log ("Cookies:"
// with the file and the error), and the cookies stay in memory. Session cookies (no
// expiry) live in memory only.
//
// Main thread only. Cookie values are secrets of the service: never logged.

#include <platform/urlconnection.h>

#include <string>
#include <vector>

namespace platform {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;     ///< the host it was set for, or the "Domain" attribute's
  std::string path = "/";
  bool hostOnly = true;   ///< sent only to exactly domain, not to its subdomains
  bool secure = false;    ///< sent only over https
  bool httpOnly = false;
  double expires = 0;     ///< seconds since 1970; 0 for a session cookie
};

class CookieStore {
 public:
  static CookieStore& shared();

  /// Takes the values of the "Set-Cookie" fields of an answer from url. A value that
  /// names a domain the address is not within, is longer than 4096 bytes or has no
  /// name is ignored; one whose expiry has passed removes the cookie of that name,
  /// domain and path.
  void setCookiesFromHeaders(const std::vector<std::string>& setCookieValues, const URL& url);

  /// The unexpired cookies a request to url carries, longer paths first.
  std::vector<Cookie> cookiesForURL(const URL& url) const;
  /// Them as the value of a "Cookie" field ("a=1; b=2"); "" when there are none.
  std::string cookieHeaderForURL(const URL& url) const;

  void deleteAllCookies();
  /// Removes every cookie a request to url would carry (a sign-out).
  void deleteCookiesForURL(const URL& url);
  /// Every stored cookie, expired ones included until they are next pruned. For tests.
  const std::vector<Cookie>& allCookies() const { return m_cookies; }

  /// Keeps expiring cookies in that file from now on, first reading what it holds (a
  /// missing or unreadable file, or one over 8 MiB, holds none). "" stops keeping them.
  void setStorageFile(const std::string& path);

 private:
  std::vector<Cookie> m_cookies;
  std::string m_file;  // "" when cookies are not kept

  void prune(double now);
  void save() const;
};

}  // namespace platform

#endif
