/*
 * Supplies the process-wide Clock on top of std::chrono::steady_clock, which wall-clock changes do
 * not move.
 */
#include "platform/clock.h"

#include <chrono>

namespace VQ::Platform {

namespace {

class SteadyClock : public Clock {
 public:
  std::int64_t NowMilliseconds() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

const Clock& SystemClock() {
  // Built on the first call; C++ makes that initialisation thread-safe.
  static const SteadyClock clock;
  return clock;
}

}  // namespace VQ::Platform
