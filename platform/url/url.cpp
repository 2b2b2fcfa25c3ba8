// The URL facility: which URLs may be handed on, and the back-end table.

#include "url/url_backend.h"

#include <platform/url.h>

#include <cstring>

namespace platform {

namespace {

const UrlBackend* const s_backends[] = {
    &sdl::urlBackend,
    &headless::urlBackend,
};

// Until an application chooses, URLs are only recorded: a program that never made an
// application (a test) must not reach the desktop.
const UrlBackend* s_current = &headless::urlBackend;

const std::size_t MAX_URL_LENGTH = 4096;

std::size_t s_handedOn = 0;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The unreserved and reserved characters of a URL; "%" is checked on its own.
bool isURLCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

// The length of the scheme prefix ("http://", "https://" or "mailto:") that url starts
// with, in any case, or 0.
std::size_t schemeLength(const std::string& url) {
  static const char* const SCHEMES[] = {"http://", "https://", "mailto:"};
  for (const char* scheme : SCHEMES) {
    std::size_t n = std::strlen(scheme);
    if (url.size() >= n && strncasecmp(url.c_str(), scheme, n) == 0) return n;
  }
  return 0;
}

}  // namespace

bool isOpenableURL(const std::string& url) {
  if (url.empty() || url.size() > MAX_URL_LENGTH) return false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    if (c == '%') {
      if (i + 2 >= url.size() || !isHexDigit(url[i + 1]) || !isHexDigit(url[i + 2])) return false;
      i += 2;
    } else if (!isURLCharacter(c)) {
      return false;
    }
  }
  std::size_t prefix = schemeLength(url);
  if (prefix == 0) return false;
  // http and https need a host: the authority up to the path, query or fragment. mailto
  // needs an address.
  std::size_t end = url[prefix - 1] == '/' ? url.find_first_of("/?#", prefix) : url.size();
  if (end == std::string::npos) end = url.size();
  return end > prefix;
}

bool openURL(const std::string& url) {
  if (!isOpenableURL(url)) return false;
  ++s_handedOn;
  return s_current->open(url);
}

std::size_t handedOnURLCount() { return s_handedOn; }

bool selectURLBackend(const char* name) {
  if (!name) return false;
  for (const UrlBackend* backend : s_backends) {
    if (std::strcmp(backend->name, name) == 0) {
      s_current = backend;
      return true;
    }
  }
  return false;
}

const char* urlBackendName() { return s_current->name; }

}  // namespace platform
