#pragma once
// Polling with a timeout; tests never sleep for a fixed time to wait for a result.
#include <chrono>
#include <functional>

namespace VQ::Test {

// Calls `pred` (and processes pending wx events in between) until it holds or `ms` pass.
bool WaitFor(const std::function<bool()>& pred, int ms = 5000);

}  // namespace VQ::Test
