#pragma once
// Sizes the process-wide block pool of the cached images for one production run and gives the
// pool's memory back when the run ends: construct one for the length of the run.
//
// Budget: three quarters of the machine's physical memory as QueryMemoryStatus reports it
// (MemTotal already capped by the cgroup limit), but never more than the memory available
// when the run starts (MemAvailable within the cgroup's room, the address-space limit and the
// run's memory limit) less a margin (MarginFor) for everything else the run holds; 2 GiB when
// the query gives 0. The cached images spill to their swap files beyond it. A run whose budget
// would be below kSmallestBudget stops at once with kNotEnoughMemory. A budget a program pinned
// (PinBudget: a command-line budget, a benchmark's) stays in force instead. The manager changes
// its budget and pool only while no cached image exists; a run that starts while another holds
// images renders within the pool as it is.
//
// While a run lives, the part of the budget the cached images do not hold yet is promised
// memory (SetPromisedMemory): the render planner and the other users of the memory figures do
// not plan with it.
//
// Threads: any thread; the manager guards itself.
#include <cstdint>

namespace velquin {

class CacheFileInit {
 public:
  // Sets the budget (unless pinned) and a fresh pool of 1 MiB blocks when no cached image is
  // alive; logs the memory and the budget and prints "cachedfile init" in every case. Throws
  // std::runtime_error(kNotEnoughMemory) when the memory available cannot hold a run.
  CacheFileInit();
  // Recreates the pool empty, returning its memory, when no cached image is alive.
  ~CacheFileInit();
  CacheFileInit(const CacheFileInit&) = delete;
  CacheFileInit& operator=(const CacheFileInit&) = delete;

  // The budget for `totalPhysical` bytes of memory: the ceiling.
  static std::uint64_t BudgetFor(std::uint64_t totalPhysical);
  // The budget for that much memory of which `available` bytes are free.
  static std::uint64_t BudgetFor(std::uint64_t totalPhysical, std::uint64_t available);
  // The memory left to the rest of a run: 512 MiB, or a sixteenth of the memory when more.
  static std::uint64_t MarginFor(std::uint64_t totalPhysical);
  static constexpr std::uint64_t kSmallestBudget = std::uint64_t(256) << 20;
  // The message of a run that cannot fit, in English (translated where it is shown).
  static const char* const kNotEnoughMemory;
  // Sets `bytes` as the budget now and keeps it through later runs; false (nothing pinned)
  // when the manager refuses, that is while a cached image exists.
  static bool PinBudget(std::int64_t bytes);
  static void UnpinBudget();
  static bool BudgetPinned();
};

}  // namespace velquin
