/*
 * Turns each layer of a job into the boxed image, mask and corner that OpenCV's blender takes, and
 * hands the list to OpenCvBlendSeconds for the timed part. The job's masks must be filled
 * beforehand, because they are read by layer index. Layers without any alpha never reach the
 * blender.
 */
#include "bench/render/layers_bench_opencv.h"

#include "bench/render/exec_bench_opencv.h"

#include <algorithm>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/pixels/band_resize.h"
#include "render/pixels/region_copy.h"


namespace vqbench {

#ifdef VQ_BENCH_OPENCV

namespace {

using T = vigra::UInt8;

// Layer i's box (where its alpha is set) with its blend mask, as OpenCV takes them.
bool Prepare(const LayerJob<T>& job, std::size_t i, OpenCvInput& out) {
  const RenderImage<T>& layer = job.layers[i];
  const int W = job.width, H = job.height;
  vigra::BasicImage<T> alpha(W, H);
  const IntRect all{0, 0, W - 1, H - 1};
  CopyCachedRectToImage(layer.alpha, alpha, all, all);
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (alpha(x, y)) {
        // The box starts inverted, so the first set pixel fixes all four sides. Columns do not
        // wrap: a layer with alpha at both edges of the panorama gets a box of the full width.
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < x0) return false;
  const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  vigra::BasicImage<vigra::RGBValue<T>> img(bw, bh);
  CopyCachedRectToImage(layer.image, img, IntRect{x0, y0, x1, y1}, IntRect{0, 0, bw - 1, bh - 1});
  const MaskImageRef<T>& mosaic = job.masks[i];
  vigra::BasicImage<T> small(mosaic.width(), mosaic.height());
  const IntRect m{0, 0, mosaic.width() - 1, mosaic.height() - 1};
  CopyCachedRectToImage(mosaic, small, m, m);
  vigra::BasicImage<T> blend(bw, bh);
  // The small mask is scaled as if to W x H, but only the box's part is written.
  VQ::Render::LinearMaskResizer<T>(small, W, H).Window(x0, y0, bw, bh, blend.upperLeft());
  out.image.create(bh, bw, CV_16SC3);
  out.mask.create(bh, bw, CV_8U);
  for (int y = 0; y < bh; ++y) {
    auto* p = out.image.ptr<cv::Vec3s>(y);
    auto* q = out.mask.ptr<unsigned char>(y);
    for (int x = 0; x < bw; ++x) {
      const auto& c = img(x, y);
      // OpenCV's channel order is blue, green, red, so the components are swapped while widening
      // to 16 bits.
      p[x] = cv::Vec3s(c[2], c[1], c[0]);
      q[x] = alpha(x0 + x, y0 + y) == 0 ? 0 : blend(x, y);
    }
  }
  out.corner = cv::Point(x0, y0);
  return true;
}

}  // namespace

double OpenCvLayerBlendSeconds(const LayerJob<T>& job, int bands, double& peakMiB) {
  std::vector<OpenCvInput> inputs;
  for (std::size_t i = 0; i < job.layers.size(); ++i) {
    OpenCvInput f;
    if (Prepare(job, i, f)) inputs.push_back(f);
  }
  return OpenCvBlendSeconds(inputs, job.width, job.height, bands, peakMiB);
}

#else

double OpenCvLayerBlendSeconds(const LayerJob<vigra::UInt8>&, int, double& peakMiB) {
  peakMiB = 0;
  return -1;
}

#endif

}  // namespace vqbench
