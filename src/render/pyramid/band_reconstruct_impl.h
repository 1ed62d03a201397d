/*
 * Collapses a pyramid from its coarsest level to its finest while holding only a band of rows of
 * each level in memory. ReconstructLevels owns the two band buffers and walks the levels
 * downwards, and ReconstructLevelBands does one step, copying bands in, reconstructing them and
 * copying them out. Each step above level 0 overwrites its fine level, which the next step reads
 * as its coarse one, so the order of levels is fixed. The normalising variant runs the same path
 * and divides each band by its weights through a hook between loading and reconstruction.
 */
#pragma once
// Bodies of band_reconstruct.h; included only by band_reconstruct_rgb8.cpp and
// band_reconstruct_rgb16.cpp.
#include <algorithm>
#include <cstdio>

#include <vigra/error.hxx>

#include "render/pixels/band_copy.h"
#include "render/pyramid/band_reconstruct.h"
#include "render/records/console_text.h"

namespace VQ::Render::detail {

// One collapse step in bands of the fine buffer's height; `loaded(fineBuffer, fineRect,
// coarseBuffer, coarseRect)` sees each band right after it is read.
template <class AccumLevel, class OutImage, class OutMask, class Loaded>
void ReconstructLevelBands(const AccumLevel& coarse, AccumLevel& fine,
                           vigra::BasicImage<typename AccumLevel::value_type>& coarseBuffer,
                           vigra::BasicImage<typename AccumLevel::value_type>& fineBuffer,
                           OutImage& output,
                           vigra::BasicImage<typename OutImage::value_type>& outputBand,
                           const OutMask& outputMask,
                           vigra::BasicImage<typename OutMask::value_type>& maskBand,
                           int coarseWidth, int coarseHeight, int fineWidth, int fineHeight,
                           int level, bool wrap, Loaded&& loaded) {
  using T = typename OutMask::value_type;
  BandStepText text("CPU-B RECONS");
  const int bandRows = fineBuffer.height();
  if (fineHeight <= 0) return;
  // A level lower than the buffer is done in one band, so the output and mask bands need only l
  // rows, not bandRows.
  const int l = std::min(bandRows, fineHeight);
  // A band height of at least 1 also keeps l above 0, without which the loop below would not
  // advance. The output and mask bands are checked at level 0 alone, where they are filled.
  vigra_precondition(
      bandRows >= 1 && (level > 0 || (outputBand.height() >= l && maskBand.height() >= l)),
      "ReconstructLevelBandwise(): band buffers smaller than a band.");
  for (int y0 = 0; y0 < fineHeight; y0 += l) {
    const int y1 = std::min(fineHeight - 1, y0 + l - 1);
    // Neighbouring bands share coarse rows. Fine rows 128 to 255 read coarse rows 63 to 128, which
    // is 66 rows, and the 69-row buffer that ReconstructLevels makes for bands of 128 holds them.
    // At y0 = 0 the division gives -1, which is raised to 0.
    const int c0 = std::max(0, (y0 - 2) / 2), c1 = std::min(coarseHeight - 1, (y1 + 2) / 2);
    text.Band(c0, c1);
    vigra_precondition(c1 - c0 + 1 <= coarseBuffer.height(),
                       "ReconstructLevelBandwise(): coarse buffer smaller than a band.");
    // The corners are inclusive. Each Rect is in level coordinates and its Band is the same area
    // moved to row 0 of the buffer.
    const IntRect fineRect{0, y0, fineWidth - 1, y1};
    const IntRect fineBand{0, 0, fineWidth - 1, y1 - y0};
    const IntRect coarseRect{0, c0, coarseWidth - 1, c1};
    const IntRect coarseBand{0, 0, coarseWidth - 1, c1 - c0};
    if (level == 0) CopyRectToBand(outputMask, maskBand, fineRect, fineBand);
    CopyRectToBand(fine, fineBuffer, fineRect, fineBand);
    CopyRectToBand(coarse, coarseBuffer, coarseRect, coarseBand);
    // The hook may change both buffers, so it has to run after the copies and before
    // ReconstructBand. What it does to the coarse buffer is never written back, so coarse rows
    // shared with the next band are read again unchanged.
    loaded(fineBuffer, fineRect, coarseBuffer, coarseRect);
    const auto& constCoarse = coarseBuffer;
    const auto& constMask = maskBand;
    // The buffers start at row 0, so c0 and y0 tell the kernel which level rows their first rows
    // are.
    ReconstructBand<T>(constCoarse.upperLeft(), fineBuffer.upperLeft(), outputBand.upperLeft(),
                       constMask.upperLeft(), coarseWidth, c1 - c0 + 1, fineWidth, y1 - y0 + 1,
                       level, c0, y0, wrap);
    if (level > 0)
      CopyBandToRect(fineBuffer, fine, fineBand, fineRect);
    else
      CopyBandToRect(outputBand, output, fineBand, fineRect);
  }
}

// A level the collapse is done with, emptied: its tiles (or pixels) go.
template <class P>
void EmptyLevel(vigra::CachedFileImage<P>& level) {
  // The cached and the in-memory image are resized through different methods, hence one overload
  // for each.
  level.Resize(1, 1, vigra::NumericTraits<P>::zero());
}
template <class P>
void EmptyLevel(vigra::BasicImage<P>& level) {
  level.resize(1, 1);
}

// The collapse of levels N - 1 .. 0, each step handed to `step(n, coarseBuffer, fineBuffer)`.
template <class Accum, class Step>
void ReconstructLevels(int levelCount, const uint32_t* widths, int bandRows, Step&& step) {
  // 15 characters up to the last underscore, two for the number and one for the colon; change it
  // together with the format below.
  constexpr int kLevelText = 18;  // "RECONS_PYRAMID_%2d:"
  vigra_precondition(bandRows >= 1, "ReconstructPyramidBandwise(): band height below 1.");
  // With fewer than two levels no step runs and the output is not touched.
  if (levelCount < 2) return;
  // Both buffers serve all steps, so they take the widths of levels 1 and 0; no coarser level may
  // be wider than these.
  vigra::BasicImage<Accum> coarseBuffer(static_cast<int>(widths[1]), bandRows / 2 + 5);
  vigra::BasicImage<Accum> fineBuffer(static_cast<int>(widths[0]), bandRows);
  // Gives the first pass of the loop a text to erase. Each pass erases 18 characters, so `step`
  // must leave the console position where it found it.
  std::printf("RECONS_PYRAMID_%2d:", 1);
  for (int n = levelCount - 2; n >= 0; --n) {
    EraseConsoleText(kLevelText);
    std::printf("RECONS_PYRAMID_%2d:", n);
    step(n, coarseBuffer, fineBuffer);
  }
  EraseConsoleText(kLevelText);
}

}  // namespace VQ::Render::detail

