#include "LauncherImpl.h"

#include <platform/urlopener.h>

#include <string>

namespace pf {

bool LauncherImpl::openURL(const lang::String& url) {
  // By length, not c_str(): a URL may be longer than the ring buffer behind it.
  return platform::openURL(std::string(url.data(), static_cast<std::size_t>(url.length())));
}

}  // namespace pf
