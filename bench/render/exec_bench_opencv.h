#pragma once
// The references of the render executor benchmarks: OpenCV's multi-band blender (stitching
// module) on the photos as this renderer projects them, with the same number of bands, and
// OpenCV's feather blender on the same projected photos.
#include <vector>

#include <vigra/sized_int.hxx>

#include "render/director/pano_director.h"

#ifdef VQ_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace vqbench {

#ifdef VQ_BENCH_OPENCV
// One input of OpenCV's blenders: an image of its box (CV_16SC3, BGR), its blend mask (CV_8U,
// cut to its coverage) and the box's corner in the panorama.
struct OpenCvInput {
  cv::Mat image;
  cv::Mat mask;
  cv::Point corner;
};

// Feeds the inputs to a multi-band blender of `bands` bands over a width x height panorama and
// blends them: the seconds of feed and blend, and the peak resident memory meanwhile in peakMiB.
double OpenCvBlendSeconds(const std::vector<OpenCvInput>& inputs, int width, int height,
                          int bands, double& peakMiB);
#endif

// Projects every photo of the initialised director into its box with its seam mask (not timed),
// then feeds and blends them with OpenCV: the seconds of feed and blend, and the peak resident
// memory meanwhile in peakMiB. -1 when this build has no OpenCV stitching module.
double OpenCvMultiBandSeconds(PanoDirector<vigra::UInt8>& director, int bands, double& peakMiB);

// The same for OpenCV's feather blender, fed each projected photo with the area its feather
// weights cover (OpenCV derives its own weights from that area, by the distance to its border
// at the blender's default sharpness); the seconds of the projection in projectSeconds.
double OpenCvFeatherSeconds(PanoDirector<vigra::UInt8>& director, double& peakMiB,
                            double& projectSeconds);

}  // namespace vqbench
