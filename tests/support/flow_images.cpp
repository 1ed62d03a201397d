/*
 * Makes image pairs with a known displacement and reduces a flow field to one vector that can be
 * compared with it. The first image of a pair is an exact crop of the source, the second the same
 * crop resampled with its content moved by (dx, dy).
 */
#include "support/flow_images.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace VQ::Test {

namespace {

// Works on its own copy, since nth_element reorders it. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3.
float Median(std::vector<float> v) {
  if (v.empty()) throw std::invalid_argument("median of an empty region");
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

}  // namespace

cv::Mat ToBgra(const SceneImage8& image, const cv::Rect& region) {
  if (region.x < 0 || region.y < 0 || region.x + region.width > image.width() ||
      region.y + region.height > image.height())
    throw std::invalid_argument("region outside the image");
  cv::Mat out(region.height, region.width, CV_8UC4);
  for (int y = 0; y < region.height; ++y) {
    cv::Vec4b* row = out.ptr<cv::Vec4b>(y);
    for (int x = 0; x < region.width; ++x) {
      const auto& p = image(region.x + x, region.y + y);
      row[x] = cv::Vec4b(p.blue(), p.green(), p.red(), 255);
    }
  }
  return out;
}

ShiftedPair MakeShiftedPair(const cv::Mat& source, const cv::Rect& crop, double dx, double dy) {
  // Bicubic reads two pixels beyond the shifted crop; one more for rounding.
  const int margin = 3 + static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  // A shift of (2.5, 1) gives a margin of 3 + 3 = 6 source pixels on every side.
  if (crop.x < margin || crop.y < margin || crop.x + crop.width + margin > source.cols ||
      crop.y + crop.height + margin > source.rows)
    throw std::invalid_argument("source too small for the shifted crop");
  ShiftedPair pair;
  pair.first = source(crop).clone();
  // second(x, y) = source(crop.x + x - dx, crop.y + y - dy)
  const cv::Matx23d toSource(1, 0, crop.x - dx, 0, 1, crop.y - dy);
  // WARP_INVERSE_MAP says the matrix already leads from destination to source; without it
  // warpAffine would invert the matrix first and read the wrong place.
  cv::warpAffine(source, pair.second, toSource, crop.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                 cv::BORDER_REPLICATE);
  return pair;
}

ShiftedPair WorldPair(double dx, double dy, int width, int height) {
  // Converted at the first call and shared by later ones. A crop 640 wide starts at (1100 - 640) /
  // 2 = 230.
  static const cv::Mat source = ToBgra(DefaultWorld().image(), cv::Rect(1000, 700, 1100, 600));
  const cv::Rect crop((source.cols - width) / 2, (source.rows - height) / 2, width, height);
  return MakeShiftedPair(source, crop, dx, dy);
}

cv::Point2f MedianFlow(const cv::Mat& flow, const cv::Rect& region) {
  CV_Assert(flow.type() == CV_32FC2);
  std::vector<float> u, v;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      const cv::Vec2f f = flow.at<cv::Vec2f>(y, x);
      u.push_back(f[0]);
      v.push_back(f[1]);
    }
  return {Median(u), Median(v)};
}

}  // namespace VQ::Test
