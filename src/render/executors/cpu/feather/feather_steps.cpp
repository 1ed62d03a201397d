/*
 * Adds one projected photo, multiplied by its weights, to running colour and weight sums whose
 * quotient is the blended pixel.
 */
#include "render/executors/cpu/feather/feather_steps.h"

#include <algorithm>
#include <cstdint>

#include "render/pixels/render_pixels.h"

namespace VigraPanoRender {

template <class T, class S>
void FeatherAccumulate(const vigra::BasicImage<vigra::RGBValue<T>>& projected,
                       const vigra::BasicImage<T>& projectedMask,
                       const vigra::BasicImage<T>& weight, vigra::BasicImage<S>& weightSum,
                       vigra::BasicImage<vigra::RGBValue<S>>& accumulator, int x0, int y0, int x1,
                       int y1) {
  // Products and sums in a type twice as wide, then stopped at the sum type's maximum.
  using Wide = std::conditional_t<sizeof(S) < 4, uint32_t, uint64_t>;
  // For 8-bit samples one product reaches 255 * 255 = 65025, which fits 16 bits; a second one
  // makes 130050 and is held at 65535.
  const Wide top = vigra::NumericTraits<S>::max();
  const T full = VQ::Render::FullValue<T>();
  // Clamped to weightSum alone, so the other images must cover the same rectangle.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, static_cast<int>(weightSum.width()) - 1);
  y1 = std::min(y1, static_cast<int>(weightSum.height()) - 1);
  if (x1 < x0 || y1 < y0) return;
#pragma omp parallel for schedule(static)
  for (int y = y0; y <= y1; ++y) {
    const vigra::RGBValue<T>* p = projected[y];
    const T* m = projectedMask[y];
    const T* wt = weight[y];
    S* sum = weightSum[y];
    vigra::RGBValue<S>* acc = accumulator[y];
    for (int x = x0; x <= x1; ++x) {
      if (m[x] == 0) continue;
      Wide w = wt[x];
      // A fully covered pixel counts at least 1, so it still shows where no other photo reaches.
      // Beside a weight of 200 it contributes only 1/201.
      if (w == 0 && m[x] == full) w = 1;
      for (int c = 0; c < 3; ++c)
        acc[x][c] = static_cast<S>(std::min<Wide>(top, Wide(acc[x][c]) + Wide(p[x][c]) * w));
      // Must add the same w as the colours: 100 at weight 3 and 200 at weight 1 give 500 / 4 =
      // 125.
      sum[x] = static_cast<S>(std::min<Wide>(top, Wide(sum[x]) + w));
    }
  }
}

}  // namespace VigraPanoRender

VQ_FEATHER_ACCUMULATE_INSTANCE(, vigra::UInt8, vigra::UInt16)
VQ_FEATHER_ACCUMULATE_INSTANCE(, vigra::UInt16, vigra::UInt32)
