// The URL opener's recording back end: opens nothing, keeps every URL it is given.

#include "urlopener/urlopener_backend.h"

#include <platform/urlopener.h>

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
const URLOpenerBackend urlOpenerBackend = {"headless", &record};
}

}  // namespace platform
