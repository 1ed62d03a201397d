/*
 * Holds the process-wide pass limits behind one mutex and compares a pass's byte estimate with the
 * memory the platform reports as available.
 */
#include "scubicsphere/pass_control.h"

#include "platform/memory.h"

namespace VQ::SCubicSphere {
namespace {
std::mutex g_limitsMutex;
WholePassLimits g_limits;
}  // namespace

WholePassLimits CurrentWholePassLimits() {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  // Returned by value: callers keep a consistent snapshot after the lock ends.
  return g_limits;
}

void SetWholePassLimits(const WholePassLimits& limits) {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  g_limits = limits;
}

bool WholePassFits(double bytes) {
  return bytes <= static_cast<double>(VQ::Platform::QueryMemoryStatus().availVirtual);
}

}  // namespace VQ::SCubicSphere
