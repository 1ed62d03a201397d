#pragma once
// Bodies of band_reconstruct.h; included only by band_reconstruct_rgb8.cpp and
// band_reconstruct_rgb16.cpp.
#include <algorithm>
#include <cstdio>

#include <vigra/error.hxx>

#include "render/pixels/band_copy.h"
#include "render/pyramid/band_reconstruct.h"
#include "render/records/console_text.h"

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
  using namespace VQ::Render;
  using T = typename OutMask::value_type;
  BandStepText text("CPU-B RECONS");
  const int bandRows = fineBuffer.height();
  if (fineHeight > 0) {
    const int l = std::min(bandRows, fineHeight);
    vigra_precondition(
        bandRows >= 1 && (level > 0 || (outputBand.height() >= l && maskBand.height() >= l)),
        "ReconstructLevelBandwise(): band buffers smaller than a band.");
    for (int y0 = 0; y0 < fineHeight; y0 += l) {
      const int y1 = std::min(fineHeight - 1, y0 + l - 1);
      const int c0 = std::max(0, (y0 - 2) / 2), c1 = std::min(coarseHeight - 1, (y1 + 2) / 2);
      text.Band(c0, c1);
      vigra_precondition(c1 - c0 + 1 <= coarseBuffer.height(),
                         "ReconstructLevelBandwise(): coarse buffer smaller than a band.");
      const IntRect fineRect{0, y0, fineWidth - 1, y1};
      const IntRect fineBand{0, 0, fineWidth - 1, y1 - y0};
      const IntRect coarseRect{0, c0, coarseWidth - 1, c1};
      const IntRect coarseBand{0, 0, coarseWidth - 1, c1 - c0};
      if (level == 0) CopyRectToBand(outputMask, maskBand, fineRect, fineBand);
      CopyRectToBand(fine, fineBuffer, fineRect, fineBand);
      CopyRectToBand(coarse, coarseBuffer, coarseRect, coarseBand);
      const auto& constCoarse = coarseBuffer;
      const auto& constMask = maskBand;
      ReconstructBand<T>(constCoarse.upperLeft(), fineBuffer.upperLeft(), outputBand.upperLeft(),
                         constMask.upperLeft(), coarseWidth, c1 - c0 + 1, fineWidth, y1 - y0 + 1,
                         level, c0, y0, wrap);
      if (level > 0)
        CopyBandToRect(fineBuffer, fine, fineBand, fineRect);
      else
        CopyBandToRect(outputBand, output, fineBand, fineRect);
    }
  }
}

template <class AccumLevel, class OutImage, class OutMask>
void ReconstructPyramidBandwise(std::vector<AccumLevel>& levels, OutImage& output,
                                vigra::BasicImage<typename OutImage::value_type>& outputBand,
                                const OutMask& outputMask,
                                vigra::BasicImage<typename OutMask::value_type>& maskBand,
                                int levelCount, const uint32_t* widths, const uint32_t* heights,
                                bool wrap, int bandRows) {
  using Accum = typename AccumLevel::value_type;
  constexpr int kLevelText = 18;  // "RECONS_PYRAMID_%2d:"
  vigra_precondition(bandRows >= 1, "ReconstructPyramidBandwise(): band height below 1.");
  vigra_precondition(static_cast<int>(levels.size()) >= levelCount,
                     "ReconstructPyramidBandwise(): fewer level images than levels.");
  if (levelCount < 2) return;
  vigra::BasicImage<Accum> coarseBuffer(static_cast<int>(widths[1]), bandRows / 2 + 5);
  vigra::BasicImage<Accum> fineBuffer(static_cast<int>(widths[0]), bandRows);
  std::printf("RECONS_PYRAMID_%2d:", 1);
  for (int n = levelCount - 2; n >= 0; --n) {
    VQ::Render::EraseConsoleText(kLevelText);
    std::printf("RECONS_PYRAMID_%2d:", n);
    ReconstructLevelBandwise(levels[n + 1], levels[n], coarseBuffer, fineBuffer, output,
                             outputBand, outputMask, maskBand, static_cast<int>(widths[n + 1]),
                             static_cast<int>(heights[n + 1]), static_cast<int>(widths[n]),
                             static_cast<int>(heights[n]), n, wrap);
  }
  VQ::Render::EraseConsoleText(kLevelText);
}
