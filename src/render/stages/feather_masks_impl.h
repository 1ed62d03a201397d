#pragma once
// The feather-mask stage of the director and the getter the feather executors read its masks
// through. Included only by stages_impl.h.
//
// A photo's weight at a working pixel is the chamfer distance to the border of its full
// coverage (0 outside, 1 at its deepest pixel) times its seam mask softened by a box blur as
// wide as the feather width; at every pixel the weights of the photos that cover it fully are
// then divided by their sum. So the weights sum to 1 wherever a photo covers, each one falls
// off towards its photo's border and across its seam.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <vigra/error.hxx>

#include "render/director/pano_director.h"
#include "render/pixels/box_blur.h"
#include "render/pixels/render_pixels.h"
#include "render/seams/chamfer.h"

namespace feather_masks_detail {

// Whether photo i has a working mask in `source` that the output-frame getters can read.
template <class Mask>
bool HasWorkingMask(const std::vector<Mask>& source, int i, int w, int h) {
  return i >= 0 && static_cast<std::size_t>(i) < source.size() && source[i].width() == w &&
         source[i].height() == h;
}

}  // namespace feather_masks_detail

template <class T>
void PanoDirector<T>::CreateFeatherMasks() {
  using feather_masks_detail::HasWorkingMask;
  std::vector<Mask>().swap(featherMasks);
  std::vector<vigra::BasicImage<float>>().swap(featherDistances);
  if (imageCount <= 1) return;
  int w = 0, h = 0;
  GetZoomedMaskSize(w, h);
  if (w <= 0 || h <= 0) return;
  const int n = static_cast<int>(imageCount);
  const T full = VQ::Render::FullValue<T>();
  const float fullF = static_cast<float>(full);

  // Coverage and seam mask of every photo in the output's frame; a photo the working stages
  // left without a mask keeps an empty one.
  std::vector<Mask> coverage, seams;
  coverage.reserve(n);
  seams.reserve(n);
  for (int i = 0; i < n; ++i) {
    coverage.emplace_back(w, h, T(0));
    if (HasWorkingMask(zoomedOverlapMasks, i, zoomedWidth, zoomedHeight))
      GetZoomedImageMask(i, coverage.back());
    seams.emplace_back(w, h, T(0));
    if (HasWorkingMask(zoomedSeamMasks, i, zoomedWidth, zoomedHeight))
      GetZoomedSeamMask(i, seams.back());
  }

  const unsigned box = static_cast<unsigned>(std::max(0, GetFeatherBoxSize()));
  VQ::Render::FloatImage blur(w, h, 0.0f);
  std::vector<float> distance(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  featherDistances.reserve(n);
  // The per-photo passes over one working mask are a fraction of a millisecond each: they run
  // on the calling thread, the blur shares its rows among threads.
  for (int i = 0; i < n; ++i) {
    const Mask& seam = seams[i];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) blur(x, y) = static_cast<float>(seam(x, y)) / fullF;
    VQ::Render::BoxBlurInPlace(blur, box, wrapsAround);

    const std::vector<int32_t> inside = VQ::Render::MarkFullCoverage(coverage[i]);
    std::fill(distance.begin(), distance.end(), 0.0f);
    VQ::Render::NormalizedChamferDistance(inside.data(), distance.data(), w, h);

    vigra::BasicImage<float> weight(w, h, 0.0f);
    for (int y = 0; y < h; ++y) {
      const float* d = distance.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) weight(x, y) = d[x] * blur(x, y);
    }
    featherDistances.push_back(std::move(weight));
  }

  // Per pixel over the photos that cover it fully. Where all of their weights are 0 (their
  // seams lie beyond the blur) they share the pixel equally: a sum of 0 must not become a
  // weight that is not a number.
  long long zeroSums = 0;
#pragma omp parallel for schedule(static) reduction(+ : zeroSums)
  for (int y = 0; y < h; ++y) {
    std::vector<int> coverers;
    coverers.reserve(n);
    for (int x = 0; x < w; ++x) {
      coverers.clear();
      float sum = 0.0f;
      for (int j = 0; j < n; ++j) {
        if (coverage[j](x, y) != full) continue;
        coverers.push_back(j);
        sum += featherDistances[j](x, y);
      }
      if (coverers.empty()) {
        for (int j = 0; j < n; ++j) featherDistances[j](x, y) = 0.0f;
      } else if (coverers.size() == 1) {
        for (int j = 0; j < n; ++j) featherDistances[j](x, y) = j == coverers[0] ? 1.0f : 0.0f;
      } else if (sum == 0.0f) {
        ++zeroSums;
        const float share = 1.0f / static_cast<float>(coverers.size());
        for (int j : coverers) featherDistances[j](x, y) = share;
      } else {
        for (int j : coverers) featherDistances[j](x, y) /= sum;
      }
    }
  }
  for (long long k = 0; k < zeroSums; ++k) std::printf("error_sum\n");

  // The check prints, in row order, every covered pixel whose weights do not sum to 1.
  std::vector<std::vector<float>> badSums(h);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool covered = false;
      float sum = 0.0f;
      for (int j = 0; j < n; ++j) {
        if (coverage[j](x, y) != full) continue;
        covered = true;
        sum += featherDistances[j](x, y);
      }
      if (covered && std::fabs(sum - 1.0f) > 1e-5f) badSums[y].push_back(sum);
    }
  }
  for (const std::vector<float>& row : badSums)
    for (float sum : row) std::printf("error_w = %f\n", sum);

  featherMasks.assign(n, Mask(w, h, T(0)));
  // One loop over the rows of all photos.
#pragma omp parallel for schedule(static)
  for (int r = 0; r < n * h; ++r) {
    const int i = r / h, y = r % h;
    const vigra::BasicImage<float>& weight = featherDistances[i];
    Mask& mask = featherMasks[i];
    for (int x = 0; x < w; ++x)
      mask(x, y) = static_cast<T>(
          std::clamp(static_cast<int>(fullF * weight(x, y)), 0, static_cast<int>(full)));
  }
}

template <class T>
bool PanoDirector<T>::GetFeatherMask(int i, Mask& out) {
  if (outputParams->blendMode == 0) return false;
  if (i < 0 || static_cast<std::size_t>(i) >= featherMasks.size()) return false;
  int w = 0, h = 0;
  GetZoomedMaskSize(w, h);
  const Mask& mask = featherMasks[i];
  vigra_precondition(out.width() > 0 && out.height() > 0,
                     "BasicImage::upperLeft(): image must have non-zero size.");
  vigra_precondition(mask.width() >= w && mask.height() >= h && out.width() >= w &&
                         out.height() >= h,
                     "GetFeatherMask(): the mask is smaller than the working mask size.");
  for (int y = 0; y < h; ++y) std::copy(mask[y], mask[y] + w, out[y]);
  return true;
}
