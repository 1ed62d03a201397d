#pragma once
// The output a production run is asked for. Plain value.
#include <cstdint>

namespace velquin {

// The smallest width and height of a panorama the render takes (each face's, for a cube).
inline constexpr int32_t kMinPanoSide = 20;

struct PanoOutputSpec {
  // 0 spherical (width = 2 height), 1 cube strip (six square faces side by side, width =
  // 6 height), 2 cylindrical, 3 little planet.
  int32_t type = 0;
  // The little planet turned by +90 degrees of pitch when 1 (setting "LittlePlanet/IsMinus90"),
  // else by -90; only the value 1 counts as set.
  int32_t littlePlanetFlag = 0;
  int32_t width = 0;
  int32_t height = 0;
  // The crop rectangle inside the output; the whole output is (0, 0, width, height).
  int32_t cropX = 0;
  int32_t cropY = 0;
  int32_t cropWidth = 0;
  int32_t cropHeight = 0;
  // Cylinders: crop to the whole panorama, rounded down to multiples of 4.
  bool fit = false;
};

}  // namespace velquin
