#pragma once
// The graph-cut seam stage of the director (seam modes 1 "C-Version GC" and 2 "H-Version GC"):
// the working photos take their colour gains, every overlapping pair is cut along a minimum
// cut, pixels the cuts miss are handed to a photo that covers them, and each row's first and
// last pixels (neighbours across the 360-degree join) end with one photo. Included only by
// stages_impl.h.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <vigra/numerictraits.hxx>
#include <wx/log.h>

#include "render/director/pano_director.h"
#include "render/seams/blend_mask_repair.h"
#include "render/seams/graph_cut_seams.h"

namespace graph_cut_stage_detail {

// Channel value times gain, rounded and kept in range.
template <class T>
T Gained(T v, float gain) {
  const float full = float(vigra::NumericTraits<T>::max());
  const float g = std::min(full, float(v) * gain);
  if (g <= 0.0f) return T(0);
  if (g >= full) return vigra::NumericTraits<T>::max();
  return T(int(g + 0.5f));
}

// Row y's two wrap pixels (columns 0 and W - 1) of every blend mask: each photo that owns one
// of them owns both. When that would give the pixels to two photos although each belonged to
// at most one, a single photo takes both: the first of the two that covers both, else the
// first.
template <class Mask>
void EqualiseWrapPixels(std::vector<Mask>& masks, const std::vector<Mask>& coverage, int y) {
  using T = typename Mask::value_type;
  const T full = vigra::NumericTraits<T>::max();
  const int last = masks[0].width() - 1;
  int left = 0, right = 0, owners = 0, first = -1, second = -1;
  for (std::size_t i = 0; i < masks.size(); ++i) {
    const bool l = masks[i](0, y) == full, r = masks[i](last, y) == full;
    left += l;
    right += r;
    if (!l && !r) continue;
    ++owners;
    (first < 0 ? first : second) = static_cast<int>(i);
  }
  if (left <= 1 && right <= 1 && owners == 2) {
    auto coversBoth = [&](int i) {
      return coverage[std::size_t(i)](0, y) == full && coverage[std::size_t(i)](last, y) == full;
    };
    const int keep = !coversBoth(first) && coversBoth(second) ? second : first;
    for (int i : {first, second}) {
      const T v = i == keep ? full : T(0);
      masks[std::size_t(i)](0, y) = v;
      masks[std::size_t(i)](last, y) = v;
    }
    return;
  }
  for (Mask& m : masks) {
    const T v = std::max(m(0, y), m(last, y));
    m(0, y) = v;
    m(last, y) = v;
  }
}

}  // namespace graph_cut_stage_detail

template <class T>
void PanoDirector<T>::FindGraphCutSeams() {
  using graph_cut_stage_detail::Gained;
  const int n = static_cast<int>(imageCount);
  if (n == 1 || !computeSeamMasks) return;
  const std::size_t count = imageCount;
  const bool lensMasks = lensType == 0 || lensType == 1;
  if (zoomedImages.size() != count || zoomedOverlapMasks.size() != count ||
      zoomedSeamMasks.size() != count || (lensMasks && zoomedLensMasks.size() != count)) {
    wxLogError("Graph-cut seams need the working-scale photos and masks of all %d photos", n);
    return;
  }
  const int W = zoomedWidth, H = zoomedHeight;
  const T full = vigra::NumericTraits<T>::max();

  // Colour gains, only where the photo fully covers the pixel.
  std::vector<float> gainTable(count * 3, 1.0f);
  for (std::size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c)
      if (i < gainSolver.gains[std::size_t(c)].size())
        gainTable[i * 3 + std::size_t(c)] = gainSolver.gains[std::size_t(c)][i];
#pragma omp parallel for schedule(static)
  for (int row = 0; row < n * H; ++row) {
    const std::size_t i = std::size_t(row / H);
    const int y = row % H;
    RgbImage& image = zoomedImages[i];
    const Mask& coverage = zoomedOverlapMasks[i];
    const float* g = &gainTable[i * 3];
    for (int x = 0; x < W; ++x) {
      if (coverage(x, y) != full) continue;
      vigra::RGBValue<T>& p = image(x, y);
      for (int c = 0; c < 3; ++c) p[c] = Gained(p[c], g[c]);
    }
  }

  std::fputs(outputParams->seamMode == 1 ? "\t * C-Version GC * \n" : "\t * H-Version GC * \n",
             stdout);
  const int mode = outputParams->seamMode, option = outputParams->graphCutOption;
  if (lensMasks) {
    VQ::Render::ComputeGraphCutSeams<T>(zoomedImages, zoomedLensMasks, zoomedSeamMasks, mode,
                                        option);
    // Pixels that only the parts of photos outside their lens frames cover.
    Mask badMap(W, H, T(0));
    if (VQ::Render::CheckBlendMasks<T>(zoomedOverlapMasks, zoomedSeamMasks, badMap)) {
      std::printf("\t\t *Fill for vignette slice(Image)*\n");
      const bool filled = VQ::Render::FillMissedFromImages<T>(zoomedOverlapMasks, zoomedImages,
                                                              badMap, zoomedSeamMasks);
      // The image fill needs an owned diagonal neighbour; the mask fill takes the rest.
      if (!filled && VQ::Render::CheckBlendMasks<T>(zoomedOverlapMasks, zoomedSeamMasks, badMap)) {
        std::printf("\t\t *Fill for vignette slice(mask)*\n");
        VQ::Render::FillMissedFromMasks<T>(zoomedOverlapMasks, badMap, zoomedSeamMasks);
      }
    }
  } else {
    VQ::Render::ComputeGraphCutSeams<T>(zoomedImages, zoomedOverlapMasks, zoomedSeamMasks, mode,
                                        option);
  }

  // Two pixels per row and photo: too little work to share among threads.
  for (int y = 0; y < H; ++y)
    graph_cut_stage_detail::EqualiseWrapPixels(zoomedSeamMasks, zoomedOverlapMasks, y);
}
