// The pixel-type-free pieces of inpaint_search.h.
#include <cstdint>
#include <vector>

#include "velquin/inpaint/inpaint_search.h"

bool MarkSourceCandidates(const FillStatusGrid& status, SourceCandidateGrid& candidates, int r,
                          const UncoveredGrid* uncovered) {
  const int w = status.width(), h = status.height();
  // Integral image of the unknown pixels: a square is wholly known when its count is 0.
  std::vector<std::int32_t> sums(std::size_t(w + 1) * (h + 1), 0);
  // at(x, y) counts the unusable pixels in columns before x and rows before y. Row 0 and column 0
  // stay 0, so squares touching the image edge need no special case.
  auto at = [&](int x, int y) -> std::int32_t& { return sums[std::size_t(y) * (w + 1) + x]; };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = status.Row(y);
    const std::uint8_t* bare = uncovered ? uncovered->Row(y) : nullptr;
    std::int32_t run = 0;
    for (int x = 0; x < w; ++x) {
      run += row[x] >= 128 || (bare && bare[x]);
      at(x + 1, y + 1) = at(x + 1, y) + run;
    }
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = candidates.Row(y);
    for (int x = 0; x < w; ++x) {
      // Evaluated first, this keeps the corner reads in range: with w = 10 and r = 2, x runs from
      // 2 to 7, and x = 7 reads columns 5 and 10. A negative r marks nothing.
      const bool inside = r >= 0 && x >= r && x < w - r && y >= r && y < h - r;
      out[x] = inside && at(x + r + 1, y + r + 1) - at(x - r, y + r + 1) - at(x + r + 1, y - r) +
                                 at(x - r, y - r) ==
                             0;
    }
  }
  return true;
}
