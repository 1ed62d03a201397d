#pragma once
// SampleBicubic over a whole grid of positions that are separable, x = xpos(column) and
// y = ypos(row), as the tiler's resamples are: every source row is filtered once per band of
// output rows instead of once per output pixel, with the sampler's own weights, clamping,
// order of sums and rounding, so that each pixel equals SampleBicubic at its position.
//
// Threads: the bands are shared among `threads` OpenMP workers (1: the calling thread); the
// view is only read, each output row is written by one worker.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <vector>

#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/pass_control.h"

namespace VQ::SCubicSphere {

namespace detail {

// The four taps of one position along one axis: clamped indices and weights.
struct CubicTaps {
  std::ptrdiff_t at[4];
  double w[4];
};

inline CubicTaps TapsAt(double p, int size, std::ptrdiff_t offset) {
  const double f0 = std::floor(p);
  const int i0 = static_cast<int>(f0);
  const double f = p - f0;
  CubicTaps t;
  t.w[0] = CubicKernelWeight(f + 1.0);
  t.w[1] = CubicKernelWeight(f);
  t.w[2] = CubicKernelWeight(1.0 - f);
  t.w[3] = CubicKernelWeight(2.0 - f);
  for (int i = 0; i < 4; ++i) {
    int c = i0 - 1 + i;
    c = c < 0 ? 0 : (c > size - 1 ? size - 1 : c);
    t.at[i] = offset + c;
  }
  return t;
}

// Weights (0, 1, 0, 0): the position is a pixel's own, its sample that pixel.
inline bool IsPixelPosition(const CubicTaps& t) {
  return t.w[0] == 0.0 && t.w[1] == 1.0 && t.w[2] == 0.0 && t.w[3] == 0.0;
}

template <class Channel>
inline Channel RoundChannel(double v) {
  const double maxValue = static_cast<double>(std::numeric_limits<Channel>::max());
  return v <= 0.0 ? Channel(0)
                  : (v >= maxValue ? std::numeric_limits<Channel>::max()
                                   : static_cast<Channel>(v + 0.5));
}

}  // namespace detail

// out(x)[y] for x < w, y < h: rowOut(y) gives the address of output row y.
template <class Pixel, class XPos, class YPos, class RowOut>
void ResampleBicubicGrid(const BicubicView<Pixel>& view, int w, int h, XPos xpos, YPos ypos,
                         RowOut rowOut, int threads) {
  typedef typename Pixel::value_type Channel;
  if (w <= 0 || h <= 0) return;
  std::vector<detail::CubicTaps> cols(static_cast<std::size_t>(w));
  bool pixelColumns = true;
  for (int x = 0; x < w; ++x) {
    cols[x] = detail::TapsAt(xpos(x), view.width, view.left);
    pixelColumns = pixelColumns && detail::IsPixelPosition(cols[x]);
  }
  constexpr int kBand = 16;
  const int bands = (h + kBand - 1) / kBand;
  detail::FirstError errors;
#pragma omp parallel num_threads(threads < 1 ? 1 : threads)
  {
    std::vector<double> sums;  // per source row of the band: three channel sums per column
#pragma omp for schedule(dynamic)
    for (int band = 0; band < bands; ++band) {
      try {
        if (errors.Failed()) continue;
        const int y0 = band * kBand, y1 = std::min(h, y0 + kBand);
        std::vector<detail::CubicTaps> rows(static_cast<std::size_t>(y1 - y0));
        std::ptrdiff_t first = std::numeric_limits<std::ptrdiff_t>::max(), last = -1;
        bool pixelRows = pixelColumns;
        for (int y = y0; y < y1; ++y) {
          rows[y - y0] = detail::TapsAt(ypos(y), view.height, 0);
          first = std::min(first, rows[y - y0].at[0]);
          last = std::max(last, rows[y - y0].at[3]);
          pixelRows = pixelRows && detail::IsPixelPosition(rows[y - y0]);
        }
        if (pixelRows) {
          // Every position is a pixel's own (a level of the face's own size): copies.
          for (int y = y0; y < y1; ++y) {
            const Pixel* line = view.rows[rows[y - y0].at[1]];
            Pixel* out = rowOut(y);
            for (int x = 0; x < w; ++x) out[x] = line[cols[x].at[1]];
          }
          continue;
        }
        sums.resize(static_cast<std::size_t>(last - first + 1) * w * 3);
        for (std::ptrdiff_t r = first; r <= last; ++r) {
          const Pixel* line = view.rows[r];
          double* out = &sums[static_cast<std::size_t>(r - first) * w * 3];
          for (int x = 0; x < w; ++x) {
            const detail::CubicTaps& c = cols[x];
            double s0 = 0.0, s1 = 0.0, s2 = 0.0;
            for (int i = 0; i < 4; ++i) {
              const Pixel& p = line[c.at[i]];
              s0 += c.w[i] * static_cast<double>(p[0]);
              s1 += c.w[i] * static_cast<double>(p[1]);
              s2 += c.w[i] * static_cast<double>(p[2]);
            }
            out[3 * x] = s0;
            out[3 * x + 1] = s1;
            out[3 * x + 2] = s2;
          }
        }
        for (int y = y0; y < y1; ++y) {
          const detail::CubicTaps& t = rows[y - y0];
          const double* in[4];
          for (int r = 0; r < 4; ++r) in[r] = &sums[static_cast<std::size_t>(t.at[r] - first) * w * 3];
          Pixel* out = rowOut(y);
          for (int x = 0; x < w; ++x) {
            double v[3] = {0.0, 0.0, 0.0};
            for (int r = 0; r < 4; ++r)
              for (int c = 0; c < 3; ++c) v[c] += t.w[r] * in[r][3 * x + c];
            out[x] = Pixel(detail::RoundChannel<Channel>(v[0]), detail::RoundChannel<Channel>(v[1]),
                           detail::RoundChannel<Channel>(v[2]));
          }
        }
      } catch (...) {
        errors.Capture();
      }
    }
  }
  errors.Rethrow();
}

// Threads for a loop started here: all of them at the top, a worker's share of them inside a
// team (the team's workers each start such loops).
inline int ThreadsHere() {
  if (!omp_in_parallel()) return omp_get_max_threads();
  return std::max(1, omp_get_max_threads() / std::max(1, omp_get_num_threads()));
}

}  // namespace VQ::SCubicSphere
