/*
 * Works out how much memory the process may still use, and gives freed memory back to the system.
 * ReadMemorySources gathers the kernel's raw figures, ComputeMemoryStatus turns them into one
 * status without any system access, and QueryMemoryStatus then applies the configured limit and
 * the promised memory. An override replaces the measured figures, but the limit and the promises
 * still apply to it. The settings share one mutex; the page and heap functions at the end do not
 * use them.
 */
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/threads.h"

namespace VQ::Platform {
namespace {

// x86-64 user address space (47 bits).
constexpr std::uint64_t kAddressSpace = std::uint64_t(1) << 47;

// Guards the three settings below. It is not recursive, so no code holding it may call a function
// here that locks it.
std::mutex g_overrideMutex;
std::optional<MemoryStatus> g_override;
std::uint64_t g_limit = 0;  // bytes; 0 none
std::function<std::uint64_t()> g_promised;

// A file that cannot be opened gives "", the same as an empty one; the parsers then find no number
// and report no value.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<std::uint64_t> ParseNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The digit test rejects "max", the cgroup v2 word for no limit, and also "-1", which strtoull
  // would accept and wrap to a huge value.
  if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  return std::strtoull(text.c_str() + i, nullptr, 10);
}

// The cgroup (v2 unified, else v1 memory controller) this process belongs to.
void ReadCgroup(MemorySources& src) {
  const std::string self = ReadWholeFile("/proc/self/cgroup");
  std::istringstream lines(self);
  std::string line;
  while (std::getline(lines, line)) {
    // v2: "0::/path"; v1: "N:memory:/path"
    const auto first = line.find(':');
    // For "0::/a" the colons are at 1 and 2, so the controller list is empty and the path is "/a".
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    std::string base;
    std::string limitFile;
    std::string usageFile;
    if (controllers.empty()) {
      base = "/sys/fs/cgroup" + path;
      limitFile = "/memory.max";
      usageFile = "/memory.current";
    } else if (controllers.find("memory") != std::string::npos) {
      base = "/sys/fs/cgroup/memory" + path;
      limitFile = "/memory.limit_in_bytes";
      usageFile = "/memory.usage_in_bytes";
    } else {
      continue;
    }
    const auto limit = ParseCgroupLimit(ReadWholeFile(base + limitFile));
    // A group without a usable limit does not end the search: with v1 and v2 mounted together, a
    // later line may name the group that has one.
    if (limit) {
      src.cgroupLimit = limit;
      src.cgroupUsage = ParseNumber(ReadWholeFile(base + usageFile));
      return;
    }
  }
}

}  // namespace

std::optional<std::uint64_t> ParseMeminfoField(const std::string& text, const std::string& key) {
  const std::string wanted = key + ":";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The key must start the line and include the colon, so "Cached" does not match "SwapCached:".
    if (line.compare(0, wanted.size(), wanted) != 0) continue;
    const auto value = ParseNumber(line.substr(wanted.size()));
    if (!value) return std::nullopt;
    const bool kb = line.find("kB") != std::string::npos;
    // "MemTotal: 16 kB" gives 16384; a line without "kB" is taken as it stands.
    return kb ? *value * 1024 : *value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ParseCgroupLimit(const std::string& text) {
  const auto value = ParseNumber(text);
  if (!value) return std::nullopt;
  // cgroup v1 reports "unlimited" as a page-rounded LONG_MAX.
  if (*value >= (std::uint64_t(1) << 60)) return std::nullopt;
  return value;
}

MemoryStatus ComputeMemoryStatus(const MemorySources& src) {
  MemoryStatus st;
  st.totalPhysical = ParseMeminfoField(src.meminfo, "MemTotal").value_or(0);
  auto avail = ParseMeminfoField(src.meminfo, "MemAvailable");
  if (!avail) {
    // Older kernels: free plus page cache is the usual estimate.
    avail = ParseMeminfoField(src.meminfo, "MemFree").value_or(0) +
            ParseMeminfoField(src.meminfo, "Cached").value_or(0);
  }
  // If meminfo could not be read, both figures are 0, so the status reports no memory rather than
  // failing.
  st.availPhysical = std::min(*avail, st.totalPhysical);
  if (src.cgroupLimit) {
    st.totalPhysical = std::min(st.totalPhysical, *src.cgroupLimit);
    const std::uint64_t used = src.cgroupUsage.value_or(0);
    // Usage can exceed the limit, and the unsigned difference would then wrap, so it stops at 0.
    // With 8 GiB available, a limit of 4 GiB and 3 GiB used, 1 GiB is left.
    const std::uint64_t left = used < *src.cgroupLimit ? *src.cgroupLimit - used : 0;
    st.availPhysical = std::min(st.availPhysical, left);
  }
  st.totalVirtual = kAddressSpace;
  // Must follow the cgroup step, so that the virtual figure starts from the already reduced
  // physical one.
  st.availVirtual = st.availPhysical;
  if (src.asLimit) {
    st.totalVirtual = std::min(st.totalVirtual, *src.asLimit);
    const std::uint64_t left = src.vmSize < *src.asLimit ? *src.asLimit - src.vmSize : 0;
    st.availVirtual = std::min(st.availVirtual, left);
  }
  return st;
}

MemorySources ReadMemorySources() {
  MemorySources src;
  src.meminfo = ReadWholeFile("/proc/meminfo");
  ReadCgroup(src);
  rlimit rl{};
  // An unlimited address space leaves asLimit empty, and ComputeMemoryStatus then skips that cap.
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    src.asLimit = static_cast<std::uint64_t>(rl.rlim_cur);
  }
  src.vmSize = ParseMeminfoField(ReadWholeFile("/proc/self/status"), "VmSize").value_or(0);
  return src;
}

