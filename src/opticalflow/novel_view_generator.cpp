/*
 * Synthesises views between a left and a right image by sampling both along dense flows and
 * merging the samples pixel by pixel. computeFlows fills the two images and two flows that the
 * rendering methods read, so it has to run first. renderNovelView applies one shift to the whole
 * view, while blendLazyViews takes a shift per output pixel from a table and passes it to the
 * merge through the alpha channel. Both merges share mergeByPixel and blendColours and differ in
 * how they weigh the sides.
 */
#include "opticalflow/novel_view_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "opticalflow/optical_flow_interface.h"

namespace surround360::optical_flow {

namespace {

// Where each image's content is expected in the other one.
constexpr int kHintLeftward = 3;
constexpr int kHintRightward = 1;

// A colour or alpha value truncated into a byte; NaN gives 0.
uchar truncatedByte(double v) {
  // The negated test also catches NaN, for which v > 0.0 is false; casting NaN to int would be
  // undefined.
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uchar>(static_cast<int>(v));
}

// eL / (eL + eR + 0.00001) for eL = exp(aL), eR = exp(aR), formed so that large exponents
// cannot overflow into inf / inf.
double softShare(double aL, double aR) {
  // This is the fraction divided through by eL. If aR - aL is huge, exp gives inf and the share
  // becomes 0, the correct limit. Equal exponents of 0 give 1 / 2.00001, just under one half.
  return 1.0 / (1.0 + std::exp(aR - aL) + 0.00001 * std::exp(-aL));
}

// Where the colours agree the plain weights wL and wR decide; the more they differ, the more
// the side with the larger exponent (more flow and coverage) takes over.
cv::Vec4b blendColours(const cv::Vec4b& l, const cv::Vec4b& r, double expL, double expR,
                       double wL, double wR) {
  const int d = std::abs(l[0] - r[0]) + std::abs(l[1] - r[1]) + std::abs(l[2] - r[2]);
  // f is 0 for equal colours and rises quickly: a summed difference of 51 gives tanh(2), about
  // 0.96, so the exponents then decide almost alone.
  const double f = std::tanh(d / 255.0 * 10.0);
  // The two soft shares add up to slightly less than 1. With wL + wR = 1 the factors therefore sum
  // to no more than about 1, and the blend does not brighten.
  const double kL = softShare(expL, expR) * f + (1.0 - f) * wL;
  const double kR = softShare(expR, expL) * f + (1.0 - f) * wR;
  cv::Vec4b out;
  for (int c = 0; c < 3; ++c) out[c] = truncatedByte(l[c] * kL + r[c] * kR);
  out[3] = 255;
  return out;
}

// The frame both merges share: transparent black where neither view has content, the
// covering view's colour with singleAlpha(aL, aR) where one has, blend(x, y, l, r) where both
// have.
template <class SingleAlpha, class Blend>
cv::Mat mergeByPixel(const cv::Mat& imageL, const cv::Mat& imageR, SingleAlpha singleAlpha,
                     Blend blend) {
  // ptr<cv::Vec4b> does not verify the element type in release builds, so both type and size are
  // checked before the loops read raw rows.
  CV_Assert(imageL.type() == CV_8UC4 && imageR.type() == CV_8UC4);
  CV_Assert(imageR.size() == imageL.size());
  cv::Mat out(imageL.size(), CV_8UC4);
  for (int y = 0; y < out.rows; ++y) {
    const cv::Vec4b* l = imageL.ptr<cv::Vec4b>(y);
    const cv::Vec4b* r = imageR.ptr<cv::Vec4b>(y);
    cv::Vec4b* o = out.ptr<cv::Vec4b>(y);
    for (int x = 0; x < out.cols; ++x) {
      const uchar aL = l[x][3], aR = r[x][3];
      if (aL == 0 && aR == 0) {
        o[x] = cv::Vec4b(0, 0, 0, 0);
      } else if (aL == 0 || aR == 0) {
        const cv::Vec4b& p = aL == 0 ? r[x] : l[x];
        o[x] = cv::Vec4b(p[0], p[1], p[2], singleAlpha(aL, aR));
      } else {
        o[x] = blend(x, y, l[x], r[x]);
      }
    }
  }
  return out;
}

}  // namespace

NovelViewGenerator::~NovelViewGenerator() = default;

cv::Mat NovelViewGenerator::flowLeftToRight() const { return cv::Mat(); }
cv::Mat NovelViewGenerator::flowRightToLeft() const { return cv::Mat(); }

void NovelViewGenerator::computeFlowsForPair(const cv::Mat& imageL, const cv::Mat& imageR) {
  const cv::Mat none;
  computeFlows(imageL, imageR, none, none, none, none);
}

NovelViewGeneratorLazyFlow::~NovelViewGeneratorLazyFlow() = default;

void NovelViewGeneratorLazyFlow::renderNovelView(double shiftFromL, cv::Mat& outNovelViewMerged,
                                                 cv::Mat& outNovelViewFromL,
                                                 cv::Mat& outNovelViewFromR) const {
  // Each image is warped with the flow that starts in the other image, because warping looks up
  // where an output pixel comes from. At shift 0.25 the left image is sampled a quarter of the way
  // along its flow and weighs 0.75; the right one goes three quarters and weighs 0.25.
  outNovelViewFromL = warpByFlow(imageLeft, rightToLeftFlow, shiftFromL);
  outNovelViewFromR = warpByFlow(imageRight, leftToRightFlow, 1.0 - shiftFromL);
  outNovelViewMerged = mergeNovelViews(outNovelViewFromL, 1.0 - shiftFromL, outNovelViewFromR,
                                       shiftFromL, leftToRightFlow, rightToLeftFlow);
}

std::pair<cv::Mat, cv::Mat> NovelViewGeneratorLazyFlow::warpLazyView(int width, int height,
                                                                     const LazyWarp& warp,
                                                                     const cv::Mat& image,
                                                                     const cv::Mat& flow,
                                                                     bool secondSide) const {
  CV_Assert(width > 0 && height > 0 && warp.size() >= static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) CV_Assert(warp[x].size() >= static_cast<size_t>(height));
  CV_Assert(!image.empty() && image.type() == CV_8UC4 && flow.type() == CV_32FC2);

  cv::Mat sourceMap(height, width, CV_32FC2);
  for (int y = 0; y < height; ++y) {
    cv::Vec2f* m = sourceMap.ptr<cv::Vec2f>(y);
    // The table is indexed column first, the map row first.
    for (int x = 0; x < width; ++x) m[x] = cv::Vec2f(warp[x][y].x, warp[x][y].y);
  }
  cv::Mat sampled;
  // The flow is sampled at the unshifted source position. Outside the field it reads as zero,
  // which leaves the position where it was.
  cv::remap(flow, sampled, sourceMap, cv::noArray(), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
            cv::Scalar(0, 0));

  cv::Mat shiftedMap(height, width, CV_32FC2);
  cv::Mat magnitude(height, width, CV_32F);
  for (int y = 0; y < height; ++y) {
    const cv::Vec2f* s = sampled.ptr<cv::Vec2f>(y);
    cv::Vec2f* m = shiftedMap.ptr<cv::Vec2f>(y);
    float* mag = magnitude.ptr<float>(y);
    for (int x = 0; x < width; ++x) {
      const cv::Point3f& w = warp[x][y];
      // The distance to travel grows with the shift for the left image and shrinks for the right
      // one, so at shift 0 the left image is sampled without displacement.
      const float k = secondSide ? 1.0f - w.z : w.z;
      m[x] = cv::Vec2f(w.x + k * s[x][0], w.y + k * s[x][1]);
      // The length of the whole vector, not scaled by k, so the merge compares the full motion of
      // both sides.
      mag[x] = std::sqrt(s[x][0] * s[x][0] + s[x][1] * s[x][1]);
    }
  }
  cv::Mat view;
  cv::remap(image, view, shiftedMap, cv::noArray(), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
            cv::Scalar(0, 0, 0, 0));

  // Each side carries its share of the coverage at that pixel's shift.
  for (int y = 0; y < height; ++y) {
    cv::Vec4b* v = view.ptr<cv::Vec4b>(y);
    for (int x = 0; x < width; ++x) {
      const float t = warp[x][y].z;
      // At shift 0.25 an alpha of 255 becomes 191 on the left and 63 on the right, and
      // mergeLazyViews recovers the position weights from these. At shift 0 the right alpha is 0,
      // so the left pixel is taken alone.
      v[x][3] = truncatedByte(v[x][3] * (secondSide ? t : 1.0f - t));
    }
  }
  return {view, magnitude};
}

std::pair<cv::Mat, cv::Mat> NovelViewGeneratorLazyFlow::blendLazyViews(
    const LazyViewBuffer& buffer) const {
  const int w = buffer.width, h = buffer.height;
  const auto a = warpLazyView(w, h, buffer.firstWarp, imageLeft, rightToLeftFlow, false);
  const auto b = warpLazyView(w, h, buffer.firstWarp, imageRight, leftToRightFlow, true);
  const auto c = warpLazyView(w, h, buffer.secondWarp, imageLeft, rightToLeftFlow, false);
  const auto d = warpLazyView(w, h, buffer.secondWarp, imageRight, leftToRightFlow, true);
  return {mergeLazyViews(a.first, b.first, a.second, b.second),
          mergeLazyViews(c.first, d.first, c.second, d.second)};
}

NovelViewGeneratorAsymmetricFlow::NovelViewGeneratorAsymmetricFlow(const std::string& flowAlgName)
    : flowAlgorithmName(flowAlgName) {}

NovelViewGeneratorAsymmetricFlow::~NovelViewGeneratorAsymmetricFlow() = default;

void NovelViewGeneratorAsymmetricFlow::computeFlows(const cv::Mat& imageL, const cv::Mat& imageR,
                                                    const cv::Mat& prevFlowLtoR,
                                                    const cv::Mat& prevFlowRtoL,
                                                    const cv::Mat& prevImageL,
                                                    const cv::Mat& prevImageR) {
  // Deep copies, so the caller may reuse its buffers before the views are rendered.
  imageLeft = imageL.clone();
  imageRight = imageR.clone();
  const std::unique_ptr<OpticalFlowInterface> flow = makeFlowByName(flowAlgorithmName);
  flow->estimateFlow(imageLeft, imageRight, prevFlowLtoR, prevImageL, prevImageR, leftToRightFlow,
                     kHintLeftward);
  // The right image is now the first one, so the previous images swap places along with the
  // current ones.
  flow->estimateFlow(imageRight, imageLeft, prevFlowRtoL, prevImageR, prevImageL, rightToLeftFlow,
                     kHintRightward);
}

cv::Mat warpByFlow(const cv::Mat& srcImage, const cv::Mat& flow, double t) {
  CV_Assert(!srcImage.empty() && flow.type() == CV_32FC2 && flow.size() == srcImage.size());
  // The map holds source positions: with t = 0.5 and u = -8, output column 100 reads column 96.
  // Reads beyond the border give alpha 0, which the merges take as no content.
  cv::Mat map(srcImage.size(), CV_32FC2);
  for (int y = 0; y < map.rows; ++y) {
    const cv::Vec2f* f = flow.ptr<cv::Vec2f>(y);
    cv::Vec2f* m = map.ptr<cv::Vec2f>(y);
    for (int x = 0; x < map.cols; ++x)
      m[x] = cv::Vec2f(static_cast<float>(x + t * f[x][0]), static_cast<float>(y + t * f[x][1]));
  }
  cv::Mat warped;
  cv::remap(srcImage, warped, map, cv::noArray(), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
            cv::Scalar(0, 0, 0, 0));
  return warped;
}

cv::Mat mergeNovelViews(const cv::Mat& imageL, double weightL, const cv::Mat& imageR,
                        double weightR, const cv::Mat& flowLtoR, const cv::Mat& flowRtoL) {
  CV_Assert(flowLtoR.type() == CV_32FC2 && flowLtoR.size() == imageL.size());
  CV_Assert(flowRtoL.type() == CV_32FC2 && flowRtoL.size() == imageL.size());
  const double width = imageL.cols;
  return mergeByPixel(
      imageL, imageR, [](uchar, uchar) { return uchar(255); },
      [&](int x, int y, const cv::Vec4b& l, const cv::Vec4b& r) {
        const double normRL = cv::norm(flowRtoL.ptr<cv::Vec2f>(y)[x]);
        const double normLR = cv::norm(flowLtoR.ptr<cv::Vec2f>(y)[x]);
        // Flow length is taken relative to the image width, and the + 1 keeps coverage and weight
        // effective at zero flow. For width 1000, flow 20, full alpha and weight 0.5 this is 3 * 5
        // = 15; a side without flow gets 5 and loses nearly all influence where colours differ.
        const double expL = (normRL / width * 100.0 + 1.0) * (l[3] / 255.0 * weightL * 10.0);
        const double expR = (normLR / width * 100.0 + 1.0) * (r[3] / 255.0 * weightR * 10.0);
        return blendColours(l, r, expL, expR, weightL, weightR);
      });
}

cv::Mat mergeLazyViews(const cv::Mat& imageL, const cv::Mat& imageR, const cv::Mat& flowMagL,
                       const cv::Mat& flowMagR) {
  CV_Assert(flowMagL.type() == CV_32F && flowMagL.size() == imageL.size());
  CV_Assert(flowMagR.type() == CV_32F && flowMagR.size() == imageL.size());
  const double width = imageL.cols;
  // In the single-sided case one alpha is 0, so the maximum is the covering side's. An alpha of 25
  // gives 0.098 and turns transparent; 26 gives 0.102 and turns opaque.
  return mergeByPixel(
      imageL, imageR,
      // A faint single-sided pixel stays transparent.
      [](uchar aL, uchar aR) { return uchar(std::max(aL, aR) / 255.0f > 0.1f ? 255 : 0); },
      [&](int x, int y, const cv::Vec4b& l, const cv::Vec4b& r) {
        // The sum cannot be 0, since mergeByPixel calls this just where both alphas are nonzero.
        const double pL = static_cast<double>(l[3]) / (l[3] + r[3]);
        const double pR = static_cast<double>(r[3]) / (l[3] + r[3]);
        // The flow factor is 20 here against 100 in mergeNovelViews, so motion sways this merge
        // less.
        const double expL = (flowMagL.ptr<float>(y)[x] / width * 20.0 + 1.0) * (pL * 10.0);
        const double expR = (flowMagR.ptr<float>(y)[x] / width * 20.0 + 1.0) * (pR * 10.0);
        return blendColours(l, r, expL, expR, pL, pR);
      });
}

}  // namespace surround360::optical_flow
