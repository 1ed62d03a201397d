/*
 * Derives pyramid depths from image sides through one shared logarithm formula, and level sizes by
 * repeated halving.
 */
#include "render/pyramid/pyramid_levels.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace VQ::Render {

int PyramidLevelCount(int side, int drop) {
  if (side < 2) return 3;
  // The float lies just above ln 2, so a power of two divides to just under its exponent and ceil
  // restores it: 1024 gives 10.
  const double ln2 = static_cast<float>(std::log(2.0));
  const int n = static_cast<int>(std::ceil(std::log(static_cast<double>(side)) / ln2)) - drop;
  return std::max(3, n);
}

int PanoramaPyramidLevels(uint32_t width, uint32_t height) {
  // Uncapped, a side above INT_MAX could turn negative and get depth 3.
  const uint32_t side = std::min<uint32_t>({width, height, static_cast<uint32_t>(INT_MAX)});
  return PyramidLevelCount(static_cast<int>(side), 1);
}

int PoleViewPyramidLevels(uint32_t side) {
  return PyramidLevelCount(static_cast<int>(std::min<uint32_t>(side, INT_MAX)), 3);
}

void PyramidLevelSizes(uint32_t width, uint32_t height, int levels, std::vector<uint32_t>& widths,
                       std::vector<uint32_t>& heights) {
  widths.assign(static_cast<size_t>(std::max(levels, 0)), 0);
  heights.assign(widths.size(), 0);
  for (int k = 0; k < levels; ++k) {
    // Rounding up never shrinks a non-zero side to 0: 5, 3, 2, 1, 1.
    widths[k] = k == 0 ? width : (widths[k - 1] + 1) / 2;
    heights[k] = k == 0 ? height : (heights[k - 1] + 1) / 2;
  }
}

}  // namespace VQ::Render
