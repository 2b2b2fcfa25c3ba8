#ifndef LANG_SYSTEM_H
#define LANG_SYSTEM_H

#include <cstdint>

namespace lang {

/// The clock.
class System {
 public:
  /// Wall-clock time in microseconds since 1970-01-01 00:00 UTC. It follows changes of
  /// the system time, so measure durations as the difference of two nearby readings.
  static std::int64_t currentTimeMicros();
};

}  // namespace lang

#endif
