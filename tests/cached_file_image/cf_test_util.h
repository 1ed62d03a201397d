#pragma once
// Helpers of the cached-image tests: swap-file observation through /proc/self/fd, pixel
// patterns; budgets set for one test come from tests/support.
#include <cstdint>
#include <string>
#include <vector>

#include "cached_file_image/cfimage_manager.h"
#include "support/image_fixtures.h"
#include "support/swap_files.h"

namespace cf_test {

using VQ::Test::BudgetScope;

// Points swap files at `dir` for one test; afterwards at the program's private folder.
class SwapDirScope {
 public:
  explicit SwapDirScope(const std::string& dir);
  ~SwapDirScope();
  SwapDirScope(const SwapDirScope&) = delete;
  SwapDirScope& operator=(const SwapDirScope&) = delete;
};

using VQ::Test::kMiB;

using VQ::Test::OpenSwapFiles;
// Permission bits of the file behind an open descriptor.
unsigned ModeOfDescriptor(int fd);
// Size of the file behind an open descriptor.
std::int64_t SizeOfDescriptor(int fd);
// Entries of a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& dir);

// A value that differs between neighbouring pixels and between seeds.
inline std::uint8_t PatternByte(int x, int y, int c, int seed = 0) {
  return static_cast<std::uint8_t>(x * 7 + y * 13 + c * 101 + seed * 31 + (x >> 8) * 3 + (y >> 8) * 5);
}

}  // namespace cf_test
