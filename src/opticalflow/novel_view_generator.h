#pragma once
// Novel-view generators: a left and a right image of one size, the dense flows between them
// in both directions, and views synthesised in between by warping each image along its flow
// and merging the two warped images.
//
// Images and flows follow optical_flow_interface.h (CV_8UC4 BGRA, CV_32FC2 in pixels). The
// rendering operations expect computeFlows to have run; they change nothing in the generator.
// Threads: a generator is used by one thread at a time.
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace surround360::optical_flow {

// Indexed [x][y] over the output: source x, source y and the shift t of that output pixel
// (0 the left image, 1 the right image).
using LazyWarp = std::vector<std::vector<cv::Point3f>>;

// Two lazy views of width x height pixels; both tables cover width columns and height rows.
struct LazyViewBuffer {
  int width = 0;
  int height = 0;
  LazyWarp firstWarp;
  LazyWarp secondWarp;
};

class NovelViewGenerator {
 public:
  virtual ~NovelViewGenerator();

  // Copies both images and computes both flows; the previous flows and images may be empty.
  virtual void computeFlows(const cv::Mat& imageL, const cv::Mat& imageR,
                            const cv::Mat& prevFlowLtoR, const cv::Mat& prevFlowRtoL,
                            const cv::Mat& prevImageL, const cv::Mat& prevImageR) = 0;

  // The view at shift t (0 left, 1 right): from the left image, from the right image, and
  // the two merged.
  virtual void renderNovelView(double shiftFromL, cv::Mat& outNovelViewMerged,
                               cv::Mat& outNovelViewFromL, cv::Mat& outNovelViewFromR) const = 0;

  // `image` warped through `warp` and along `flow` (CV_8UC4, height x width), with the
  // alpha weighted for its side, and the magnitude of the sampled flow (CV_32F).
  virtual std::pair<cv::Mat, cv::Mat> warpLazyView(int width, int height, const LazyWarp& warp,
                                                   const cv::Mat& image, const cv::Mat& flow,
                                                   bool secondSide) const = 0;

  // The first and the second lazy view of `buffer`, each merged from both images.
  virtual std::pair<cv::Mat, cv::Mat> blendLazyViews(const LazyViewBuffer& buffer) const = 0;

  virtual cv::Mat flowLeftToRight() const;
  virtual cv::Mat flowRightToLeft() const;

  // computeFlows without a previous pair.
  void computeFlowsForPair(const cv::Mat& imageL, const cv::Mat& imageR);
};

// View synthesis over two images and their flows; computeFlows is left to the subclass.
class NovelViewGeneratorLazyFlow : public NovelViewGenerator {
 public:
  ~NovelViewGeneratorLazyFlow() override;

  void renderNovelView(double shiftFromL, cv::Mat& outNovelViewMerged, cv::Mat& outNovelViewFromL,
                       cv::Mat& outNovelViewFromR) const override;
  std::pair<cv::Mat, cv::Mat> warpLazyView(int width, int height, const LazyWarp& warp,
                                           const cv::Mat& image, const cv::Mat& flow,
                                           bool secondSide) const override;
  std::pair<cv::Mat, cv::Mat> blendLazyViews(const LazyViewBuffer& buffer) const override;

  // Share the pixels with the generator.
  cv::Mat flowLeftToRight() const override { return leftToRightFlow; }
  cv::Mat flowRightToLeft() const override { return rightToLeftFlow; }

 protected:
  cv::Mat imageLeft;
  cv::Mat imageRight;
  cv::Mat leftToRightFlow;  // imageLeft(x, y) lies at (x + u, y + v) in imageRight
  cv::Mat rightToLeftFlow;
};

// Both flows from one flow object of the named algorithm, made afresh for every pair.
class NovelViewGeneratorAsymmetricFlow : public NovelViewGeneratorLazyFlow {
 public:
  explicit NovelViewGeneratorAsymmetricFlow(const std::string& flowAlgName);
  ~NovelViewGeneratorAsymmetricFlow() override;

  // Throws VrCamException for an unknown algorithm name, after the images were copied and
  // before any flow changed.
  void computeFlows(const cv::Mat& imageL, const cv::Mat& imageR, const cv::Mat& prevFlowLtoR,
                    const cv::Mat& prevFlowRtoL, const cv::Mat& prevImageL,
                    const cv::Mat& prevImageR) override;

 protected:
  std::string flowAlgorithmName;
};

// `image` resampled at (x + t u, y + t v) by bicubic interpolation; transparent black outside.
// `flow` has the image's size.
cv::Mat warpByFlow(const cv::Mat& srcImage, const cv::Mat& flow, double t);

// Two views of one position merged: one side alone where only it has content; where both
// do, the position weights where the colours agree and, where they differ, the side with the
// larger flow and coverage.
cv::Mat mergeNovelViews(const cv::Mat& imageL, double weightL, const cv::Mat& imageR,
                        double weightR, const cv::Mat& flowLtoR, const cv::Mat& flowRtoL);

// The merge of two lazy views, weighted by their alphas and flow magnitudes.
cv::Mat mergeLazyViews(const cv::Mat& imageL, const cv::Mat& imageR, const cv::Mat& flowMagL,
                       const cv::Mat& flowMagR);

}  // namespace surround360::optical_flow
