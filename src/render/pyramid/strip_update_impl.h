#pragma once
// Bodies of strip_update.h; included only by strip_update_rgb8.cpp and strip_update_rgb16.cpp.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <vigra/error.hxx>

#include "render/pixels/band_copy.h"
#include "render/pyramid/strip_update.h"
#include "render/records/console_text.h"

namespace VQ::Render::detail {

// Coarse rows per reduce band: at most the coarse band's rows, and no more than the fine band
// holds the 2K + 3 fine rows of (a level shorter than the fine band fits whole).
inline int ReduceBandRows(int coarseBandRows, int fineBandRows, int coarseHeight,
                          int fineHeight) {
  int k = std::min(coarseBandRows, coarseHeight);
  if (2 * k + 3 > fineBandRows && fineBandRows < fineHeight) k = (fineBandRows - 3) / 2;
  vigra_precondition(k >= 1, "strip-wise pyramid: band buffers too small for a reduce band.");
  return k;
}

// Fine rows per Laplacian band: at most the fine bands' rows, and few enough that the coarse
// band holds the coarse rows they expand from (at most f / 2 + 3 of them).
inline int LaplacianBandRows(int fineBandRows, int coarseBandRows, int fineHeight) {
  const int f = std::min({fineBandRows, fineHeight, std::max(1, 2 * coarseBandRows - 5)});
  vigra_precondition(f >= 1, "strip-wise pyramid: band buffers too small for a Laplacian band.");
  return f;
}

// The columns a step works on: fine0..fine1 of the fine level are loaded and read, coarse
// columns coarse0..coarse1 are computed. A photo covers a small part of a panorama-wide level,
// so the bands are filled and walked over its columns alone; fine0 is even, which keeps the
// coarse column of every tap where it is. Every pixel a step keeps has all its taps inside,
// so the kernels, run without wrap on such a window, give it the whole level's value; where
// its taps would cross the wrap, the whole width is walked with the wrap as before.
struct StepColumns {
  int fine0, fine1, coarse0, coarse1;
  bool wrap;
};

inline StepColumns WholeColumns(int fineWidth, int coarseWidth, bool wrap) {
  return StepColumns{0, fineWidth - 1, 0, coarseWidth - 1, wrap};
}

// A reduce computing coarse columns c.x0..c.x1 (2c - 2 .. 2c + 2 on the fine level).
inline StepColumns ReduceStepColumns(const IntRect& c, int fineWidth, int coarseWidth,
                                     bool wrap) {
  int a = 2 * c.x0 - 2, b = 2 * c.x1 + 2;
  if (a < 0 || b > fineWidth - 1) {
    if (wrap) return WholeColumns(fineWidth, coarseWidth, wrap);
    a = std::max(a, 0);
    b = std::min(b, fineWidth - 1);
  }
  return StepColumns{a, b, a / 2, c.x1, false};
}

// A Laplacian over fine columns f.x0..f.x1, whose expansion of fine column x reads coarse
// columns (x - 2) / 2 .. (x + 2) / 2.
inline StepColumns LaplacianStepColumns(const IntRect& f, int fineWidth, int coarseWidth,
                                        bool wrap) {
  int a = f.x0 - 2, c1 = (f.x1 + 2) / 2;
  if (a < 0 || c1 > coarseWidth - 1) {
    if (wrap) return WholeColumns(fineWidth, coarseWidth, wrap);
    a = std::max(a, 0);
    c1 = std::min(c1, coarseWidth - 1);
  }
  a -= a % 2;
  return StepColumns{a, f.x1, a / 2, c1, false};
}

// Where a working set keeps the level region `r`: at the corner of `anchor` (the corner of
// the image for an empty one), moved in as far as the image's size asks.
inline Shift LevelShift(const IntRect& r, const IntRect& anchor, int width, int height) {
  if (EmptyRect(r)) return Shift();
  const int ax = EmptyRect(anchor) ? 0 : anchor.x0, ay = EmptyRect(anchor) ? 0 : anchor.y0;
  const int x = std::max(0, std::min(ax, width - (r.x1 - r.x0 + 1)));
  const int y = std::max(0, std::min(ay, height - (r.y1 - r.y0 + 1)));
  return Shift{x - r.x0, y - r.y0};
}

template <class P>
VQ::Render::ConstMemIter<P> ConstAt(const vigra::BasicImage<P>& band, int x) {
  return band.upperLeft() + vigra::Diff2D(x, 0);
}

template <class P>
VQ::Render::MemIter<P> At(vigra::BasicImage<P>& band, int x) {
  return band.upperLeft() + vigra::Diff2D(x, 0);
}

// The bands of a reduce: k coarse rows t..u at a time over the coarse region, with the fine
// rows a..b that they read; f(t, u, a, b).
template <class F>
void ForEachReduceBand(const IntRect& coarseRegion, int k, int fineHeight, VQ::Render::BandStepText& text,
                       F&& f) {
  for (int t = coarseRegion.y0; t <= coarseRegion.y1; t += k) {
    const int u = std::min(t + k - 1, coarseRegion.y1);
    const int a = std::max(2 * t - 2, 0), b = std::min(2 * u + 2, fineHeight - 1);
    text.Band(a, b);
    f(t, u, a, b);
  }
}

// The top level enters as its Gaussian value weighted by its blend mask, through the bands.
template <class RgbLevel, class MaskLevel, class AccumLevel, class WeightLevel>
void AccumulateTopLevel(const RgbLevel& image, const MaskLevel& blend, AccumLevel& accumulator,
                        WeightLevel& weight,
                        vigra::BasicImage<typename RgbLevel::value_type>& imageBand,
                        vigra::BasicImage<typename MaskLevel::value_type>& maskBand,
                        vigra::BasicImage<typename AccumLevel::value_type>& accumulatorBand,
                        vigra::BasicImage<typename WeightLevel::value_type>& weightBand,
                        int width, const IntRect& region, const IntRect& blendRegion,
                        const Shift& imageAt, const Shift& blendAt) {
  if (EmptyRect(region) || EmptyRect(blendRegion)) return;
  const int rows = std::min({imageBand.height(), maskBand.height(), accumulatorBand.height(),
                             weightBand.height()});
  vigra_precondition(rows >= 1, "strip-wise pyramid: empty band buffer.");
  for (int a = blendRegion.y0; a <= blendRegion.y1; a += rows) {
    const int b = std::min(a + rows - 1, blendRegion.y1);
    LoadBandZeroOutside(image, imageBand, region, a, b, 0, width - 1, imageAt);
    LoadBandZeroOutside(blend, maskBand, blendRegion, a, b, 0, width - 1, blendAt);
    LoadBandInside(accumulator, accumulatorBand, blendRegion, a, b);
    LoadBandInside(weight, weightBand, blendRegion, a, b);
    // Outside the blend region the mask band is 0, which leaves the accumulator band as it is.
    AccumulateWeightedRGB(imageBand, maskBand, weightBand, accumulatorBand, width, b - a + 1);
    StoreBandInside(accumulatorBand, accumulator, blendRegion, a, b);
    StoreBandInside(weightBand, weight, blendRegion, a, b);
  }
}

}  // namespace VQ::Render::detail

