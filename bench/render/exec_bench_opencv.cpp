/*
 * Times OpenCV's blenders on photos projected by this renderer, so that only the blending differs.
 * ProjectAll turns each photo that meets the render window into an OpenCvInput, and FeedAndBlend
 * runs prepare, feed and blend on them under the clock. Without VQ_BENCH_OPENCV the two functions
 * that take a director still exist and return -1, so their callers need no conditional code.
 */
#include "bench/render/exec_bench_opencv.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/pixels/region_copy.h"
#include "render/projection/projection.h"
#include "support/process_memory.h"

#ifdef VQ_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/stitching/detail/blenders.hpp>
#endif

namespace vqbench {

#ifdef VQ_BENCH_OPENCV

namespace {

using T = vigra::UInt8;
using Rgb = vigra::RGBValue<T>;

// Photo i as the whole-image executors project it, with its blend mask (`feather`: its feather
// weights) cut to its coverage.
bool ProjectForOpenCv(PanoDirector<T>& d, int i, bool feather, vigra::BasicImage<Rgb>& window,
                      vigra::BasicImage<T>& coverage, OpenCvInput& out) {
  IntRect box;
  // The box has inclusive corners in render window coordinates; a photo outside the window gives
  // no input.
  if (!VigraPanoRender::PhotoBoxInWindow(d, i, box) || box.x1 < box.x0 || box.y1 < box.y0)
    return false;
  const int bw = box.x1 - box.x0 + 1, bh = box.y1 - box.y0 + 1;
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  vigra::BasicImage<Rgb> src(pw, ph);
  vigra::BasicImage<T> alpha(1, 1);
  CopyCachedRectToImage(photo.image, src, IntRect{0, 0, pw - 1, ph - 1},
                        IntRect{0, 0, pw - 1, ph - 1});
  window.resize(bw, bh, Rgb(0, 0, 0));
  // The coverage image is shared by all photos and as large as the render window. Left uncleared,
  // it would let pixels through where only an earlier photo was covered.
  coverage.init(T(0));
  const float gain = VigraPanoRender::PhotoExposureGain(d, i, false);
  const auto& constSrc = src;
  ProjectPhotoToWindow<T>(constSrc.upperLeft(), constSrc.lowerRight(),
                          static_cast<const vigra::BasicImage<T>&>(alpha).upperLeft(),
                          window.upperLeft(), window.lowerRight(), coverage.upperLeft(),
                          d.panoTransforms[i], d.rotatedImageParams[i], d.panoParams,
                          d.GetCropInfo(), box.x0, box.y0, false, gain, gain, gain);
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  // The working mask spans the whole output at reduced size; the max keeps it at one pixel or
  // more.
  vigra::BasicImage<T> working(std::max(wm, 1), std::max(hm, 1), T(0));
  if (feather) d.GetFeatherMask(i, working);
  else d.GetZoomedSeamMask(i, working);
  vigra::BasicImage<T> blend(bw, bh);
  // The offset is counted in the full output, not in the crop: cropLeft 100 and box.x0 20 start
  // the cut at output column 120.
  VigraPanoRender::ResizeMaskWindowLinear(working, blend.upperLeft(), bw, bh, d.outWidth,
                                          d.outHeight, d.cropLeft + box.x0, d.cropTop + box.y0);
  // OpenCV's blenders take signed 16-bit images and 8-bit masks; create() wants rows before
  // columns.
  out.image.create(bh, bw, CV_16SC3);
  out.mask.create(bh, bw, CV_8U);
  for (int y = 0; y < bh; ++y) {
    auto* img = out.image.ptr<cv::Vec3s>(y);
    auto* m = out.mask.ptr<unsigned char>(y);
    for (int x = 0; x < bw; ++x) {
      const Rgb& p = window(x, y);
      img[x] = cv::Vec3s(p[2], p[1], p[0]);
      // The blend mask is indexed from the box corner, the coverage from the window corner: with
      // box.x0 = 20, x = 5 reads coverage column 25. Weight is dropped where the photo has no
      // pixel.
      m[x] = coverage(box.x0 + x, box.y0 + y) == 0 ? 0 : blend(x, y);
    }
  }
  // Relative to the crop window, which matches the rectangle at (0, 0) that FeedAndBlend prepares.
  out.corner = cv::Point(box.x0, box.y0);
  return true;
}

// Every photo of the director that meets the render window, projected.
std::vector<OpenCvInput> ProjectAll(PanoDirector<T>& d, bool feather) {
  std::vector<OpenCvInput> inputs;
  vigra::BasicImage<Rgb> window;
  vigra::BasicImage<T> coverage(d.cropWidth, d.cropHeight);
  for (unsigned int i = 0; i < d.imageCount; ++i) {
    OpenCvInput p;
    // Copies of a cv::Mat share their pixels, so p must be new for each photo. With one p for all,
    // create() could keep a buffer of equal size and overwrite an input already stored.
    if (ProjectForOpenCv(d, static_cast<int>(i), feather, window, coverage, p))
      inputs.push_back(p);
  }
  return inputs;
}

// Seconds of feed and blend over a width x height panorama, and the peak resident memory
// meanwhile.
double FeedAndBlend(cv::detail::Blender& blender, const std::vector<OpenCvInput>& inputs,
                    int width, int height, double& peakMiB) {
  // The inputs exist before this reset, so their resident memory is part of the peak.
  VQ::Test::ResetPeakResident();
  const auto t0 = std::chrono::steady_clock::now();
  blender.prepare(cv::Rect(0, 0, width, height));
  for (const OpenCvInput& p : inputs) blender.feed(p.image, p.mask, p.corner);
  cv::Mat result, resultMask;
  blender.blend(result, resultMask);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  peakMiB = VQ::Test::PeakResidentKiB() / 1024.0;
  return seconds;
}

}  // namespace

double OpenCvBlendSeconds(const std::vector<OpenCvInput>& inputs, int width, int height,
                          int bands, double& peakMiB) {
  // The false keeps the blender off the GPU path.
  cv::detail::MultiBandBlender blender(false, bands);
  return FeedAndBlend(blender, inputs, width, height, peakMiB);
}

double OpenCvMultiBandSeconds(PanoDirector<vigra::UInt8>& d, int bands, double& peakMiB) {
  // The projection runs as an argument, before FeedAndBlend starts its clock, and so is not timed.
  return OpenCvBlendSeconds(ProjectAll(d, false), d.cropWidth, d.cropHeight, bands, peakMiB);
}

double OpenCvFeatherSeconds(PanoDirector<vigra::UInt8>& d, double& peakMiB,
                            double& projectSeconds) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<OpenCvInput> inputs = ProjectAll(d, true);
  // Covers reading the cached photos and resizing the masks as well as the projection itself.
  projectSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cv::detail::FeatherBlender blender;
  return FeedAndBlend(blender, inputs, d.cropWidth, d.cropHeight, peakMiB);
}

#else

double OpenCvMultiBandSeconds(PanoDirector<vigra::UInt8>&, int, double& peakMiB) {
  peakMiB = 0;
  return -1;
}

double OpenCvFeatherSeconds(PanoDirector<vigra::UInt8>&, double& peakMiB,
                            double& projectSeconds) {
  // Both outputs are set here too, so a caller never reads them uninitialised.
  peakMiB = 0;
  projectSeconds = 0;
  return -1;
}

#endif

}  // namespace vqbench
