/*
 * Reads the wall clock through gettimeofday as microseconds since the epoch.
 */
#include <lang/System.h>

#include <sys/time.h>

namespace lang {

std::int64_t System::currentTimeMicros() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return std::int64_t(tv.tv_sec) * 1000000 + std::int64_t(tv.tv_usec);
}

}  // namespace lang
