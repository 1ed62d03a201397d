#pragma once
// How deep a blending pyramid goes and how large its levels are: the memory plan, the
// executors and the tests all take these figures from here.
#include <cstdint>
#include <vector>

namespace VQ::Render {

// Pyramid depth of a side: ceil(log2(side)) - drop, at least 3. The logarithm's base is taken
// in single precision, as the strip executors derive the same figure.
int PyramidLevelCount(int side, int drop);
// Depth of a panorama pyramid (drop 1 on the shorter side) and of a pole view of side v
// (drop 3).
int PanoramaPyramidLevels(uint32_t width, uint32_t height);
int PoleViewPyramidLevels(uint32_t side);
// Sizes of `levels` levels from level 0 down, each the ceiling of half the one above.
void PyramidLevelSizes(uint32_t width, uint32_t height, int levels, std::vector<uint32_t>& widths,
                       std::vector<uint32_t>& heights);

}  // namespace VQ::Render