template <class AccumLevel, class OutImage, class OutMask>
void ReconstructLevelBandwise(const AccumLevel& coarse, AccumLevel& fine,
                              vigra::BasicImage<typename AccumLevel::value_type>& coarseBuffer,
                              vigra::BasicImage<typename AccumLevel::value_type>& fineBuffer,
                              OutImage& output,
                              vigra::BasicImage<typename OutImage::value_type>& outputBand,
                              const OutMask& outputMask,
                              vigra::BasicImage<typename OutMask::value_type>& maskBand,
                              int coarseWidth, int coarseHeight, int fineWidth, int fineHeight,
                              int level, bool wrap) {
  // The hook does nothing here: this form expects levels that were already divided by their
  // weights.
  VQ::Render::detail::ReconstructLevelBands(coarse, fine, coarseBuffer, fineBuffer, output,
                                            outputBand, outputMask, maskBand, coarseWidth,
                                            coarseHeight, fineWidth, fineHeight, level, wrap,
                                            [](auto&, const IntRect&, auto&, const IntRect&) {});
}

template <class AccumLevel, class OutImage, class OutMask>
void ReconstructPyramidBandwise(std::vector<AccumLevel>& levels, OutImage& output,
                                vigra::BasicImage<typename OutImage::value_type>& outputBand,
                                const OutMask& outputMask,
                                vigra::BasicImage<typename OutMask::value_type>& maskBand,
                                int levelCount, const uint32_t* widths, const uint32_t* heights,
                                bool wrap, int bandRows) {
  using Accum = typename AccumLevel::value_type;
  vigra_precondition(static_cast<int>(levels.size()) >= levelCount,
                     "ReconstructPyramidBandwise(): fewer level images than levels.");
  // The step for n reads level n + 1 as the previous step left it, or as the caller passed it at
  // the top.
  VQ::Render::detail::ReconstructLevels<Accum>(
      levelCount, widths, bandRows, [&](int n, auto& coarseBuffer, auto& fineBuffer) {
        ReconstructLevelBandwise(levels[n + 1], levels[n], coarseBuffer, fineBuffer, output,
                                 outputBand, outputMask, maskBand, static_cast<int>(widths[n + 1]),
                                 static_cast<int>(heights[n + 1]), static_cast<int>(widths[n]),
                                 static_cast<int>(heights[n]), n, wrap);
      });
}