template <class MaskLevel>
void DownsampleMaskStep(const MaskLevel& fine, MaskLevel& coarse,
                        vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
                        vigra::BasicImage<typename MaskLevel::value_type>& coarseMaskBand,
                        int fineWidth, int fineHeight, int coarseWidth, int coarseHeight,
                        bool wrap, const IntRect& fineRegion, const VQ::Render::Shift& fineAt,
                        const VQ::Render::Shift& coarseAt) {
  using namespace VQ::Render;
  using namespace VQ::Render::detail;
  using M = typename MaskLevel::value_type;
  VQ::Render::BandStepText text("CPU-B DS-MASK");
  const IntRect coarseRegion =
      ReduceLevelRegion(fineRegion, fineWidth, fineHeight, coarseWidth, coarseHeight, wrap);
  if (coarseHeight <= 0 || EmptyRect(coarseRegion)) return;
  const int k =
      ReduceBandRows(coarseMaskBand.height(), fineMaskBand.height(), coarseHeight, fineHeight);
  const StepColumns cols = ReduceStepColumns(coarseRegion, fineWidth, coarseWidth, wrap);
  ForEachReduceBand(coarseRegion, k, fineHeight, text, [&](int t, int u, int a, int b) {
    LoadBandZeroOutside(fine, fineMaskBand, fineRegion, a, b, cols.fine0, cols.fine1, fineAt);
    GaussianDownSampleMaskStrip<M>(ConstAt(fineMaskBand, cols.fine0),
                                   At(coarseMaskBand, cols.coarse0), cols.fine1 - cols.fine0 + 1,
                                   b - a + 1, cols.coarse1 - cols.coarse0 + 1, u - t + 1, a, t,
                                   cols.wrap);
    StoreBandInside(coarseMaskBand, coarse, coarseRegion, t, u, coarseAt);
  });
}

