#pragma once
// Memory figures of the operating system, as the render planner and the cached-image budget
// read them. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace VQ::Platform {

struct MemoryStatus {
  std::uint64_t totalPhysical = 0;  // bytes; MemTotal capped by the cgroup limit
  std::uint64_t availPhysical = 0;  // bytes; MemAvailable capped by what the cgroup still allows
  std::uint64_t totalVirtual = 0;   // bytes; the address space, capped by RLIMIT_AS
  std::uint64_t availVirtual = 0;   // bytes; availPhysical capped by what RLIMIT_AS still allows
};

// The raw inputs the status is computed from; tests build these by hand.
struct MemorySources {
  std::string meminfo;                      // text of /proc/meminfo
  std::optional<std::uint64_t> cgroupLimit; // bytes, none when unlimited
  std::optional<std::uint64_t> cgroupUsage; // bytes in use by the cgroup
  std::optional<std::uint64_t> asLimit;     // RLIMIT_AS in bytes, none when unlimited
  std::uint64_t vmSize = 0;                 // this process's address-space use in bytes
};

MemoryStatus ComputeMemoryStatus(const MemorySources& src);
MemorySources ReadMemorySources();

// The live status, or the override a test installed; either capped by the memory limit and
// less the promised memory.
MemoryStatus QueryMemoryStatus();
void SetMemoryStatusOverride(std::optional<MemoryStatus> status);

// The memory a run is told to stay within: from then on the available figures of
// QueryMemoryStatus never exceed `bytes` (0: no limit, the default), so the render planner, the
// whole-image render's check and the photo searches plan from at most that much. The machine's
// own figures still hold where they are lower.
void SetMemoryLimit(std::uint64_t bytes);
std::uint64_t MemoryLimit();

// Memory this process has promised to a store that takes it as it goes (a budget less what the
// store already holds): the available figures of QueryMemoryStatus leave it out, so that no
// planner counts on memory the store will still take. `outstanding` is called without any lock
// of this module held; an empty function clears it.
void SetPromisedMemory(std::function<std::uint64_t()> outstanding);

// Total physical memory in bytes, 0 when it cannot be read.
std::uint64_t TotalPhysicalMemory();

// Makes the allocator give every block of 1 MiB or more its own mapping, returned to the
// system when freed. Its default raises that bound to the largest block freed so far, after
// which photo-sized buffers freed by one thread stay in its arena, and many threads that each
// work on a photo hold many of them. Call once, first thing in main.
void ReturnLargeBlocksAtOnce();

// Hands the heap's free pages back to the system. Photo-sized buffers freed by a finished job
// otherwise stay resident in the allocator's arenas and add to the next job's peak.
void ReleaseFreeHeap();

// Hands the whole pages inside [begin, begin + bytes) back to the system; they read as zero
// afterwards. For a large buffer whose parts are done with one after another on several
// threads: its pages are then freed side by side with the work, not all at once when the
// buffer is freed.
void ReleasePages(void* begin, std::size_t bytes);
// The same for a buffer about to be freed, its pages shared out among the OpenMP threads: one
// thread alone takes milliseconds to unmap a large one while the others wait.
void ReleasePagesSideBySide(void* begin, std::size_t bytes);

// Peak resident memory of this process (VmHWM) in bytes since it started or since the last
// ResetPeakResident; 0 when it cannot be read. For benchmarks.
std::uint64_t PeakResidentBytes();
// Starts a new peak at the current resident size (Linux 4.0 on).
void ResetPeakResident();

// A "Key:   1234 kB" field of a /proc/meminfo text in bytes.
std::optional<std::uint64_t> ParseMeminfoField(const std::string& text, const std::string& key);
// A cgroup memory.max / memory.limit_in_bytes text; "max" and absurd v1 figures mean no limit.
std::optional<std::uint64_t> ParseCgroupLimit(const std::string& text);

}  // namespace VQ::Platform
