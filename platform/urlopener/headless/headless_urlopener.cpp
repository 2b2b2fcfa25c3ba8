// The recording URL back end: opens nothing, keeps every URL it is given.

#include "url/url_backend.h"

#include <platform/url.h>

#include <vector>

namespace platform {

namespace {

std::vector<std::string> s_recorded;

bool record(const std::string& url) {
  s_recorded.push_back(url);
  return true;
}

}  // namespace

std::vector<std::string> recordedURLs() { return s_recorded; }

void clearRecordedURLs() { s_recorded.clear(); }

namespace headless {
const UrlBackend urlBackend = {"headless", &record};
}

}  // namespace platform
