/*
 * Sets the cached images' memory budget when a run object is built and gives the pool back when it
 * goes. The constructor turns the memory figures into a budget through the BudgetFor functions and
 * MarginFor, and applies it only when no cached image is alive and no budget is pinned. Two
 * process-wide values link the runs: the atomic pin flag, and a mutex-guarded count whose first
 * and last run install and remove the promised-memory callback.
 */
#include "velquin/production/run/cache_file_init.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <wx/intl.h>
#include <wx/log.h>

#include "cached_file_image/cfimage_manager.h"
#include "platform/memory.h"

namespace velquin {

namespace {

std::atomic<bool> g_pinned{false};

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kMinimumBudget = std::uint64_t(1) << 31;
constexpr std::uint64_t kSmallestMargin = 512 * kMiB;

// Runs alive; while there is one, what the cached images may still take is promised memory.
std::mutex g_runsMutex;
int g_runs = 0;

std::uint64_t OutstandingBudget() {
  const CFImageManager& m = CFImageManager::Instance();
  // A negative budget counts as 0, since the cast to unsigned would make it huge.
  const auto budget = static_cast<std::uint64_t>(std::max<std::int64_t>(m.MemoryBudget(), 0));
  const std::uint64_t held = m.BlocksInUse() * static_cast<std::uint64_t>(CFImageManager::kBlockSize);
  return budget > held ? budget - held : 0;
}

}  // namespace

const char* const CacheFileInit::kNotEnoughMemory = wxTRANSLATE(
    "There is not enough free memory for this panorama. Close other programs or choose a "
    "smaller size, then try again.");

std::uint64_t CacheFileInit::BudgetFor(std::uint64_t totalPhysical) {
  if (totalPhysical == 0) return kMinimumBudget;
  return static_cast<std::uint64_t>(0.75 * static_cast<double>(totalPhysical));
}

// The two sides meet at 8 GiB, where a sixteenth is 512 MiB; a 16 GiB machine keeps 1 GiB.
std::uint64_t CacheFileInit::MarginFor(std::uint64_t totalPhysical) {
  return std::max(kSmallestMargin, totalPhysical / 16);
}

std::uint64_t CacheFileInit::BudgetFor(std::uint64_t totalPhysical, std::uint64_t available) {
  const std::uint64_t ceiling = BudgetFor(totalPhysical);
  if (totalPhysical == 0) return ceiling;  // nothing known: the fixed budget
  const std::uint64_t margin = MarginFor(totalPhysical);
  // With 16 GiB of which 10 are available, the ceiling is 12 and the margin 1, so the budget is 9
  // GiB. Availability at or below the margin gives 0 instead of wrapping.
  return std::min(ceiling, available > margin ? available - margin : 0);
}

CacheFileInit::CacheFileInit() {
  CFImageManager& manager = CFImageManager::Instance();
  const VQ::Platform::MemoryStatus memory = VQ::Platform::QueryMemoryStatus();
  const std::uint64_t physical = memory.totalPhysical;
  std::uint64_t budget = BudgetFor(physical, memory.availVirtual);
  const bool alone = manager.ImageCount() == 0;
  if (alone && !g_pinned.load() && budget < kSmallestBudget) {
    wxLogMessage("not enough memory for a run: %llu MB available, %llu MB kept free, a cache of "
                 "at least %llu MB needed",
                 static_cast<unsigned long long>(memory.availVirtual / kMiB),
                 static_cast<unsigned long long>(MarginFor(physical) / kMiB),
                 static_cast<unsigned long long>(kSmallestBudget / kMiB));
    // Thrown before the manager or the run count is touched: no destructor runs for an object
    // whose constructor threw, so the count stays balanced.
    throw std::runtime_error(kNotEnoughMemory);
  }
  if (alone) {
    if (!g_pinned.load()) manager.SetMemoryBudget(static_cast<std::int64_t>(budget));
    // Keeps the budget in force and replaces the pool by one of 1 MiB blocks.
    manager.Reset();
  }
  if (g_pinned.load() || !alone) budget = static_cast<std::uint64_t>(manager.MemoryBudget());
  {
    std::lock_guard<std::mutex> lock(g_runsMutex);
    if (g_runs++ == 0) VQ::Platform::SetPromisedMemory(OutstandingBudget);
  }
  wxLogMessage("physical Memory size: %llu", static_cast<unsigned long long>(physical));
  wxLogMessage("available memory: %llu", static_cast<unsigned long long>(memory.availVirtual));
  wxLogMessage("cache size: %llu, block: %llu", static_cast<unsigned long long>(budget),
               static_cast<unsigned long long>(CFImageManager::kBlockSize));
  std::printf("cachedfile init\n");
}

CacheFileInit::~CacheFileInit() {
  {
    // The lock covers both the count and the callback, so a run starting at this moment cannot
    // have its callback removed.
    std::lock_guard<std::mutex> lock(g_runsMutex);
    if (--g_runs == 0) VQ::Platform::SetPromisedMemory(nullptr);
  }
  CFImageManager& manager = CFImageManager::Instance();
  if (manager.ImageCount() == 0) manager.ReleasePool();
}

bool CacheFileInit::PinBudget(std::int64_t bytes) {
  if (!CFImageManager::Instance().SetMemoryBudget(bytes)) return false;
  g_pinned.store(true);
  return true;
}

// Clears only the flag; the manager keeps the pinned budget until a later run that finds no cached
// image sets its own.
void CacheFileInit::UnpinBudget() { g_pinned.store(false); }

bool CacheFileInit::BudgetPinned() { return g_pinned.load(); }

}  // namespace velquin