template <class RgbLevel, class MaskLevel>
void DownsampleImageStep(const RgbLevel& fine, RgbLevel& coarse, const MaskLevel& fineCoverage,
                         MaskLevel& coarseCoverage,
                         vigra::BasicImage<typename RgbLevel::value_type>& fineImageBand,
                         vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
                         vigra::BasicImage<typename RgbLevel::value_type>& coarseImageBand,
                         vigra::BasicImage<typename MaskLevel::value_type>& coarseMaskBand,
                         int fineWidth, int fineHeight, int coarseWidth, int coarseHeight,
                         bool wrap, const IntRect& fineRegion, const VQ::Render::Shift& fineAt,
                         const VQ::Render::Shift& coarseAt) {
  using namespace VQ::Render;
  using namespace VQ::Render::detail;
  using T = typename MaskLevel::value_type;
  VQ::Render::BandStepText text("CPU-B DS-IMAGE");
  const IntRect coarseRegion =
      ReduceLevelRegion(fineRegion, fineWidth, fineHeight, coarseWidth, coarseHeight, wrap);
  if (coarseHeight <= 0 || EmptyRect(coarseRegion)) return;
  const int k = ReduceBandRows(std::min(coarseImageBand.height(), coarseMaskBand.height()),
                               std::min(fineImageBand.height(), fineMaskBand.height()),
                               coarseHeight, fineHeight);
  const StepColumns cols = ReduceStepColumns(coarseRegion, fineWidth, coarseWidth, wrap);
  ForEachReduceBand(coarseRegion, k, fineHeight, text, [&](int t, int u, int a, int b) {
    LoadBandZeroOutside(fineCoverage, fineMaskBand, fineRegion, a, b, cols.fine0, cols.fine1,
                        fineAt);
    LoadBandZeroOutside(fine, fineImageBand, fineRegion, a, b, cols.fine0, cols.fine1, fineAt);
    GaussianDownSampleImageStrip<T>(
        ConstAt(fineImageBand, cols.fine0), ConstAt(fineMaskBand, cols.fine0),
        At(coarseImageBand, cols.coarse0), At(coarseMaskBand, cols.coarse0),
        cols.fine1 - cols.fine0 + 1, b - a + 1, cols.coarse1 - cols.coarse0 + 1, u - t + 1, a, t,
        cols.wrap);
    StoreBandInside(coarseMaskBand, coarseCoverage, coarseRegion, t, u, coarseAt);
    StoreBandInside(coarseImageBand, coarse, coarseRegion, t, u, coarseAt);
  });
}

