#pragma once
// A clock that stands still until the test moves it, for code that takes a
// `const VQ::Platform::Clock*`. Any thread.
#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace VQ::Test {

class ManualClock : public VQ::Platform::Clock {
 public:
  // Starts away from 0 so that a "never set" time of 0 stays distinguishable.
  explicit ManualClock(std::int64_t start_ms = 1000000) : now_ms_(start_ms) {}
  std::int64_t NowMilliseconds() const override { return now_ms_.load(); }
  void AdvanceMilliseconds(std::int64_t ms) { now_ms_ += ms; }
  void AdvanceSeconds(std::int64_t s) { now_ms_ += s * 1000; }

 private:
  std::atomic<std::int64_t> now_ms_;
};

}  // namespace VQ::Test
