#pragma once
// Image pairs with a known displacement for optical-flow tests and benchmarks: BGRA crops of
// an RGB image (the procedural world, a sample photo) and copies of them shifted by whole or
// sub-pixel amounts, plus the median of a flow field over a region. Any thread.
#include <opencv2/core.hpp>

#include "support/synthetic_scene.h"

namespace VQ::Test {

// `region` of `image` as a CV_8UC4 BGRA matrix with alpha 255.
cv::Mat ToBgra(const SceneImage8& image, const cv::Rect& region);

// first is `crop` of `source` (CV_8UC4); second is the same view with the scene moved by
// (dx, dy): the content at (x, y) of first lies at (x + dx, y + dy) of second (bicubic
// resampling). `source` must reach 3 pixels beyond the crop shifted back by (dx, dy);
// std::invalid_argument otherwise.
struct ShiftedPair {
  cv::Mat first, second;
};
ShiftedPair MakeShiftedPair(const cv::Mat& source, const cv::Rect& crop, double dx, double dy);

// A width x height pair from the middle of an 1100 x 600 region of DefaultWorld() (built once
// per process); second = first moved by (dx, dy).
ShiftedPair WorldPair(double dx, double dy, int width = 200, int height = 100);

// Medians of u and of v of a CV_32FC2 field over `region`.
cv::Point2f MedianFlow(const cv::Mat& flow, const cv::Rect& region);

}  // namespace VQ::Test
