#pragma once
// One SIFT feature as the detector produces it, the data model stores it and the matcher
// reads it. Plain value: copying a record copies its descriptor.
#include <cstdint>
#include <vector>

struct SiftFeature {
  double x = 0;  // column in pixels of the detected image (centre of the top-left pixel = 0)
  double y = 0;  // row, same units
  std::vector<double> descriptor;  // `length` values: 255 x a unit vector, all >= 0
  std::int32_t length = 0;         // 128 for SIFT
  bool flag = false;               // never set by the detector
};
