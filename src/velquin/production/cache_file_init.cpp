/*
 * Fits the image manager's memory budget to the machine when a run starts and empties its pool
 * when the run ends. Both steps are skipped while images are alive. One process-wide flag tells
 * the constructor to leave a pinned budget alone.
 */
#include "velquin/production/cache_file_init.h"

#include <atomic>
#include <cstdio>

#include <wx/log.h>

#include "cached_file_image/cfimage_manager.h"
#include "platform/memory.h"

namespace velquin {

namespace {

std::atomic<bool> g_pinned{false};

constexpr std::uint64_t kMinimumBudget = std::uint64_t(1) << 31;

}  // namespace

std::uint64_t CacheFileInit::BudgetFor(std::uint64_t totalPhysical) {
  if (totalPhysical == 0) return kMinimumBudget;
  // For example, 16 GiB of memory gives a budget of 12 GiB.
  return static_cast<std::uint64_t>(0.75 * static_cast<double>(totalPhysical));
}

CacheFileInit::CacheFileInit() {
  CFImageManager& manager = CFImageManager::Instance();
  const std::uint64_t physical = VQ::Platform::QueryMemoryStatus().totalPhysical;
  std::uint64_t budget = BudgetFor(physical);
  if (manager.ImageCount() == 0) {
    if (!g_pinned.load()) manager.SetMemoryBudget(static_cast<std::int64_t>(budget));
    // Keeps the budget in force and replaces the pool by one of 1 MiB blocks.
    manager.Reset();
  }
  // Makes the log show the pinned budget in force, not the computed one.
  if (g_pinned.load()) budget = static_cast<std::uint64_t>(manager.MemoryBudget());
  wxLogMessage("physical Memory size: %llu", static_cast<unsigned long long>(physical));
  wxLogMessage("cache size: %llu, block: %llu", static_cast<unsigned long long>(budget),
               static_cast<unsigned long long>(CFImageManager::kBlockSize));
  std::printf("cachedfile init\n");
}

CacheFileInit::~CacheFileInit() {
  CFImageManager& manager = CFImageManager::Instance();
  if (manager.ImageCount() == 0) manager.ReleasePool();
}

bool CacheFileInit::PinBudget(std::int64_t bytes) {
  // The flag is set only after the manager accepts, so a refused call leaves an earlier pin
  // unchanged.
  if (!CFImageManager::Instance().SetMemoryBudget(bytes)) return false;
  g_pinned.store(true);
  return true;
}

void CacheFileInit::UnpinBudget() { g_pinned.store(false); }

bool CacheFileInit::BudgetPinned() { return g_pinned.load(); }

}  // namespace velquin
