/*
 * Computes the distance map in two sweeps over the same buffer, one from the top-left and one from
 * the bottom-right, then stretches it to 0..1. MarkFullCoverage prepares its input from a mask.
 */
#include "render/seams/chamfer.h"

#include <algorithm>
#include <cstddef>

namespace VQ::Render {

void NormalizedChamferDistance(const int32_t* mask, float* out, int w, int h) {
  if (w <= 0 || h <= 0) return;
  auto at = [&](int x, int y) -> float {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : out[std::size_t(y) * w + x];
  };

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      if (mask[i] == 0) {
        out[i] = 0.0f;
        continue;
      }
      // Reads only neighbours this sweep has already written, so the scan order must stay left to
      // right, top to bottom; the second sweep mirrors it.
      out[i] = std::min(std::min(at(x - 1, y) + 3.0f, at(x + 1, y - 1) + 4.0f),
                        std::min(at(x, y - 1) + 3.0f, at(x - 1, y - 1) + 4.0f));
    }
  }

  float lo = 2e9f, hi = -2e7f;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = w - 1; x >= 0; --x) {
      const std::size_t i = std::size_t(y) * w + x;
      if (mask[i] == 0) {
        out[i] = 0.0f;
      } else {
        const float t = std::min(std::min(at(x + 1, y) + 3.0f, at(x + 1, y + 1) + 4.0f),
                                 std::min(at(x, y + 1) + 3.0f, at(x - 1, y + 1) + 4.0f));
        out[i] = std::min(out[i], t);
      }
      // Values are final once the second sweep has passed them, so the extremes can be taken here.
      lo = std::min(lo, out[i]);
      hi = std::max(hi, out[i]);
    }
  }

  const std::size_t n = std::size_t(w) * std::size_t(h);
  // A flat map has no scale; zero keeps it free of not-a-number weights.
  if (!(hi > lo)) {
    std::fill(out, out + n, 0.0f);
    return;
  }
  const float range = hi - lo;
  // For a 3 x 3 mask that is all inside, the border pixels hold 3 and the centre 6; they become 0
  // and 1.
  for (std::size_t i = 0; i < n; ++i) out[i] = (out[i] - lo) / range;
}

namespace {

template <class T>
std::vector<int32_t> MarkFull(const vigra::BasicImage<T>& mask) {
  const int w = mask.width(), h = mask.height();
  const T full = vigra::NumericTraits<T>::max();
  std::vector<int32_t> out(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const T* row = mask[y];
    int32_t* o = out.data() + std::size_t(y) * w;
    for (int x = 0; x < w; ++x) o[x] = row[x] == full ? 1 : 0;
  }
  return out;
}

}  // namespace

std::vector<int32_t> MarkFullCoverage(const vigra::BasicImage<vigra::UInt8>& mask) {
  return MarkFull(mask);
}
std::vector<int32_t> MarkFullCoverage(const vigra::BasicImage<vigra::UInt16>& mask) {
  return MarkFull(mask);
}

}  // namespace VQ::Render
