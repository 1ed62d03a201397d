// Level tables of accumulation pyramids.
#include <algorithm>
#include <cmath>

#include "render/pyramid.h"

namespace VQ::Render {

int PanoramaPyramidLevels(uint32_t width, uint32_t height) {
  // A zero side counts as 1, which keeps log2 finite; 8192 x 4096 gives 12 - 1 = 11 levels.
  const double m = static_cast<double>(std::max<uint32_t>(1, std::min(width, height)));
  return std::max(3, static_cast<int>(std::ceil(std::log2(m))) - 1);
}

int PoleViewPyramidLevels(uint32_t side) {
  const double v = static_cast<double>(std::max<uint32_t>(1, side));
  // For a side of 1000, log2 rounds up to 10, and 10 - 3 gives 7 levels.
  return std::max(3, static_cast<int>(std::ceil(std::log2(v))) - 3);
}

void PyramidLevelSizes(uint32_t width, uint32_t height, int levels, std::vector<uint32_t>& widths,
                       std::vector<uint32_t>& heights) {
  widths.assign(static_cast<size_t>(std::max(levels, 0)), 0);
  heights.assign(widths.size(), 0);
  for (int k = 0; k < levels; ++k) {
    // Halves round up: 5 goes to 3, 2, 1 and then stays at 1.
    widths[k] = k == 0 ? width : (widths[k - 1] + 1) / 2;
    heights[k] = k == 0 ? height : (heights[k - 1] + 1) / 2;
  }
}

}  // namespace VQ::Render
