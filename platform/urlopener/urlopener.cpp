// The URL opener: which URLs may be handed on, and the back-end table.

#include "urlopener/urlopener_backend.h"

#include <platform/urlconnection.h>
#include <platform/urlopener.h>

#include <cstring>

namespace platform {

namespace {

const URLOpenerBackend* const s_backends[] = {
    &sdl::urlOpenerBackend,
    &headless::urlOpenerBackend,
};

// Until an application chooses, URLs are only recorded: a program that never made an
// application (a test) must not reach the desktop.
const URLOpenerBackend* s_current = &headless::urlOpenerBackend;

const std::size_t MAX_URL_LENGTH = 4096;

std::size_t s_handedOn = 0;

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
  if (url.empty() || url.size() > MAX_URL_LENGTH || !URL::hasOnlyURLCharacters(url)) return false;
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

bool selectURLOpenerBackend(const char* name) {
  if (!name) return false;
  for (const URLOpenerBackend* backend : s_backends) {
    if (std::strcmp(backend->name, name) == 0) {
      s_current = backend;
      return true;
    }
  }
  return false;
}

const char* urlOpenerBackendName() { return s_current->name; }

}  // namespace platform
