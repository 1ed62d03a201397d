/*
 * Turns full-size RGBA frames into colour matches in three stages: scaling to a common working
 * size, finding each pair's common box, and sampling that box on a grid. The scaled copies live in
 * SampleColorCorrespondences, and the later stages see them only through pointers, so the copies
 * must outlast the pair loop. Samples hold box-relative positions until they are appended, when
 * the box corner is added and the working scale divided out. Pairs are visited in ascending order
 * on the calling thread, which keeps the output order fixed.
 */
#include "render/color/frame_color_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <vigra/basicimage.hxx>

#include "render/pixels/bilinear_resize.h"
#include "render/seams/graph_cut_seams.h"

namespace VQ::Render {

namespace {

constexpr int kChannels = 4;
// Partly covered pixels, with an alpha below 255, are never sampled.
constexpr std::uint8_t kCovered = 255;

void RequireFrames(const std::vector<const std::uint8_t*>& frames, int width, int height) {
  if (width < 1 || height < 1) throw std::invalid_argument("colour sampling: empty frame size");
  for (const std::uint8_t* f : frames)
    if (!f) throw std::invalid_argument("colour sampling: missing frame");
}

inline const std::uint8_t* Pixel(const std::uint8_t* frame, int width, int x, int y) {
  return frame + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * kChannels;
}

}  // namespace

void ComputeOverlapRects(const std::vector<const std::uint8_t*>& frames, int width, int height,
                         std::vector<IntRect>& rects) {
  RequireFrames(frames, width, height);
  // The coverage of each frame as a mask; the pair boxes are those of the seam stages.
  std::vector<vigra::BasicImage<vigra::UInt8>> masks(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    masks[i].resize(width, height);
    // The alpha byte is copied unchanged, so partial coverage reaches the box search as it is.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) masks[i](x, y) = Pixel(frames[i], width, x, y)[3];
  }
  ComputePairOverlapRects(masks, rects);
}

bool SampleOverlapPairRGBA(const std::uint8_t* frameA, const std::uint8_t* frameB, int width,
                           int height, const IntRect& box, int indexA, int indexB,
                           std::vector<ColorCorrespondence>& out, float scale, bool useRansac) {
  if (!frameA || !frameB) throw std::invalid_argument("colour sampling: missing frame");
  std::printf("\t\t[info] --- sample ccpts in overlap[%d,%d],[%d,%d]-[%d,%d]\n", indexA, indexB,
              box.x0, box.y0, box.x1, box.y1);
  // The box is inclusive, hence the + 1. The box of a pair without overlap gives negative sizes,
  // so the loops below do not run and the result is false.
  const int w = box.x1 + 1 - box.x0, h = box.y1 + 1 - box.y0;
  // A box of 800 x 400 is sampled every 20 pixels; one of 100 x 60 would give 3, so the minimum of
  // 10 applies.
  const int step = std::max(10, std::min(w, h) / 20);
  std::vector<ColorSample> samples;
  for (int v = 3; v < h - 3; v += step)
    for (int u = 3; u < w - 3; u += step) {
      const int X = box.x0 + u, Y = box.y0 + v;
      // The caller's box may reach past the frame; such grid points are skipped before any pixel
      // is read.
      if (X < 0 || X > width - 1 || Y < 0 || Y > height - 1) continue;
      const std::uint8_t* a = Pixel(frameA, width, X, Y);
      const std::uint8_t* b = Pixel(frameB, width, X, Y);
      if (a[3] != kCovered || b[3] != kCovered) continue;
      ColorSample s;
      s.imageA = indexA;
      s.imageB = indexB;
      for (int c = 0; c < 3; ++c) {
        s.colorA[c] = static_cast<float>(a[c]);
        s.colorB[c] = static_cast<float>(b[c]);
      }
      s.x = u;
      s.y = v;
      samples.push_back(s);
    }
  if (samples.empty()) return false;
  std::printf("\t\t[info] --- %d CC pts\n", static_cast<int>(samples.size()));
  if (useRansac) {
    // The filter's result can be ignored: it is false only for an empty list, which has already
    // been ruled out. The filter may still remove everything, hence the second check.
    FilterSamplesByRatio(samples, 8);
    std::printf("\t\t[info] --- %d RANSAC CC pts\n", static_cast<int>(samples.size()));
    if (samples.empty()) return false;
  }
  // A pair gives at most a few hundred samples: no work for more than one thread.
  out.reserve(out.size() + samples.size());
  // At scale 0.2, a sample at u = 3 in a box starting at x = 100 lands at 103 / 0.2 = 515 in the
  // full panorama.
  for (const ColorSample& s : samples)
    out.push_back(CorrespondenceOf(s, static_cast<float>(s.x + box.x0) / scale,
                                   static_cast<float>(s.y + box.y0) / scale));
  return true;
}

void SampleColorCorrespondences(const std::vector<const std::uint8_t*>& frames, int width,
                                int height, std::vector<ColorCorrespondence>& out,
                                bool useRansac) {
  RequireFrames(frames, width, height);
  const int n = static_cast<int>(frames.size());
  // A 4000 x 2000 frame gets 0.2 and becomes 800 x 400. Smaller frames are enlarged: a longer side
  // of 400 gives 2.
  float scale = 800.0f / static_cast<float>(std::max(width, height));
  int w = width, h = height;
  std::vector<const std::uint8_t*> used = frames;
  std::vector<std::vector<std::uint8_t>> scaled;
  // Among whole-number sizes only a longer side of 800 passes, since 799 and 801 are both off by
  // about 0.00125. The frames are then used without a copy.
  if (std::fabs(scale - 1.0f) < 0.001f) {
    scale = 1.0f;
  } else {
    w = static_cast<int>(static_cast<float>(width) * scale);
    h = static_cast<int>(static_cast<float>(height) * scale);
    // The sizes are truncated, so 4000 x 8 would become 800 x 1 and is refused.
    if (w < 2 || h < 2)
      throw std::invalid_argument("colour sampling: frames too narrow to scale to 800 pixels");
    scaled.resize(std::size_t(n));
    // An exception must not leave an OpenMP loop, so the first one is kept and rethrown after the
    // threads have joined.
    std::exception_ptr failure;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
      try {
        scaled[std::size_t(i)].resize(std::size_t(w) * std::size_t(h) * kChannels);
        ResizeBilinear8u(scaled[std::size_t(i)].data(), frames[std::size_t(i)], width, height, w,
                         h, kChannels);
      } catch (...) {
#pragma omp critical(vq_frame_sampling_failure)
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    // These pointers refer to the buffers in scaled, which must not be resized from here on.
    for (int i = 0; i < n; ++i) used[std::size_t(i)] = scaled[std::size_t(i)].data();
  }

  std::vector<IntRect> rects;
  ComputeOverlapRects(used, w, h, rects);
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n; ++k) {
      const IntRect& r = rects[std::size_t(j) * n + std::size_t(k)];
      // A box one pixel wide or high is no overlap.
      if (r.x0 < r.x1 && r.y0 < r.y1)
        SampleOverlapPairRGBA(used[std::size_t(j)], used[std::size_t(k)], w, h, r, j, k, out,
                              scale, useRansac);
    }
}

}  // namespace VQ::Render
