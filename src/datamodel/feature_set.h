#pragma once
// The stored feature points of one photo with the geometry of the picture they were found
// on, as the alignment hands them over. Plain value; copies duplicate the descriptors.
#include <cstdint>
#include <string>
#include <vector>

#include "features/sift_feature.h"

using FeaturePoint = SiftFeature;

struct ImageFeatureSet {
  std::string FileName;
  // The photo's size as the alignment measured it (the crop square of a fisheye) and the
  // size of the picture the features were detected on.
  int32_t SourceWidth = -1, WorkWidth = -1, SourceHeight = -1, WorkHeight = -1;
  // Left margin, right end, top margin, bottom end of the photo's area in that picture.
  int32_t Offsets[4] = {0, 0, 0, 0};
  int32_t Turned = 0;  // not 0 when the working layout is turned to portrait
  std::vector<FeaturePoint> Features;
};
