#pragma once
// PixFlow: coarse-to-fine dense flow between two BGRA images with alpha. Both images are
// shrunk by workScale and turned into blurred grey and alpha maps, which are reduced into
// pyramids of ratio levelScale down to 25 pixels. From the coarsest level on, each level's
// field is refined by a forward and a backward sweep (a pixel adopts a neighbour's vector
// when that is cheaper, then takes one gradient step on its cost), median filtered and
// diffused into areas where either image lacks content, then carried to the next finer
// level. With kCoarseSearch != 0 a small patch search, steered by the direction hint, seeds
// the coarsest level.
//
// Single-threaded and deterministic. Threads: one object per thread at a time (usesPrevious
// lives in the object); separate objects run in parallel.
#include <functional>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "opticalflow/optical_flow_interface.h"

namespace surround360::optical_flow {

// Sobel gradients of both grey maps of one pyramid level, lightly blurred: CV_32FC2 with the
// x derivative in channel 0 and the y derivative in channel 1, so that one bilinear lookup
// serves both.
struct LevelGradients {
  cv::Mat grey0, grey1;
};

// kVariant carries no behaviour; kCoarseSearch != 0 adds the coarse-level patch search.
template <int kVariant, int kCoarseSearch>
class PixFlow : public OpticalFlowInterface {
 public:
  // Receives each level's field after its refinement and the previous-flow blend, coarsest
  // level first (level 0 is the work size). For diagnostics and tests.
  using LevelObserver = std::function<void(int level, const cv::Mat& flow)>;

  PixFlow(float levelScale, float smoothnessWeight, float verticalWeight, float horizontalWeight,
          float descentStep, float workScale);
  ~PixFlow() override;

  void estimateFlow(const cv::Mat& rgba0byte, const cv::Mat& rgba1byte, const cv::Mat& prevFlow,
                    const cv::Mat& prevImage0, const cv::Mat& prevImage1, cv::Mat& flow,
                    int directionHint) override;

  // estimateFlow, reporting every level's field to `observer` (may be empty).
  void estimateFlowObserved(const cv::Mat& rgba0byte, const cv::Mat& rgba1byte,
                            const cv::Mat& prevFlow, const cv::Mat& prevImage0,
                            const cv::Mat& prevImage1, cv::Mat& flow, int directionHint,
                            const LevelObserver& observer);

  // Finest first; entry 0 shares the pixels of `image`. No level but the first is below 25
  // pixels in either direction.
  std::vector<cv::Mat> buildLevelPyramid(const cv::Mat& image) const;

  // One level: grey and alpha maps (CV_32F, 0..1) and the field in and out. An empty field
  // starts as zeros (and, in the searching flow, from the patch search).
  void refineLevel(const cv::Mat& grey0, const cv::Mat& grey1, const cv::Mat& alpha0,
                   const cv::Mat& alpha1, cv::Mat& flow, int directionHint) const;

  // Seeds the zero field of the coarsest level with the best 5 x 5 patch match in a small
  // window on the hinted side (hints 1 to 4; any other hint leaves the field zero).
  void searchCoarseLevel(const cv::Mat& grey0, const cv::Mat& grey1, const cv::Mat& alpha0,
                         const cv::Mat& alpha1, cv::Mat& flow, int directionHint) const;

  // Cost of vector (u, v) at (x, y): gradient mismatch, distance to the blurred field and a
  // small penalty on the vector's length. Lower is better.
  float flowCost(const LevelGradients& level, int x, int y, float u, float v,
                 const cv::Mat& blurred) const;

  // One-sided numerical gradient of flowCost at (u, v), whose cost is `cost`.
  cv::Vec2f costGradient(const LevelGradients& level, int x, int y, float u, float v,
                         const cv::Mat& blurred, float cost) const;

  // 5 x 5 patch of grey0 around (x0, y0) against brightness-matched grey1s around (x1, y1),
  // normalised by the shared alpha and penalised by the displacement.
  static float patchCost(const cv::Mat& grey0, const cv::Mat& alpha0, const cv::Mat& grey1s,
                         const cv::Mat& alpha1, int x0, int y0, int x1, int y1);

  // Alpha-weighted mean grey of image 0 over that of image 1.
  static float brightnessRatio(const cv::Mat& grey0, const cv::Mat& alpha0, const cv::Mat& grey1,
                               const cv::Mat& alpha1);

  // Where either alpha is below 1, blends the field towards its smooth surroundings.
  static void diffuseLowAlphaFlow(const cv::Mat& alpha0, const cv::Mat& alpha1, cv::Mat& flow);

  // Bilinear sample of a CV_32F map (at least 2 x 2); positions are clamped into the map.
  static float sampleBilinear(const cv::Mat& m, float x, float y);

  float levelScale;
  float smoothnessWeight;
  float verticalWeight;
  float horizontalWeight;
  float descentStep;
  float workScale;
  bool usesPrevious = false;

 private:
  void sweep(const LevelGradients& level, const cv::Mat& alpha0, const cv::Mat& alpha1,
             const cv::Mat& blurred, cv::Mat& flow, bool forward) const;
};

extern template class PixFlow<0, 0>;
extern template class PixFlow<0, 20>;

}  // namespace surround360::optical_flow