template <class RgbLevel, class MaskLevel, class AccumLevel, class WeightLevel>
void AddLaplacianLayerStep(const RgbLevel& coarse, const RgbLevel& fine,
                           vigra::BasicImage<typename RgbLevel::value_type>& coarseImageBand,
                           vigra::BasicImage<typename RgbLevel::value_type>& fineImageBand,
                           const MaskLevel& fineBlend,
                           vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
                           WeightLevel& fineWeight, AccumLevel& fineAccumulator,
                           vigra::BasicImage<typename WeightLevel::value_type>& weightBand,
                           vigra::BasicImage<typename AccumLevel::value_type>& accumulatorBand,
                           int coarseWidth, int coarseHeight, int fineWidth, int fineHeight,
                           bool wrap, const IntRect& fineRegion, const IntRect& blendRegion,
                           const VQ::Render::Shift& coarseAt, const VQ::Render::Shift& fineAt,
                           const VQ::Render::Shift& blendAt) {
  using namespace VQ::Render;
  using namespace VQ::Render::detail;
  using T = typename MaskLevel::value_type;
  VQ::Render::BandStepText text("CPU-B ADD_L_LAYER");
  const IntRect coarseRegion =
      ReduceLevelRegion(fineRegion, fineWidth, fineHeight, coarseWidth, coarseHeight, wrap);
  // Only rows the blend reaches add anything: the kernel reads the fine image at the blended
  // pixel alone, and the coarse rows its expansion reads come from the image's region.
  const IntRect sumRegion = EmptyRect(fineRegion) ? NoRegion() : blendRegion;
  if (coarseHeight > 0 && fineHeight > 0 && !EmptyRect(sumRegion)) {
    const int f = LaplacianBandRows(
        std::min({fineImageBand.height(), fineMaskBand.height(), weightBand.height(),
                  accumulatorBand.height()}),
        coarseImageBand.height(), fineHeight);
    const StepColumns cols = LaplacianStepColumns(sumRegion, fineWidth, coarseWidth, wrap);
    for (int a = sumRegion.y0; a <= sumRegion.y1; a += f) {
      const int b = std::min(a + f - 1, sumRegion.y1);
      // Every coarse row a tap of rows a..b reaches; the division truncates toward zero.
      const int c0 = std::max(0, (a - 2) / 2), c1 = std::min(coarseHeight - 1, (b + 2) / 2);
      vigra_precondition(c1 - c0 + 1 <= coarseImageBand.height(),
                         "strip-wise pyramid: coarse band too small for a Laplacian band.");
      text.Band(a, b);
      LoadBandZeroOutside(fineBlend, fineMaskBand, sumRegion, a, b, cols.fine0, cols.fine1,
                          blendAt);
      // Where the blend mask is 0 the kernel reads neither the fine image nor the sums and
      // changes no sum, so only the columns of the band that it reaches are loaded (and the
      // sums stored again).
      constexpr int kRunGap = 64;  // closer runs go in one copy
      std::vector<IntRect> runs;
      ForEachCoveredRun(fineMaskBand, std::max(sumRegion.x0, cols.fine0),
                        std::min(sumRegion.x1, cols.fine1), b - a + 1, kRunGap,
                        [&](int x0, int x1) {
                          runs.push_back(IntRect{x0, sumRegion.y0, x1, sumRegion.y1});
                        });
      for (const IntRect& run : runs) {
        LoadBandZeroOutside(fine, fineImageBand, fineRegion, a, b, run.x0, run.x1, fineAt);
        LoadBandInside(fineAccumulator, accumulatorBand, run, a, b);
        LoadBandInside(fineWeight, weightBand, run, a, b);
      }
      LoadBandZeroOutside(coarse, coarseImageBand, coarseRegion, c0, c1, cols.coarse0,
                          cols.coarse1, coarseAt);
      AddLaplacianLayerStrip<T>(ConstAt(coarseImageBand, cols.coarse0),
                                ConstAt(fineImageBand, cols.fine0),
                                ConstAt(fineMaskBand, cols.fine0), At(weightBand, cols.fine0),
                                At(accumulatorBand, cols.fine0),
                                cols.coarse1 - cols.coarse0 + 1, c1 - c0 + 1,
                                cols.fine1 - cols.fine0 + 1, b - a + 1, c0, a, cols.wrap);
      for (const IntRect& run : runs) {
        StoreBandInside(accumulatorBand, fineAccumulator, run, a, b);
        StoreBandInside(weightBand, fineWeight, run, a, b);
      }
    }
  }
}