MemoryStatus QueryMemoryStatus() {
  MemoryStatus status;
  std::uint64_t limit = 0;
  bool fake = false;
  std::function<std::uint64_t()> promised;
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    limit = g_limit;
    // The callback is copied here and called after the lock is released, so it may itself use the
    // functions that take this mutex.
    promised = g_promised;
    if (g_override) {
      status = *g_override;
      fake = true;
    }
  }
  if (!fake) status = ComputeMemoryStatus(ReadMemorySources());
  if (limit > 0) {
    // The limit comes before the promises, which are thus taken out of the limited amount: 10 GiB
    // available, a limit of 6 and 2 promised leave 4.
    status.availPhysical = std::min(status.availPhysical, limit);
    status.availVirtual = std::min(status.availVirtual, limit);
  }
  if (promised) {
    const std::uint64_t p = promised();
    // Subtracting at most what is there keeps the unsigned result from wrapping when more is
    // promised than available.
    status.availPhysical -= std::min(status.availPhysical, p);
    status.availVirtual -= std::min(status.availVirtual, p);
  }
  return status;
}

void SetMemoryLimit(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_limit = bytes;
}

std::uint64_t MemoryLimit() {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  return g_limit;
}

void SetPromisedMemory(std::function<std::uint64_t()> outstanding) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_promised = std::move(outstanding);
}

void SetMemoryStatusOverride(std::optional<MemoryStatus> status) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_override = status;
}

// The machine's installed memory, or the override's figure; neither the cgroup limit nor
// SetMemoryLimit lowers it.
std::uint64_t TotalPhysicalMemory() {
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    if (g_override) return g_override->totalPhysical;
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  return ParseMeminfoField(ReadWholeFile("/proc/meminfo"), "MemTotal").value_or(0);
}

// Blocks from 1 MiB up get their own mapping, which free returns to the system directly. Setting
// the threshold also stops glibc from raising it as such blocks are freed.
void ReturnLargeBlocksAtOnce() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

void ReleaseFreeHeap() { malloc_trim(0); }

namespace {
// The whole pages of [begin, begin + bytes).
std::pair<std::uintptr_t, std::uintptr_t> WholePages(void* begin, std::size_t bytes) {
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(begin);
  // The start rounds up and the end down, since a partly covered page also holds a neighbour's
  // data. With 4096-byte pages, 10000 bytes at 5000 give 8192 to 12288. A range inside one page
  // can give an end below the start, so callers compare the two first.
  return {(at + page - 1) / page * page, (at + bytes) / page * page};
}
}  // namespace

// The contents are lost: private anonymous pages read as zeros when next touched, while the
// address range stays mapped.
void ReleasePages(void* begin, std::size_t bytes) {
  const auto [from, to] = WholePages(begin, bytes);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void ReleasePagesSideBySide(void* begin, std::size_t bytes) {
  constexpr std::uintptr_t kChunk = std::uintptr_t(4) << 20;  // a multiple of the page size
  const auto [from, to] = WholePages(begin, bytes);
  if (to <= from) return;
  // Rounded up, so 10 MiB makes three chunks; the last one is cut to 2 MiB by the min with `to`.
  const int chunks = static_cast<int>((to - from + kChunk - 1) / kChunk);
  ForChunks(0, chunks, 1, [from = from, to = to](int first, int last) {
    const std::uintptr_t a = from + first * kChunk, b = std::min(to, from + last * kChunk);
    ::madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
  });
}

std::uint64_t PeakResidentBytes() {
  std::ifstream in("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMeminfoField(status, "VmHWM").value_or(0);
}

// The kernel sets VmHWM back to the current resident size on this write, so PeakResidentBytes then
// reports the peak since this call.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace VQ::Platform
