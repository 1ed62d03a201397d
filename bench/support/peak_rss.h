#pragma once
// Peak resident memory of the benchmark process, as the memory figures of the benchmarks read
// it: VmHWM of /proc/self/status, reset by writing 5 to /proc/self/clear_refs.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace VQ::Bench {

// Peak resident set since the last ResetPeakRss, in bytes; -1 when it cannot be read.
inline std::int64_t PeakRss() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return -1;
}

inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace VQ::Bench
