#pragma once
// Peak resident memory of the benchmark process in the benchmarks' terms (the platform layer
// reads VmHWM and resets it).
#include <cstdint>

#include "platform/memory.h"

namespace VQ::Bench {

// Peak resident set since the last ResetPeakRss, in bytes; -1 when it cannot be read.
inline std::int64_t PeakRss() {
  const std::uint64_t bytes = VQ::Platform::PeakResidentBytes();
  return bytes ? static_cast<std::int64_t>(bytes) : -1;
}

inline void ResetPeakRss() { VQ::Platform::ResetPeakResident(); }

}  // namespace VQ::Bench
