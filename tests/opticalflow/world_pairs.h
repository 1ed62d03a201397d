#pragma once
// Helpers of the flow tests over the world pairs of support/flow_images.h.
#include <cstring>

#include <opencv2/core.hpp>

#include "support/flow_images.h"

namespace VQ::Test {

// The pixels of a width x height field whose content stays inside both images for shifts of
// a few pixels, clear of the borders where the sweeps have no matching content.
inline cv::Rect CoveredInterior(int width, int height, int margin = 15) {
  return cv::Rect(margin, margin, width - 2 * margin, height - 2 * margin);
}

inline bool BitIdentical(const cv::Mat& a, const cv::Mat& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  for (int y = 0; y < a.rows; ++y)
    if (std::memcmp(a.ptr(y), b.ptr(y), a.cols * a.elemSize()) != 0) return false;
  return true;
}

}  // namespace VQ::Test
