#pragma once
// The taps of the pyramid kernels: the 1-4-6-4-1 weights, where a reduce or expand of a
// destination column or row reads, and the column wrap of panoramas closing over 360 degrees;
// and the non-zero spans of mask rows by which the reductions skip what cannot change. Shared
// by the whole-level and band kernels and by the kernels over a photo's boxes, so that every
// form weighs the same taps. Inline; re-entrant.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/shared_rows.h"
#include "render/pixels/render_pixels.h"
#include "render/pixels/rounding.h"

namespace VQ::Render::detail {

constexpr int kTap[5] = {1, 4, 6, 4, 1};

struct Tap {
  int index;
  int weight;
};

// An expansion is separable: the coarse rows weighted by their row taps and summed per coarse
// column, then those sums weighted by a fine column's taps, give the pixel's tap sums, in
// integers and so to the bit. Each coarse column is weighted over the rows once per fine row
// instead of once for each of the fine columns that read it.
template <class P>
inline void ExpandRowSums(const P* const* coarseRows, const Tap* rowTaps, int rowCount, int lo,
                          int hi, long long* sums) {
  for (int c = lo; c <= hi; ++c) {
    long long s0 = 0, s1 = 0, s2 = 0;
    for (int r = 0; r < rowCount; ++r) {
      const long long w = rowTaps[r].weight;
      const P& p = coarseRows[r][c];
      s0 += w * p[0];
      s1 += w * p[1];
      s2 += w * p[2];
    }
    long long* o = sums + 3 * (c - lo);
    o[0] = s0;
    o[1] = s1;
    o[2] = s2;
  }
}

// The tap sums and weight of one fine column from the row sums of coarse columns lo and on.
inline void ExpandFromRowSums(const long long* rowSums, int lo, int rowWeight, const Tap* colTaps,
                              int colCount, long long sum[3], long long& weight) {
  sum[0] = sum[1] = sum[2] = 0;
  int colWeight = 0;
  for (int c = 0; c < colCount; ++c) {
    const long long w = colTaps[c].weight;
    const long long* v = rowSums + 3 * (colTaps[c].index - lo);
    colWeight += colTaps[c].weight;
    sum[0] += w * v[0];
    sum[1] += w * v[1];
    sum[2] += w * v[2];
  }
  weight = static_cast<long long>(rowWeight) * colWeight;
}

// Column rule: one wrap step with wrap on; dropped when outside [0, n).
inline bool ResolveColumn(int& c, int n, bool wrap) {
  if (wrap) {
    if (c < 0) c += n;
    else if (c >= n) c -= n;
  }
  return c >= 0 && c < n;
}

// A reduce's non-negative weighted sum over its weight. Inside a level, every tap counted, the
// weight is 16 x 16: a shift gives the same quotient without a division.
inline int32_t ReduceQuotient(int32_t v, int32_t s) { return s == 256 ? (v >> 8) : v / s; }

// An expansion's tap sum over its weight. Inside a level the weight is 8 x 8, a power of two:
// the product with its exact inverse is the quotient itself, to the bit, without a division.
inline double TapQuotient(long long sum, long long weight) {
  return weight == 64 ? static_cast<double>(sum) * (1.0 / 64.0)
                      : static_cast<double>(sum) / static_cast<double>(weight);
}

// RoundToAccum and RoundToSample of TapQuotient (0 for weight 0). At weight 64 the quotient is
// exact in a double, so its rounding (halves away from zero, or up for a sample) is the
// integer one, the same value without the conversions.
template <class A>
inline A TapQuotientToAccum(long long sum, long long weight) {
  if (weight != 64) return weight ? RoundToAccum<A>(TapQuotient(sum, weight)) : A(0);
  const long long q = sum >= 0 ? (sum + 32) >> 6 : -((32 - sum) >> 6);
  return static_cast<A>(std::clamp<long long>(q, std::numeric_limits<A>::min(),
                                              std::numeric_limits<A>::max()));
}

template <class T>
inline T TapQuotientToSample(long long sum, long long weight) {
  if (weight != 64) return weight ? RoundToSample<T>(TapQuotient(sum, weight)) : T(0);
  return static_cast<T>(std::clamp<long long>((sum + 32) >> 6, 0, FullValue<T>()));
}

// Reduce taps of destination column x over a source row of n pixels.
inline int ReduceColumnTaps(int x, int n, bool wrap, Tap out[5]) {
  int count = 0;
  for (int m = -2; m <= 2; ++m) {
    int c = 2 * x + m;
    if (ResolveColumn(c, n, wrap)) out[count++] = Tap{c, kTap[m + 2]};
  }
  return count;
}

// Reduce taps of destination level row y over a source band [top, top + rows); the index is
// band-relative.
inline int ReduceRowTaps(int y, int top, int rows, Tap out[5]) {
  int count = 0;
  for (int m = -2; m <= 2; ++m) {
    const int r = 2 * y + m - top;
    if (r >= 0 && r < rows) out[count++] = Tap{r, kTap[m + 2]};
  }
  return count;
}

// Expand taps of fine column x: the even positions x + m, coarse column (x + m) / 2.
inline int ExpandColumnTaps(int x, int coarseWidth, bool wrap, Tap out[3]) {
  int count = 0;
  for (int m = -2; m <= 2; ++m) {
    if ((x + m) % 2 != 0) continue;
    int c = (x + m) / 2;
    if (ResolveColumn(c, coarseWidth, wrap)) out[count++] = Tap{c, kTap[m + 2]};
  }
  return count;
}

// Expand taps of fine level row y over a coarse band [top, top + rows); band-relative index.
inline int ExpandRowTaps(int y, int top, int rows, Tap out[3]) {
  int count = 0;
  for (int m = -2; m <= 2; ++m) {
    if ((y + m) % 2 != 0) continue;
    const int r = (y + m) / 2 - top;
    if (y + m >= 0 && r >= 0 && r < rows) out[count++] = Tap{r, kTap[m + 2]};
  }
  return count;
}

// First and last non-zero column of every mask row (first > last when the row is empty). The
// reductions skip destination pixels whose taps all fall outside these spans: on a
// panorama-wide level one photo covers only a small part.
template <class M>
void NonZeroSpans(ConstMemIter<M> mask, int width, int rows, std::vector<int>& first,
                  std::vector<int>& last) {
  first.assign(static_cast<size_t>(std::max(rows, 0)), width);
  last.assign(static_cast<size_t>(std::max(rows, 0)), -1);
  // A scan is light: ranges of four times the pixels.
  VQ::Platform::ForRowRanges(rows, VQ::Platform::RowsPerRange(width / 4), [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      const M* m = mask[r];
      int a = 0;
      while (a < width && m[a] == 0) ++a;
      if (a == width) continue;
      int b = width - 1;
      while (m[b] == 0) --b;
      first[r] = a;
      last[r] = b;
    }
  });
}

}  // namespace VQ::Render::detail
