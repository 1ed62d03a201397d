/*
 * Checks how memory figures are computed from given sources and how the live queries react to
 * settings. The table cases fill a MemorySources by hand, so their results do not depend on the
 * machine. The query tests change state shared by the whole process: an override, a limit and a
 * callback for promised memory, which QueryMemoryStatus combines. Tests that set these clear them
 * at their end, because later tests read the same state. The last two tests work on real pages,
 * measuring peak resident memory and handing back parts of a block.
 */
#include <gtest/gtest.h>

#include <omp.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

#include "platform/memory.h"
#include "support/sanitizers.h"

namespace {
using VQ::Platform::ComputeMemoryStatus;
using VQ::Platform::MemorySources;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

// The figures are in units of 1024 bytes, so the expected values multiply them by kKiB.
// MemAvailable differs from MemFree plus Cached (8000000 against 7000000), which shows which of
// the two was used.
const char* kMeminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         2000000 kB\n"
    "MemAvailable:    8000000 kB\n"
    "Cached:          5000000 kB\n";

// One set of sources with the figures expected from it, all in bytes. An empty optional means that
// limit does not exist, which is different from a limit of 0.
struct MemCase {
  const char* name;
  std::optional<std::uint64_t> cgroupLimit, cgroupUsage, asLimit;
  std::uint64_t vmSize;
  std::uint64_t totalPhys, availPhys, availVirtual;
};

// The cgroup case leaves 4096 - 1024 = 3072 MiB. With 2048 MiB used of 1024 the unsigned
// difference would wrap to a huge number, so 0 is expected. The address limit lowers only the
// virtual figure: 3000 - 1000 = 2000 MiB, and 0 once the size in use exceeds the limit.
const MemCase kCases[] = {
    {"NoLimits", std::nullopt, std::nullopt, std::nullopt, 0, 16000000 * kKiB, 8000000 * kKiB,
     8000000 * kKiB},
    {"CgroupCapsTotalAndAvail", 4096 * kMiB, 1024 * kMiB, std::nullopt, 0, 4096 * kMiB,
     3072 * kMiB, 3072 * kMiB},
    {"CgroupOverUsedGivesZero", 1024 * kMiB, 2048 * kMiB, std::nullopt, 0, 1024 * kMiB, 0, 0},
    {"AddressLimitCapsVirtual", std::nullopt, std::nullopt, 3000 * kMiB, 1000 * kMiB,
     16000000 * kKiB, 8000000 * kKiB, 2000 * kMiB},
    {"AddressLimitExhausted", std::nullopt, std::nullopt, 1000 * kMiB, 2000 * kMiB,
     16000000 * kKiB, 8000000 * kKiB, 0},
};

class MemoryStatusCase : public ::testing::TestWithParam<MemCase> {};

TEST_P(MemoryStatusCase, Computes) {
  const auto& c = GetParam();
  MemorySources src;
  src.meminfo = kMeminfo;
  src.cgroupLimit = c.cgroupLimit;
  src.cgroupUsage = c.cgroupUsage;
  src.asLimit = c.asLimit;
  src.vmSize = c.vmSize;
  const auto st = ComputeMemoryStatus(src);
  EXPECT_EQ(st.totalPhysical, c.totalPhys);
  EXPECT_EQ(st.availPhysical, c.availPhys);
  EXPECT_EQ(st.availVirtual, c.availVirtual);
  // The available virtual figure is never the address-space size.
  EXPECT_LE(st.availVirtual, st.availPhysical);
}

INSTANTIATE_TEST_SUITE_P(All, MemoryStatusCase, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MemoryParse, FieldsAndLimits) {
  EXPECT_EQ(VQ::Platform::ParseMeminfoField(kMeminfo, "MemFree"), 2000000 * kKiB);
  EXPECT_FALSE(VQ::Platform::ParseMeminfoField(kMeminfo, "SwapTotal").has_value());
  // Without MemAvailable the estimate is free + cache.
  MemorySources old;
  old.meminfo = "MemTotal: 100 kB\nMemFree: 10 kB\nCached: 20 kB\n";
  EXPECT_EQ(ComputeMemoryStatus(old).availPhysical, 30 * kKiB);
  EXPECT_FALSE(VQ::Platform::ParseCgroupLimit("max\n").has_value());
  // A number this close to 2^63 counts as no limit, just like the word "max".
  EXPECT_FALSE(VQ::Platform::ParseCgroupLimit("9223372036854771712\n").has_value());
  EXPECT_EQ(VQ::Platform::ParseCgroupLimit("536870912\n"), 536870912u);
}

TEST(MemoryQuery, LiveFiguresAndOverride) {
  const auto live = VQ::Platform::QueryMemoryStatus();
  EXPECT_GT(live.totalPhysical, 0u);
  EXPECT_LE(live.availPhysical, live.totalPhysical);
  const auto total = VQ::Platform::TotalPhysicalMemory();
  const auto memTotal = VQ::Platform::ComputeMemoryStatus(VQ::Platform::ReadMemorySources());
  // sysconf and MemTotal agree within 1% (cgroup limits aside, which only lower MemTotal here).
  if (memTotal.totalPhysical == live.totalPhysical) {
    EXPECT_NEAR(double(total), double(live.totalPhysical), 0.01 * double(total));
  }
  VQ::Platform::MemoryStatus fake;
  fake.totalPhysical = 123;
  fake.availPhysical = 45;
  // The override replaces the results of both query functions until it is cleared with nullopt.
  VQ::Platform::SetMemoryStatusOverride(fake);
  EXPECT_EQ(VQ::Platform::QueryMemoryStatus().availPhysical, 45u);
  EXPECT_EQ(VQ::Platform::TotalPhysicalMemory(), 123u);
  VQ::Platform::SetMemoryStatusOverride(std::nullopt);
  // Only the total is compared with the earlier reading, since the available memory can change
  // between two calls.
  EXPECT_EQ(VQ::Platform::QueryMemoryStatus().totalPhysical, live.totalPhysical);
}

// A memory limit caps the available figures, live or faked, and only lowers them.
TEST(MemoryQuery, LimitCapsTheAvailableFigures) {
  VQ::Platform::MemoryStatus fake;
  fake.totalPhysical = 8000;
  fake.availPhysical = 5000;
  fake.totalVirtual = 9000;
  fake.availVirtual = 4000;
  VQ::Platform::SetMemoryStatusOverride(fake);
  struct Case {
    std::uint64_t limit, availPhysical, availVirtual;
  };
  // A limit of 0 means none. 4500 lowers the physical figure from 5000 but not the virtual one,
  // already at 4000; 1024 lowers both, and 100000 must raise neither.
  for (const Case& c : {Case{0, 5000, 4000}, Case{4500, 4500, 4000}, Case{1024, 1024, 1024},
                        Case{100000, 5000, 4000}}) {
    VQ::Platform::SetMemoryLimit(c.limit);
    EXPECT_EQ(VQ::Platform::MemoryLimit(), c.limit);
    const VQ::Platform::MemoryStatus s = VQ::Platform::QueryMemoryStatus();
    EXPECT_EQ(s.availPhysical, c.availPhysical) << c.limit;
    EXPECT_EQ(s.availVirtual, c.availVirtual) << c.limit;
    EXPECT_EQ(s.totalPhysical, 8000u);
  }
  // With the override gone, the limit of 1 MiB now acts on the live figures, and removing it must
  // let them rise above 1 MiB again.
  VQ::Platform::SetMemoryStatusOverride(std::nullopt);
  VQ::Platform::SetMemoryLimit(1 << 20);
  EXPECT_LE(VQ::Platform::QueryMemoryStatus().availVirtual, std::uint64_t(1) << 20);
  VQ::Platform::SetMemoryLimit(0);
  EXPECT_GT(VQ::Platform::QueryMemoryStatus().availVirtual, std::uint64_t(1) << 20);
}

// Memory promised to a store comes off the available figures (never below 0), after the limit.
TEST(MemoryQuery, PromisedMemoryIsNotAvailable) {
  VQ::Platform::MemoryStatus fake;
  fake.totalPhysical = 8000;
  fake.availPhysical = 5000;
  fake.totalVirtual = 9000;
  fake.availVirtual = 4000;
  VQ::Platform::SetMemoryStatusOverride(fake);
  std::uint64_t promised = 1500;
  // The callback reads the local variable by reference, so a later change to it shows in the next
  // query. It has to be removed before the variable goes out of scope.
  VQ::Platform::SetPromisedMemory([&promised] { return promised; });
  VQ::Platform::MemoryStatus s = VQ::Platform::QueryMemoryStatus();
  EXPECT_EQ(s.availPhysical, 3500u);
  EXPECT_EQ(s.availVirtual, 2500u);
  EXPECT_EQ(s.totalPhysical, 8000u);
  // The order matters: the limit first gives 3000 - 1500 = 1500, while subtracting first would
  // give 3500, capped to 3000.
  VQ::Platform::SetMemoryLimit(3000);
  EXPECT_EQ(VQ::Platform::QueryMemoryStatus().availPhysical, 1500u);
  VQ::Platform::SetMemoryLimit(0);
  // Physical memory drops to 5000 - 4500 = 500; the virtual figure would be 4000 - 4500 and stops
  // at 0 instead of wrapping.
  promised = 4500;
  s = VQ::Platform::QueryMemoryStatus();
  EXPECT_EQ(s.availPhysical, 500u);
  EXPECT_EQ(s.availVirtual, 0u);
  VQ::Platform::SetPromisedMemory(nullptr);
  EXPECT_EQ(VQ::Platform::QueryMemoryStatus().availPhysical, 5000u);
  VQ::Platform::SetMemoryStatusOverride(std::nullopt);
}

TEST(MemoryQuery, PeakResidentFollowsTouchedMemory) {
  VQ_SKIP_MEMORY_FIGURES_UNDER_SANITIZERS();
  VQ::Platform::ResetPeakResident();
  const std::uint64_t before = VQ::Platform::PeakResidentBytes();
  ASSERT_GT(before, 0u);
  {
    std::vector<char> block(64 << 20);
    for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = 1;
    // The block is 64 MiB, but only 60 are asked for, as some of its pages may already have been
    // counted before.
    EXPECT_GE(VQ::Platform::PeakResidentBytes(), before + (60u << 20));
  }
  // Freed heap memory can still be resident, and a new peak cannot start below what is resident,
  // so it is handed back before the reset.
  VQ::Platform::ReleaseFreeHeap();
  VQ::Platform::ResetPeakResident();
  EXPECT_LT(VQ::Platform::PeakResidentBytes(), before + (60u << 20)) << "a reset starts anew";
}

// Pages handed back read as zero; the bytes of a page only partly inside the range, and every
// byte outside it, keep their values. The range starts and ends inside pages, and the shared
// version's range is larger than one thread's share.
TEST(MemoryRelease, WholePagesInsideTheRangeOnly) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const int saved = omp_get_max_threads();
  // Three threads make the side-by-side version split its range even on a machine with a single
  // core.
  omp_set_num_threads(3);
  struct Case {
    const char* name;
    std::size_t bytes;
    bool sideBySide;
  };
  for (const Case& c : {Case{"one thread", 5 * page + 123, false},
                        Case{"side by side", (std::size_t(13) << 20) + 77, true}}) {
    // The four extra pages leave room for bytes before and after the range, where a write outside
    // it would show. The fill value 7 tells kept bytes from released ones.
    std::vector<unsigned char> block(c.bytes + 4 * page, 7);
    const std::size_t first = page + 100;  // inside the second page
    unsigned char* begin = block.data() + first;
    if (c.sideBySide)
      VQ::Platform::ReleasePagesSideBySide(begin, c.bytes);
    else
      VQ::Platform::ReleasePages(begin, c.bytes);
    const auto base = reinterpret_cast<std::uintptr_t>(block.data());
    std::size_t zeros = 0, wrong = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::uintptr_t at = base + i;
      // The vector need not start on a page border, so pages are found from the address, rounded
      // down to a multiple of the page size.
      const std::uintptr_t pageStart = at / page * page;
      // A byte is expected to be zero only if its whole page lies within the range; the partial
      // pages at both ends must keep their 7s.
      const bool released = i >= first && i < first + c.bytes &&
                            pageStart >= base + first && pageStart + page <= base + first + c.bytes;
      zeros += released;
      wrong += block[i] != (released ? 0 : 7);
    }
    EXPECT_EQ(wrong, 0u) << c.name;
    // Less than one page can stay behind at each end, hence the two pages of allowance. Without
    // this check, releasing too little would be noticed only through the count of wrong bytes.
    EXPECT_GE(zeros, c.bytes - 2 * page) << c.name << ": the whole pages inside go back";
  }
  omp_set_num_threads(saved);
}

}  // namespace
