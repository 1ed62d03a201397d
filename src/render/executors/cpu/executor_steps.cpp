#include "render/executors/cpu/executor_steps.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace VigraPanoRender {

bool PhotoBoxInWindow(const PanoDirectorBase& d, int i, IntRect& box) {
  const int64_t w = d.cropWidth, h = d.cropHeight;
  const IntRect& roi = d.panoRois[i];
  const int64_t L = d.cropLeft, T = d.cropTop;
  box.x0 = static_cast<int32_t>(std::max<int64_t>(0, roi.x0 - L));
  box.y0 = static_cast<int32_t>(std::max<int64_t>(0, roi.y0 - T));
  box.x1 = static_cast<int32_t>(std::min<int64_t>(roi.x1 - L, w - 1));
  box.y1 = static_cast<int32_t>(std::min<int64_t>(roi.y1 - T, h - 1));
  // Touching edges count as an overlap (the box is then empty).
  return std::max<int64_t>(roi.x1, L + w) - std::min<int64_t>(roi.x0, L) <=
             static_cast<int64_t>(roi.x1) - roi.x0 + w &&
         std::max<int64_t>(roi.y1, T + h) - std::min<int64_t>(roi.y0, T) <=
             static_cast<int64_t>(roi.y1) - roi.y0 + h;
}

float PhotoExposureGain(const PanoDirectorBase& d, int i, bool announce) {
  if (!d.UseCorrectedGains() || d.imageCount <= 1 || i < 0 ||
      static_cast<std::size_t>(i) >= d.exposureOptimizer.gains.size())
    return 1.0f;
  const float gain = static_cast<float>(d.exposureOptimizer.gains[i]);
  if (announce)
    std::printf("\t\t[proj/blend-exposure correct]RGB gains(%f,%f,%f)\n", gain, gain, gain);
  return gain;
}

void SetupPoleView(PanoDirectorBase& d, bool zenith) {
  d.virtualViewParams.SetPitch(zenith ? 90.0 : -90.0);
  d.equirectParams.InitProjParams(d.virtualViewParams, d.virtualToPano, 1);
  d.equirectParams.InitProjParams(d.virtualViewParams, d.panoToVirtual, 0);
}

}  // namespace VigraPanoRender
