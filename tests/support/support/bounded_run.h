#pragma once
// Runs a piece of a test in a child process with a ceiling on its address space and a
// watchdog, so that a reader that would allocate gigabytes fails instead of swapping, and one
// that would loop for ever is stopped and reported, without taking the test program with it.
#include <cstdint>
#include <functional>
#include <string>

namespace VQ::Test {

struct BoundedRun {
  bool finished = false;     // the child returned from `fn`
  bool timedOut = false;     // the watchdog stopped it
  int signal = 0;            // the signal that ended it otherwise (0: none)
  std::string output;        // what `fn` returned
};

// `fn` runs in a forked child whose address space may grow by at most `extraBytes` beyond what
// this process has mapped now (no ceiling under the address or thread sanitizer, whose shadow
// memory needs more), and which the watchdog ends after `seconds`. Exceptions leaving `fn` are reported in
// `output` as "exception: <what>".
BoundedRun RunBounded(const std::function<std::string()>& fn, std::uint64_t extraBytes,
                      unsigned seconds);

// Describes the outcome for an assertion message.
std::string Describe(const BoundedRun& run);

}  // namespace VQ::Test