template <class RgbLevel, class MaskLevel, class AccumLevel, class WeightLevel>
void UpdatePyramidStripwise(
    RgbLevel& imageA, RgbLevel& imageB,
    vigra::BasicImage<typename RgbLevel::value_type>& coarseImageBand,
    vigra::BasicImage<typename RgbLevel::value_type>& fineImageBand, MaskLevel& coverageA,
    MaskLevel& coverageB, MaskLevel& blendA, MaskLevel& blendB,
    vigra::BasicImage<typename MaskLevel::value_type>& coarseMaskBand,
    vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
    std::vector<AccumLevel>& accumulators, std::vector<WeightLevel>& weights,
    vigra::BasicImage<typename AccumLevel::value_type>& accumulatorBand,
    vigra::BasicImage<typename WeightLevel::value_type>& weightBand, int levels,
    const uint32_t* widths, const uint32_t* heights, bool wrap, const IntRect& region,
    const IntRect& blendRegion) {
  using namespace VQ::Render;
  using namespace VQ::Render::detail;
  constexpr int kLevelTextWidth = 18;  // "UPDATE_PYRAMID_%2d:"
  vigra_precondition(levels <= 1 || (static_cast<int>(accumulators.size()) >= levels &&
                                     static_cast<int>(weights.size()) >= levels),
                     "UpdatePyramidStripwise(): fewer level images than levels.");
  RgbLevel* image[2] = {&imageA, &imageB};
  MaskLevel* coverage[2] = {&coverageA, &coverageB};
  MaskLevel* blend[2] = {&blendA, &blendB};
  std::printf("UPDATE_PYRAMID_%2d:", 0);
  IntRect fineRegion = NoRegion(), fineBlend = NoRegion();
  if (levels > 0) {
    const int w0 = static_cast<int>(widths[0]), h0 = static_cast<int>(heights[0]);
    fineRegion = ClampRegion(region, w0, h0);
    fineBlend = ClampRegion(IntRect{std::max(blendRegion.x0, fineRegion.x0),
                                    std::max(blendRegion.y0, fineRegion.y0),
                                    std::min(blendRegion.x1, fineRegion.x1),
                                    std::min(blendRegion.y1, fineRegion.y1)},
                            w0, h0);
  }
  // Level 0 lies where it is. Set A keeps its higher levels at the corner of level 0's region,
  // in the tiles level 0 filled; set B keeps them at its own corner, in the tiles the photo
  // before used there. Each level's pixels thus stay in tiles the working sets already hold.
  const IntRect anchorImage = fineRegion, anchorBlend = fineBlend;
  Shift imageAt, blendAt;
  for (int k = 1; k < levels; ++k) {
    EraseConsoleText(kLevelTextWidth);
    std::printf("UPDATE_PYRAMID_%2d:", k);
    const int s = (k % 2 == 1) ? 0 : 1;  // set A is the fine set on odd levels
    const int d = 1 - s;
    const int fw = static_cast<int>(widths[k - 1]), fh = static_cast<int>(heights[k - 1]);
    const int cw = static_cast<int>(widths[k]), ch = static_cast<int>(heights[k]);
    const IntRect coarseRegion = ReduceLevelRegion(fineRegion, fw, fh, cw, ch, wrap);
    const IntRect coarseBlend = ReduceLevelRegion(fineBlend, fw, fh, cw, ch, wrap);
    const Shift coarseImageAt =
        LevelShift(coarseRegion, d == 0 ? anchorImage : NoRegion(), image[d]->width(),
                   image[d]->height());
    const Shift coarseBlendAt =
        LevelShift(coarseBlend, d == 0 ? anchorBlend : NoRegion(), blend[d]->width(),
                   blend[d]->height());
    DownsampleMaskStep(*blend[s], *blend[d], fineMaskBand, coarseMaskBand, fw, fh, cw, ch, wrap,
                       fineBlend, blendAt, coarseBlendAt);
    DownsampleImageStep(*image[s], *image[d], *coverage[s], *coverage[d], fineImageBand,
                        fineMaskBand, coarseImageBand, coarseMaskBand, fw, fh, cw, ch, wrap,
                        fineRegion, imageAt, coarseImageAt);
    // The K-row bands take the fine rows of the Laplacian, the up-line image band its coarse
    // rows.
    AddLaplacianLayerStep(*image[d], *image[s], fineImageBand, coarseImageBand, *blend[s],
                          coarseMaskBand, weights[k - 1], accumulators[k - 1], weightBand,
                          accumulatorBand, cw, ch, fw, fh, wrap, fineRegion, fineBlend,
                          coarseImageAt, imageAt, blendAt);
    if (k == levels - 1)
      AccumulateTopLevel(*image[d], *blend[d], accumulators[k], weights[k], coarseImageBand,
                         coarseMaskBand, accumulatorBand, weightBand, cw, coarseRegion,
                         coarseBlend, coarseImageAt, coarseBlendAt);
    fineRegion = coarseRegion;
    fineBlend = coarseBlend;
    imageAt = coarseImageAt;
    blendAt = coarseBlendAt;
  }
  EraseConsoleText(kLevelTextWidth);
}
