/*
 * Turns the brightness mismatch of two overlapping photos into a cost map and walks the cheapest
 * seam through it. ComputeSeamCostMap must fill the map first, and FindMinCostSeamPath then reads
 * it with the same direction, since the smoothing runs across the line the path follows. The
 * search is greedy: from each start it looks just one line ahead, adds up the costs, and keeps the
 * start with the lowest total. The resulting points carry the caller's offsets, so they are
 * positions in the caller's frame and not in the map.
 */
#include "render/seams/seam_path.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include <vigra/numerictraits.hxx>

namespace VQ::Render {

namespace {

// Gives 2 * 8 + 1 = 17 samples; the divisor 17.0 in ComputeSeamCostMap must change with it.
constexpr int kSmoothRadius = 8;
// A sideways step must be clearly cheaper than going straight: the float nearest 0.9.
constexpr double kMoveFactor = double(0.9f);

// Gained channels are not limited to the sample range here: an 8-bit grey of 200 with all gains at
// 2 gives about 400.
template <class T>
float GainedLuma(const vigra::RGBValue<T>& p, const RgbGains& g) {
  float lum = float(p[1]) * 0.587f * g[1] + float(p[0]) * 0.299f * g[0];
  lum = lum + float(p[2]) * 0.114f * g[2];
  return lum;
}

}  // namespace

template <class T>
void ComputeSeamCostMap(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                        RgbConstIterator<T> b, MaskConstIterator<T> maskA,
                        MaskConstIterator<T> maskB, CostMapView cost, const RgbGains& gainsA,
                        const RgbGains& gainsB, int direction) {
  const int w = aLowerRight.x - aUpperLeft.x;
  const int h = aLowerRight.y - aUpperLeft.y;
  if (w <= 0 || h <= 0) return;
  const T full = vigra::NumericTraits<T>::max();
  const std::size_t n = std::size_t(w) * std::size_t(h);
  std::vector<double> diff(n, 0.0);
  std::vector<unsigned char> shared(n, 0);

  // Without any shared pixel these start values remain and the range is negative, but then no
  // pixel uses it and the whole map becomes 1.0.
  double lo = DBL_MAX, hi = 0.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (maskA(x, y) != full || maskB(x, y) != full) continue;
      const double la = GainedLuma(aUpperLeft(x, y), gainsA);
      const double lb = GainedLuma(b(x, y), gainsB);
      const double d = std::fabs(la - lb);
      const std::size_t i = std::size_t(y) * w + x;
      diff[i] = d;
      shared[i] = 1;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  }

  // Equal differences everywhere carry no seam information; they cost nothing.
  const double range = hi - lo;
  // With differences from 10 to 50, a difference of 20 becomes 0.25. Unshared pixels get the top
  // value 1.0, so the averaging below also raises the cost of shared pixels close to the overlap's
  // border.
  for (std::size_t i = 0; i < n; ++i)
    diff[i] = shared[i] ? (range > 0.0 ? (diff[i] - lo) / range : 0.0) : 1.0;

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      double c = 1.0;
      if (shared[i]) {
        double sum = 0.0;
        for (int k = -kSmoothRadius; k <= kSmoothRadius; ++k) {
          if (direction == 0) {
            // Positions past the edge repeat the edge pixel, which keeps the sample count at 17:
            // at x = 3, column 0 is read six times.
            const int xx = std::clamp(x + k, 0, w - 1);
            sum += diff[std::size_t(y) * w + xx];
          } else {
            const int yy = std::clamp(y + k, 0, h - 1);
            sum += diff[std::size_t(yy) * w + x];
          }
        }
        c = sum / 17.0;
      }
      cost(x, y) = c;
    }
  }
}

bool FindMinCostSeamPath(CostMapView cost, int width, int height, int direction, int xOffset,
                         int yOffset, SeamPath& path, int firstStart, int endStart) {
  path.xs.clear();
  path.ys.clear();
  // A negative firstStart turns into a huge number and fails the test below, while a negative
  // endStart passes it and ends in the out_of_range throw.
  const uint32_t first = uint32_t(firstStart), end = uint32_t(endStart);
  if (!(first < end)) return false;

  const bool down = direction == 0;
  const int count = down ? height : width;
  const int extent = down ? width : height;
  if (count <= 0 || extent <= 0 || end > uint32_t(extent))
    throw std::out_of_range("FindMinCostSeamPath: start outside the cost map");

  auto at = [&](int line, int p) -> double { return down ? cost(p, line) : cost(line, p); };
  auto clampPos = [extent](int p) { return std::clamp(p, 0, extent - 1); };
  // One step from position p onto `line`: the new position, and the cheapest of the three
  // values, which the total takes whether or not the path moved.
  auto step = [&](int line, int& p) {
    const double l = at(line, clampPos(p - 1));
    const double s = at(line, clampPos(p));
    const double r = at(line, clampPos(p + 1));
    const double m = std::min(std::min(l, s), r);
    if (!(l == s && s == r)) {
      // With s = 0.60 the limit is about 0.54: a left value of 0.50 moves the path, 0.55 does not,
      // though the total still takes 0.55. At the map's edge the clamped neighbour equals s, so
      // with costs of 0 or more the path cannot step outside.
      if (m == l && m < s * kMoveFactor) {
        --p;
      } else if (m == s) {
      } else if (m == r && m < s * kMoveFactor) {
        ++p;
      }
    }
    return m;
  };

  // Map costs reach at most 1.0 per line, far below this bound of 3000000 per line.
  double bound = double(float(count) * 3000000.0f);
  int64_t best = -1;
  for (uint32_t s = first; s < end; ++s) {
    int p = int(s);
    double total = at(0, p);
    for (int line = 1; line < count; ++line) total += step(line, p);
    // The strict comparison keeps the lowest start among equal totals.
    if (bound > total) {
      bound = total;
      best = int64_t(s);
    }
  }
  if (best < 0) return false;

  path.xs.reserve(std::size_t(count));
  path.ys.reserve(std::size_t(count));
  auto record = [&](int line, int p) {
    path.xs.push_back(down ? xOffset + p : xOffset + line);
    path.ys.push_back(down ? yOffset + line : yOffset + p);
  };
  int p = int(best);
  record(0, p);
  for (int line = 1; line < count; ++line) {
    // Only the best start was remembered, so its walk is repeated with the same step function to
    // recover the points.
    step(line, p);
    record(line, p);
  }
  path.startX = path.xs.front();
  path.startY = path.ys.front();
  return true;
}

template void ComputeSeamCostMap<vigra::UInt8>(RgbConstIterator<vigra::UInt8>,
                                               RgbConstIterator<vigra::UInt8>,
                                               RgbConstIterator<vigra::UInt8>,
                                               MaskConstIterator<vigra::UInt8>,
                                               MaskConstIterator<vigra::UInt8>, CostMapView,
                                               const RgbGains&, const RgbGains&, int);
template void ComputeSeamCostMap<vigra::UInt16>(RgbConstIterator<vigra::UInt16>,
                                                RgbConstIterator<vigra::UInt16>,
                                                RgbConstIterator<vigra::UInt16>,
                                                MaskConstIterator<vigra::UInt16>,
                                                MaskConstIterator<vigra::UInt16>, CostMapView,
                                                const RgbGains&, const RgbGains&, int);

}  // namespace VQ::Render
