#pragma once
// A source of the current time that tests can replace: code that measures elapsed time takes a
// `const Clock*` (none: the system clock) instead of reading the time itself. Any thread.
#include <cstdint>

namespace VQ::Platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale; only differences mean anything.
  virtual std::int64_t NowMilliseconds() const = 0;
};

// The process's monotonic clock.
const Clock& SystemClock();

// `clock`, or the system clock when it is null.
inline const Clock& ClockOrSystem(const Clock* clock) { return clock ? *clock : SystemClock(); }

}  // namespace VQ::Platform
