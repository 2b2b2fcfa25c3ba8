// The client's lines in the system log.

#include <system/VTConfig.h>
#include <system/VTLog.h>

#include <platform/log.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts each VTCheckFailed call for VTFailedCheckCount. It is atomic because a background write
// may report a failed check from another thread.
std::atomic<long> s_failedChecks{0};

// Formats into a 512-byte stack buffer first. A longer text is formatted again from a copy of
// args, because the first vsnprintf consumes them. An encoding error logs fmt itself.
std::string format(const char* fmt, va_list args) {
  va_list again;
  va_copy(again, args);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, fmt, args);
  std::string text;
  if (n < 0) {
    text = fmt;
  } else if (size_t(n) < sizeof small) {
    text.assign(small, size_t(n));
  } else {
    // n excludes the terminating NUL, so the buffer gets one byte more.
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, again);
    text.assign(big.data(), size_t(n));
  }
  va_end(again);
  return text;
}

}  // namespace

void VTLog(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args);
  va_end(args);
  platform::systemLog(VTConfig::LOG_TAG, text);
}

bool VTCheckFailed(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args);
  va_end(args);
  ++s_failedChecks;
  platform::systemLog(VTConfig::LOG_TAG, text);
  return false;
}

long VTFailedCheckCount() { return s_failedChecks.load(); }
