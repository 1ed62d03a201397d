#pragma once
// SampleBicubic over a whole grid of positions that are separable, x = xpos(column) and
// y = ypos(row), as the tiler's resamples are: every source row is filtered once per band of
// output rows instead of once per output pixel, with the sampler's own weights, clamping,
// order of sums and rounding, so that each pixel equals SampleBicubic at its position.
//
// Threads: the bands are shared among `threads` OpenMP workers (1: the calling thread); the
// view is only read, each output row is written by one worker.
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The wide form of the two passes, for processors that have it. Each lane does what the
// plain loops do for one sample, the same products and sums in the same order (no fused
// multiply-add: the target adds none), so the results are the same to the last bit.
__attribute__((target("avx2"))) inline void FilterRowWide(const double* line, const CubicTaps* cols,
                                                          std::ptrdiff_t lo, int w, double* out) {
  // `line`: the row's samples from column `lo` on, three a pixel and one more after the last;
  // `out` holds one more than 3 w: each pixel's store spills one lane into the next pixel.
  for (int x = 0; x < w; ++x) {
    const CubicTaps& c = cols[x];
    __m256d acc = _mm256_setzero_pd();
    for (int i = 0; i < 4; ++i)
      acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_set1_pd(c.w[i]),
                                             _mm256_loadu_pd(line + 3 * (c.at[i] - lo))));
    _mm256_storeu_pd(out + 3 * x, acc);
  }
}

__attribute__((target("avx2"))) inline void SumRowsWide(const double* const in[4], const double wt[4],
                                                        int n, double* v) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    __m256d acc = _mm256_setzero_pd();
    for (int r = 0; r < 4; ++r)
      acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_set1_pd(wt[r]), _mm256_loadu_pd(in[r] + j)));
    _mm256_storeu_pd(v + j, acc);
  }
  for (; j < n; ++j) {
    double a = 0.0;
    for (int r = 0; r < 4; ++r) a += wt[r] * in[r][j];
    v[j] = a;
  }
}

// Samples of 8 or 16 bits as doubles, and doubles back as RoundChannel rounds them (clamped
// to the range, then half up), four at a time.
template <class Channel>
__attribute__((target("avx2"))) inline void WidenSamples(const Channel* in, std::size_t n, double* out) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i v;
    if (sizeof(Channel) == 1) {
      std::int32_t four;
      std::memcpy(&four, in + i, 4);
      v = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
    } else {
      v = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)));
    }
    _mm256_storeu_pd(out + i, _mm256_cvtepi32_pd(v));
  }
  for (; i < n; ++i) out[i] = static_cast<double>(in[i]);
}

template <class Channel>
__attribute__((target("avx2"))) inline void NarrowSamples(const double* in, std::size_t n, Channel* out) {
  const __m256d low = _mm256_setzero_pd();
  const __m256d high = _mm256_set1_pd(static_cast<double>(std::numeric_limits<Channel>::max()));
  const __m256d half = _mm256_set1_pd(0.5);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d v = _mm256_loadu_pd(in + i);
    const __m128i k = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_min_pd(_mm256_max_pd(v, low), high), half));
    alignas(16) std::int32_t four[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(four), k);
    for (int j = 0; j < 4; ++j) out[i + j] = static_cast<Channel>(four[j]);
  }
  for (; i < n; ++i) out[i] = RoundChannel<Channel>(in[i]);
}

inline bool HasWideDoubles() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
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
  // The columns the taps reach.
  std::ptrdiff_t lo = cols.front().at[0], hi = lo;
  for (const detail::CubicTaps& c : cols)
    for (const std::ptrdiff_t at : c.at) {
      lo = std::min(lo, at);
      hi = std::max(hi, at);
    }
  // The wide passes read and write the pixels as plain runs of 8- or 16-bit samples.
  const bool wide = detail::HasWideDoubles() && sizeof(Pixel) == 3 * sizeof(Channel) &&
                    std::numeric_limits<Channel>::is_integer && sizeof(Channel) <= 2 &&
                    !std::numeric_limits<Channel>::is_signed;
  constexpr int kBand = 16;
  const int bands = (h + kBand - 1) / kBand;
  detail::FirstError errors;
#pragma omp parallel num_threads(threads < 1 ? 1 : threads)
  {
    std::vector<double> sums;  // per source row of the band: three channel sums per column
    std::vector<double> line, values;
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
        if (wide) {
          // Each source row once as doubles, then both passes four lanes at a time.
          const std::size_t rowSums = static_cast<std::size_t>(w) * 3 + 1;
          sums.resize(static_cast<std::size_t>(last - first + 1) * rowSums);
          line.resize(static_cast<std::size_t>(hi - lo + 1) * 3 + 1);
          for (std::ptrdiff_t r = first; r <= last; ++r) {
            const Pixel* src = view.rows[r] + lo;
            detail::WidenSamples(&src[0][0], static_cast<std::size_t>(hi - lo + 1) * 3, line.data());
            detail::FilterRowWide(line.data(), cols.data(), lo, w,
                                  &sums[static_cast<std::size_t>(r - first) * rowSums]);
          }
          values.resize(static_cast<std::size_t>(w) * 3);
          for (int y = y0; y < y1; ++y) {
            const detail::CubicTaps& t = rows[y - y0];
            const double* in[4];
            for (int r = 0; r < 4; ++r) in[r] = &sums[static_cast<std::size_t>(t.at[r] - first) * rowSums];
            detail::SumRowsWide(in, t.w, 3 * w, values.data());
            detail::NarrowSamples(values.data(), static_cast<std::size_t>(w) * 3, &rowOut(y)[0][0]);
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
