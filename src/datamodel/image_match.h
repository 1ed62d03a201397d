#pragma once
// One point pair between two photos of an alignment run; the optimiser's control points are
// these records. Coordinates are in the space of the stage that holds them (source pixels
// from the matcher, optimiser pixels as control points). Plain value.
#include <cstdint>

struct ImageMatch {
  int32_t image1 = 0;  // image indices; image1 < image2 as the matcher writes them
  int32_t image2 = 0;
  double x1 = 0, y1 = 0;  // point in image1
  double x2 = 0, y2 = 0;  // point in image2
  bool user_flag = false;  // placed by the user (or measured against the shift photo)
  float weight = 1.0f;
};
