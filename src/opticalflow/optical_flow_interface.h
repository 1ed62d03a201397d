#pragma once
// A dense optical flow between two images of one size, and the factory that makes a flow
// object from its algorithm name.
//
// Images are CV_8UC4 in blue, green, red, alpha order (alpha 0: no content). A flow field is
// CV_32FC2 of the first image's size: the content at (x, y) of the first image lies at
// (x + u, y + v) of the second, in pixels.
//
// Threads: a flow object is used by one thread at a time; separate objects run in parallel.
#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

namespace surround360::optical_flow {

class OpticalFlowInterface {
 public:
  virtual ~OpticalFlowInterface();

  // Flow from rgba0byte to rgba1byte into `flow` (old content discarded). prevFlow is empty
  // or the previous pair's flow at the size of rgba0byte; with it, prevImage1 (the previous
  // second image) says where the scene did not change, and there the previous flow is kept.
  // prevImage0 is accepted and not used. directionHint: 0 none, 1 right, 2 down, 3 left,
  // 4 up (other values act as 0); only flows that search use it.
  virtual void estimateFlow(const cv::Mat& rgba0byte, const cv::Mat& rgba1byte,
                            const cv::Mat& prevFlow, const cv::Mat& prevImage0,
                            const cv::Mat& prevImage1, cv::Mat& flow, int directionHint) = 0;
};

// "pixflow_low" or "pixflow_search_20", compared whole and case-sensitively; any other name
// throws VrCamException.
std::unique_ptr<OpticalFlowInterface> makeFlowByName(const std::string& flowAlgName);

}  // namespace surround360::optical_flow
