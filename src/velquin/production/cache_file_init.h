#pragma once
// Sizes the process-wide block pool of the cached images for one production run and gives the
// pool's memory back when the run ends: construct one for the length of the run.
//
// Budget: three quarters of the machine's physical memory as QueryMemoryStatus reports it
// (MemTotal already capped by the cgroup limit), or 2 GiB when the query gives 0. A budget a
// program pinned (PinBudget: a command-line budget, a benchmark's) stays in force instead.
// The manager changes its budget and pool only while no cached image exists; a run that
// starts while another holds images renders within the pool as it is.
//
// Threads: any thread; the manager guards itself.
#include <cstdint>

namespace velquin {

class CacheFileInit {
 public:
  // Sets the budget (unless pinned) and a fresh pool of 1 MiB blocks when no cached image is
  // alive; logs the memory and the budget and prints "cachedfile init" in every case.
  CacheFileInit();
  // Recreates the pool empty, returning its memory, when no cached image is alive.
  ~CacheFileInit();
  CacheFileInit(const CacheFileInit&) = delete;
  CacheFileInit& operator=(const CacheFileInit&) = delete;

  // The budget for `totalPhysical` bytes of memory.
  static std::uint64_t BudgetFor(std::uint64_t totalPhysical);
  // Sets `bytes` as the budget now and keeps it through later runs; false (nothing pinned)
  // when the manager refuses, that is while a cached image exists.
  static bool PinBudget(std::int64_t bytes);
  static void UnpinBudget();
  static bool BudgetPinned();
};

}  // namespace velquin