template <class AccumLevel, class WeightLevel, class OutImage, class OutMask>
void NormalizeAndReconstructPyramidBandwise(
    std::vector<AccumLevel>& levels, std::vector<WeightLevel>& weights, OutImage& output,
    vigra::BasicImage<typename OutImage::value_type>& outputBand, const OutMask& outputMask,
    vigra::BasicImage<typename OutMask::value_type>& maskBand, int levelCount,
    const uint32_t* widths, const uint32_t* heights, bool wrap, int bandRows,
    bool releasePassed) {
  using Accum = typename AccumLevel::value_type;
  using Weight = typename WeightLevel::value_type;
  vigra_precondition(static_cast<int>(levels.size()) >= levelCount &&
                         static_cast<int>(weights.size()) >= levelCount,
                     "NormalizeAndReconstructPyramidBandwise(): fewer level images than levels.");
  // Without levels widths[0] is not read, and a band height below 1 still gives a valid buffer, so
  // that the check in ReconstructLevels is the one to report it.
  vigra::BasicImage<Weight> weightBuffer(levelCount > 0 ? static_cast<int>(widths[0]) : 1,
                                         std::max(bandRows, 1));
  // A band read from a level is divided by the level's weights on the way in. The top level is
  // only ever read as a coarse band, the others as fine bands before they are written back.
  auto normalise = [&](vigra::BasicImage<Accum>& band, const WeightLevel& weight,
                       const IntRect& rect) {
    // The far corners are inclusive, so the sizes passed to NormalizeBand are x1 + 1 and y1 + 1.
    const IntRect inBand{0, 0, rect.x1 - rect.x0, rect.y1 - rect.y0};
    // The fine and the coarse band share this one weight buffer; that works because each call has
    // finished dividing before the next one refills it.
    VQ::Render::CopyRectToBand(weight, weightBuffer, rect, inBand);
    const auto& constWeights = weightBuffer;
    NormalizeBand<Accum, Weight>(band.upperLeft(), constWeights.upperLeft(), inBand.x1 + 1,
                                 inBand.y1 + 1);
  };
  VQ::Render::detail::ReconstructLevels<Accum>(
      levelCount, widths, bandRows, [&](int n, auto& coarseBuffer, auto& fineBuffer) {
        VQ::Render::detail::ReconstructLevelBands(
            levels[n + 1], levels[n], coarseBuffer, fineBuffer, output, outputBand, outputMask,
            maskBand, static_cast<int>(widths[n + 1]), static_cast<int>(heights[n + 1]),
            static_cast<int>(widths[n]), static_cast<int>(heights[n]), n, wrap,
            [&](auto& fineBand, const IntRect& fineRect, auto& coarseBand,
                const IntRect& coarseRect) {
              normalise(fineBand, weights[n], fineRect);
              // Below the top, the coarse level was divided as the fine level of the step before
              // and written back that way, so dividing again would spoil it. With 5 levels, step 3
              // divides levels 3 and 4, and step 2 divides level 2 alone.
              if (n + 1 == levelCount - 1) normalise(coarseBand, weights[n + 1], coarseRect);
            });
        // Emptying waits until the whole step is over, since its later bands still read the coarse
        // level and the weights.
        if (!releasePassed) return;
        // Level n + 1 and the weights of level n were read for the last time (the top level's
        // weights with it).
        VQ::Render::detail::EmptyLevel(levels[n + 1]);
        VQ::Render::detail::EmptyLevel(weights[n]);
        if (n + 1 == levelCount - 1) VQ::Render::detail::EmptyLevel(weights[n + 1]);
      });
  // Step n empties level n + 1, so the loop never reaches level 0. With fewer than two levels
  // nothing was collapsed and nothing is emptied.
  if (releasePassed && levelCount >= 2) VQ::Render::detail::EmptyLevel(levels[0]);
}
