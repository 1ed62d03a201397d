#pragma once
// Bodies of pyramid.h; included only by pyramid_rgb8.cpp and pyramid_rgb16.cpp.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <omp.h>

#include <vigra/error.hxx>

#include "platform/shared_rows.h"
#include "render/pixels/region_copy.h"
#include "render/pixels/rounding.h"
#include "render/pyramid/pyramid.h"
#include "render/pyramid/pyramid_taps.h"

namespace VQ::Render::detail {

// Fine columns 2 .. 2 * coarseWidth - 4 (and below fineWidth) have every expand tap inside the
// coarse row: 1-6-1 at an even column, 4-4 at an odd one, column weight 8.
struct ExpandInterior {
  int x0, x1;
  ExpandInterior(int fineWidth, int coarseWidth)
      : x0(2), x1(std::min(fineWidth - 1, 2 * coarseWidth - 4)) {}
  bool Holds(int x) const { return x >= x0 && x <= x1; }
};

// ExpandFromRowSums at an interior column, the taps known.
inline void ExpandInsideFromRowSums(const long long* rowSums, int lo, int rowWeight, int x,
                                    long long sum[3], long long& weight) {
  const long long* v = rowSums + 3 * (x / 2 - lo);
  if (x % 2 == 0) {
    for (int k = 0; k < 3; ++k) sum[k] = v[k - 3] + 6 * v[k] + v[k + 3];
  } else {
    for (int k = 0; k < 3; ++k) sum[k] = 4 * v[k] + 4 * v[k + 3];
  }
  weight = static_cast<long long>(rowWeight) * 8;
}

// The tap sums and weight of fine column x from the row sums: the known taps inside, the
// column's own (dropped or across the wrap) at the few columns outside.
inline void ExpandAt(const long long* rowSums, int lo, int rowWeight, int x,
                     const ExpandInterior& inside, int coarseWidth, bool wrap, long long sum[3],
                     long long& weight) {
  if (inside.Holds(x)) {
    ExpandInsideFromRowSums(rowSums, lo, rowWeight, x, sum, weight);
    return;
  }
  Tap taps[3];
  const int n = ExpandColumnTaps(x, coarseWidth, wrap, taps);
  ExpandFromRowSums(rowSums, lo, rowWeight, taps, n, sum, weight);
}

// ---- Band kernels over row pointers; the whole-level forms call them with band = level. ----

// Whether rows x width pixels are worth waking the team for: the small levels of a pyramid
// take less than the wake-up itself.
inline bool WorthATeam(int rows, int width) {
  return static_cast<std::int64_t>(rows) * width >= VQ::Platform::kRangePixels;
}

// Whether reduced column x can see a non-zero source column in [lo, hi]; columns whose taps
// wrap around the edge are always computed.
inline bool ReduceTapsReach(int x, int lo, int hi, int srcWidth, bool wrap) {
  if (wrap && (2 * x - 2 < 0 || 2 * x + 2 >= srcWidth)) return true;
  return 2 * x + 2 >= lo && 2 * x - 2 <= hi;
}

// The reduce is separable: a destination pixel's sums are the row-weighted sums of its source
// rows' column sums, in integers and so to the bit. Inside columns x0..x1 of SeparableReduce
// every column tap lies in the row (no wrap, none dropped), so a source row's column sums are
// worked out once for the destination rows that read it (five slots, by row modulo 5) instead
// of once for each, and a blocked column range keeps them in the first cache levels. Columns
// outside, where taps wrap or are dropped, take the per-pixel form.
constexpr int kReduceBlockColumns = 256;

// Column sums of source rows for one column block: N per destination column.
template <int N>
struct ReduceSlots {
  struct Slot {
    int row = -1;
    int ca = 0, cb = -1;  // the row's reach: the columns whose sums may not be 0
    int va = 0, vb = -1;  // the columns holding sums, 0 outside the reach
    int32_t sums[N * kReduceBlockColumns];
  };
  Slot slot[5];
};

// Destination columns whose taps can reach source columns f..l of a row (empty for f > l).
inline void ReduceReach(int f, int l, int& a, int& b) {
  if (f > l) {
    a = 1;
    b = 0;
    return;
  }
  a = f <= 2 ? 0 : (f - 1) / 2;
  b = (l + 2) / 2;
}

// The driver over destination rows [0, dstRows) and columns [0, dstWidth):
//  columnSums(r, a, b, sums): the N sums of band row r for destination columns a..b, at
//    sums[(x - a) * N];
//  perPixel(i, a, b): destination row i, columns a..b, the per-pixel form;
//  emit(i, a, b, sums): row i, columns a..b from their N row-weighted sums (sums[(x - a) * N]);
//  zero(i, a, b): row i, columns a..b that no covered source column reaches.
// Rows are taken a chunk at a time, chunk and column block together one task.
template <int N, class Sums, class PerPixel, class Emit, class Zero>
void SeparableReduce(int srcWidth, int srcRows, int dstWidth, int dstRows, int srcTop, int dstTop,
                     const std::vector<int>& first, const std::vector<int>& last,
                     const Sums& columnSums, const PerPixel& perPixel, const Emit& emit,
                     const Zero& zero) {
  if (dstRows <= 0 || dstWidth <= 0) return;
  constexpr int kB = kReduceBlockColumns;
  const int x0 = 1, x1 = std::min(dstWidth - 1, (srcWidth - 3) / 2);
  const int blocks = (dstWidth + kB - 1) / kB;
  const bool team = WorthATeam(dstRows, dstWidth) && !omp_in_parallel();
  const int threads = team ? std::max(1, omp_get_max_threads()) : 1;
  // About two tasks per thread, in chunks of at least 8 rows: a chunk works out the source
  // rows it shares with the chunk above again.
  const long long spread = (static_cast<long long>(dstRows) * blocks + 2 * threads - 1) /
                           (2 * threads);
  const int chunkRows = static_cast<int>(std::max<long long>(8, spread));
  const int chunks = (dstRows + chunkRows - 1) / chunkRows;
  const int tasks = chunks * blocks;
#pragma omp parallel for schedule(dynamic, 1) if (team)
  for (int task = 0; task < tasks; ++task) {
    const int i0 = (task / blocks) * chunkRows, i1 = std::min(dstRows, i0 + chunkRows);
    const int b0 = (task % blocks) * kB, b1 = std::min(dstWidth, b0 + kB) - 1;
    const int ia = std::max(b0, x0), ib = std::min(b1, x1);
    ReduceSlots<N> slots;  // some 20 KB: on the stack, no heap arena per thread
    int32_t rowSums[N * kB];
    for (int i = i0; i < i1; ++i) {
      if (b0 < x0) perPixel(i, b0, std::min(b1, x0 - 1));
      if (b1 > std::max(x0 - 1, x1)) perPixel(i, std::max({b0, x0, x1 + 1}), b1);
      if (ia > ib) continue;
      Tap rowTaps[5];
      const int nr = ReduceRowTaps(dstTop + i, srcTop, srcRows, rowTaps);
      typename ReduceSlots<N>::Slot* used[5];
      int ua = ib + 1, ub = ia - 1;
      for (int r = 0; r < nr; ++r) {
        const int row = rowTaps[r].index;
        typename ReduceSlots<N>::Slot& sl = slots.slot[row % 5];
        if (sl.row != row) {
          int a, b;
          ReduceReach(first[row], last[row], a, b);
          a = std::max(a, ia);
          b = std::min(b, ib);
          sl.row = row;
          sl.ca = sl.va = a;
          sl.cb = sl.vb = b;
          if (a <= b) columnSums(row, a, b, sl.sums + (a - b0) * N);
        }
        used[r] = &sl;
        if (sl.ca <= sl.cb) {
          ua = std::min(ua, sl.ca);
          ub = std::max(ub, sl.cb);
        }
      }
      if (ua > ub) {
        zero(i, ia, ib);
        continue;
      }
      if (ua > ia) zero(i, ia, ua - 1);
      if (ub < ib) zero(i, ub + 1, ib);
      // Every slot holds sums over ua..ub: outside its reach they are 0.
      for (int r = 0; r < nr; ++r) {
        typename ReduceSlots<N>::Slot& sl = *used[r];
        auto clear = [&](int a, int b) {
          std::fill(sl.sums + (a - b0) * N, sl.sums + (b + 1 - b0) * N, 0);
        };
        if (sl.va > sl.vb) {
          clear(ua, ub);
          sl.va = ua;
          sl.vb = ub;
          continue;
        }
        if (ua < sl.va) clear(ua, sl.va - 1);
        if (ub > sl.vb) clear(sl.vb + 1, ub);
        sl.va = std::min(sl.va, ua);
        sl.vb = std::max(sl.vb, ub);
      }
      const int n = (ub - ua + 1) * N;
      const int32_t* h[5];
      for (int r = 0; r < nr; ++r) h[r] = used[r]->sums + (ua - b0) * N;
      if (nr == 5) {  // every row inside the level: one pass, the taps known
        for (int k = 0; k < n; ++k)
          rowSums[k] = h[0][k] + 4 * h[1][k] + 6 * h[2][k] + 4 * h[3][k] + h[4][k];
      } else {
        std::fill(rowSums, rowSums + n, 0);
        for (int r = 0; r < nr; ++r) {
          const int32_t w = rowTaps[r].weight;
          for (int k = 0; k < n; ++k) rowSums[k] += w * h[r][k];
        }
      }
      emit(i, ua, ub, rowSums);
    }
  }
}

template <class M>
void ReduceMaskRows(ConstMemIter<M> src, MemIter<M> dst, int srcWidth, int srcRows, int dstWidth,
                    int dstRows, int srcTop, int dstTop, bool wrap) {
  std::vector<int> first, last;
  NonZeroSpans<M>(src, srcWidth, srcRows, first, last);
  auto perPixel = [&](int i, int a, int b) {
    Tap rowTaps[5];
    const int nr = ReduceRowTaps(dstTop + i, srcTop, srcRows, rowTaps);
    const M* rows[5];
    int lo = srcWidth, hi = -1;
    for (int r = 0; r < nr; ++r) {
      rows[r] = src[rowTaps[r].index];
      lo = std::min(lo, first[rowTaps[r].index]);
      hi = std::max(hi, last[rowTaps[r].index]);
    }
    M* out = dst[i];
    for (int x = a; x <= b; ++x) {
      if (hi < lo || !ReduceTapsReach(x, lo, hi, srcWidth, wrap)) {
        out[x] = M(0);
        continue;
      }
      Tap ct[5];
      const int nc = ReduceColumnTaps(x, srcWidth, wrap, ct);
      int32_t s = 0, v = 0;
      for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
          const int w = rowTaps[r].weight * ct[c].weight;
          s += w;
          v += w * static_cast<int32_t>(rows[r][ct[c].index]);
        }
      out[x] = s ? static_cast<M>(ReduceQuotient(v, s)) : M(0);
    }
  };
  // Inside, every column tap counts: a row's column weight is 16, the pixel's 16 x its row
  // weights' sum.
  auto columnSums = [&](int r, int a, int b, int32_t* sums) {
    const M* m = src[r];
    for (int x = a; x <= b; ++x) {
      const M* t = m + 2 * x - 2;
      sums[x - a] = int32_t(t[0]) + 4 * int32_t(t[1]) + 6 * int32_t(t[2]) + 4 * int32_t(t[3]) +
                    int32_t(t[4]);
    }
  };
  auto emit = [&](int i, int a, int b, const int32_t* sums) {
    Tap rowTaps[5];
    const int nr = ReduceRowTaps(dstTop + i, srcTop, srcRows, rowTaps);
    int32_t rw = 0;
    for (int r = 0; r < nr; ++r) rw += rowTaps[r].weight;
    const int32_t s = 16 * rw;
    M* out = dst[i];
    for (int x = a; x <= b; ++x) out[x] = static_cast<M>(ReduceQuotient(sums[x - a], s));
  };
  auto zero = [&](int i, int a, int b) { std::fill(dst[i] + a, dst[i] + b + 1, M(0)); };
  SeparableReduce<1>(srcWidth, srcRows, dstWidth, dstRows, srcTop, dstTop, first, last,
                     columnSums, perPixel, emit, zero);
}

template <class T>
void ReduceImageRows(ConstMemIter<Rgb<T>> src, ConstMemIter<T> srcMask, MemIter<Rgb<T>> dst,
                     MemIter<T> dstMask, int srcWidth, int srcRows, int dstWidth, int dstRows,
                     int srcTop, int dstTop, bool wrap) {
  const T full = FullValue<T>();
  std::vector<int> first, last;
  NonZeroSpans<T>(srcMask, srcWidth, srcRows, first, last);
  auto perPixel = [&](int i, int a, int b) {
    Tap rowTaps[5];
    const int nr = ReduceRowTaps(dstTop + i, srcTop, srcRows, rowTaps);
    const Rgb<T>* rows[5];
    const T* masks[5];
    int lo = srcWidth, hi = -1;
    for (int r = 0; r < nr; ++r) {
      rows[r] = src[rowTaps[r].index];
      masks[r] = srcMask[rowTaps[r].index];
      lo = std::min(lo, first[rowTaps[r].index]);
      hi = std::max(hi, last[rowTaps[r].index]);
    }
    Rgb<T>* out = dst[i];
    T* outMask = dstMask[i];
    for (int x = a; x <= b; ++x) {
      if (hi < lo || !ReduceTapsReach(x, lo, hi, srcWidth, wrap)) {
        out[x] = Rgb<T>(T(0), T(0), T(0));
        outMask[x] = T(0);
        continue;
      }
      Tap ct[5];
      const int nc = ReduceColumnTaps(x, srcWidth, wrap, ct);
      int32_t s = 0, v0 = 0, v1 = 0, v2 = 0;
      for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
          const int col = ct[c].index;
          if (masks[r][col] == 0) continue;
          const int w = rowTaps[r].weight * ct[c].weight;
          const Rgb<T>& p = rows[r][col];
          s += w;
          v0 += w * static_cast<int32_t>(p[0]);
          v1 += w * static_cast<int32_t>(p[1]);
          v2 += w * static_cast<int32_t>(p[2]);
        }
      if (s) {
        out[x] = Rgb<T>(static_cast<T>(ReduceQuotient(v0, s)),
                        static_cast<T>(ReduceQuotient(v1, s)),
                        static_cast<T>(ReduceQuotient(v2, s)));
        outMask[x] = full;
      } else {
        out[x] = Rgb<T>(T(0), T(0), T(0));
        outMask[x] = T(0);
      }
    }
  };
  // Only covered taps count: per column the three weighted channels and the weight.
  auto columnSums = [&](int r, int a, int b, int32_t* sums) {
    const Rgb<T>* p = src[r];
    const T* m = srcMask[r];
    for (int x = a; x <= b; ++x) {
      const int c = 2 * x - 2;
      int32_t v0 = 0, v1 = 0, v2 = 0, s = 0;
      // Without a branch: the coverage of a photo's edge is not predictable.
      auto tap = [&](int k, int32_t weight) {
        const int32_t w = static_cast<int32_t>(m[c + k] != 0) * weight;
        s += w;
        v0 += w * static_cast<int32_t>(p[c + k][0]);
        v1 += w * static_cast<int32_t>(p[c + k][1]);
        v2 += w * static_cast<int32_t>(p[c + k][2]);
      };
      tap(0, 1);
      tap(1, 4);
      tap(2, 6);
      tap(3, 4);
      tap(4, 1);
      int32_t* o = sums + (x - a) * 4;
      o[0] = v0;
      o[1] = v1;
      o[2] = v2;
      o[3] = s;
    }
  };
  auto emit = [&](int i, int a, int b, const int32_t* sums) {
    Rgb<T>* out = dst[i];
    T* outMask = dstMask[i];
    for (int x = a; x <= b; ++x) {
      const int32_t* v = sums + (x - a) * 4;
      if (v[3]) {
        out[x] = Rgb<T>(static_cast<T>(ReduceQuotient(v[0], v[3])),
                        static_cast<T>(ReduceQuotient(v[1], v[3])),
                        static_cast<T>(ReduceQuotient(v[2], v[3])));
        outMask[x] = full;
      } else {
        out[x] = Rgb<T>(T(0), T(0), T(0));
        outMask[x] = T(0);
      }
    }
  };
  auto zero = [&](int i, int a, int b) {
    std::fill(dst[i] + a, dst[i] + b + 1, Rgb<T>(T(0), T(0), T(0)));
    std::fill(dstMask[i] + a, dstMask[i] + b + 1, T(0));
  };
  SeparableReduce<4>(srcWidth, srcRows, dstWidth, dstRows, srcTop, dstTop, first, last,
                     columnSums, perPixel, emit, zero);
}

template <class T>
void AddLaplacianRows(ConstMemIter<Rgb<T>> coarse, ConstMemIter<Rgb<T>> current,
                      ConstMemIter<T> blend, MemIter<WeightOf<T>> weight,
                      MemIter<AccumRgbOf<T>> accumulator, int coarseWidth, int coarseRows,
                      int currentWidth, int currentRows, int coarseTop, int currentTop,
                      bool wrap) {
  using Accum = typename SampleTraits<T>::Accum;
  using Weight = WeightOf<T>;
  const ExpandInterior inside(currentWidth, coarseWidth);
  const int perRange = VQ::Platform::RowsPerRange(currentWidth);
  VQ::Platform::ForRowRanges(currentRows, perRange, [&](int i0, int i1) {
    std::vector<long long> rowSums;
    for (int i = i0; i < i1; ++i) {
      // An unblended pixel adds nothing to either sum; most of a panorama-wide level lies
      // outside one photo's seam mask.
      const T* b = blend[i];
      int xa = 0, xb = currentWidth - 1;
      while (xa <= xb && b[xa] == 0) ++xa;
      while (xb >= xa && b[xb] == 0) --xb;
      if (xa > xb) continue;
      Tap rowTaps[3];
      const int nr = ExpandRowTaps(currentTop + i, coarseTop, coarseRows, rowTaps);
      const Rgb<T>* rows[3];
      int rowWeight = 0;
      for (int r = 0; r < nr; ++r) {
        rows[r] = coarse[rowTaps[r].index];
        rowWeight += rowTaps[r].weight;
      }
      // The coarse columns that fine columns xa..xb read; a tap across the wrap may read any.
      int lo = xa / 2 - 1, hi = xb / 2 + 1;
      if (wrap && (lo < 0 || hi > coarseWidth - 1)) {
        lo = 0;
        hi = coarseWidth - 1;
      }
      lo = std::max(lo, 0);
      hi = std::min(hi, coarseWidth - 1);
      rowSums.resize(3 * static_cast<std::size_t>(std::max(hi - lo + 1, 1)));
      if (lo <= hi) ExpandRowSums(rows, rowTaps, nr, lo, hi, rowSums.data());
      const Rgb<T>* fine = current[i];
      Weight* w = weight[i];
      AccumRgbOf<T>* acc = accumulator[i];
      for (int x = xa; x <= xb; ++x) {
        if (b[x] == 0) continue;
        long long sum[3], s;
        ExpandAt(rowSums.data(), lo, rowWeight, x, inside, coarseWidth, wrap, sum, s);
        const double f = MaskFactor(b[x]);
        for (int k = 0; k < 3; ++k) {
          const T e = TapQuotientToSample<T>(sum[k], s);
          const long long d = static_cast<long long>(fine[x][k]) - static_cast<long long>(e);
          const Accum inc = RoundToAccum<Accum>(static_cast<double>(d) * f);
          acc[x][k] = Wrapped<Accum>(static_cast<long long>(acc[x][k]) + inc);
        }
        w[x] = Wrapped<Weight>(static_cast<long long>(w[x]) + b[x]);
      }
    }
  });
}

// One collapse step over a band of fine rows [fineTop, fineTop + fineRows) from a band of
// coarse rows [coarseTop, coarseTop + coarseRows): fine := fine + expand(coarse) above level 0,
// output := clamp(fine + expand(coarse)) where the mask is set (black elsewhere) at level 0.
template <class T>
void ReconstructRows(ConstMemIter<AccumRgbOf<T>> coarse, MemIter<AccumRgbOf<T>> fine,
                     MemIter<Rgb<T>> out, ConstMemIter<T> mask, int coarseWidth, int coarseRows,
                     int fineWidth, int fineRows, int coarseTop, int fineTop, int level,
                     bool wrap) {
  using AccPixel = AccumRgbOf<T>;
  using Accum = typename SampleTraits<T>::Accum;
  const ExpandInterior inside(fineWidth, coarseWidth);
  const T full = FullValue<T>();
  VQ::Platform::ForRowRanges(fineRows, VQ::Platform::RowsPerRange(fineWidth), [&](int y0, int y1) {
    std::vector<long long> rowSums(3 * static_cast<std::size_t>(std::max(coarseWidth, 1)));
    for (int y = y0; y < y1; ++y) {
      Tap rowTaps[3];
      const int nr = ExpandRowTaps(fineTop + y, coarseTop, coarseRows, rowTaps);
      const AccPixel* rows[3];
      int rowWeight = 0;
      for (int r = 0; r < nr; ++r) {
        rows[r] = coarse[rowTaps[r].index];
        rowWeight += rowTaps[r].weight;
      }
      ExpandRowSums(rows, rowTaps, nr, 0, coarseWidth - 1, rowSums.data());
      AccPixel* a = fine[y];
      for (int x = 0; x < fineWidth; ++x) {
        long long sum[3], s;
        ExpandAt(rowSums.data(), 0, rowWeight, x, inside, coarseWidth, wrap, sum, s);
        Accum value[3];
        for (int k = 0; k < 3; ++k) {
          const Accum e = TapQuotientToAccum<Accum>(sum[k], s);
          value[k] = Wrapped<Accum>(static_cast<long long>(a[x][k]) + e);
        }
        if (level > 0) {
          a[x] = AccPixel(value[0], value[1], value[2]);
        } else if (mask[y][x] != 0) {
          auto clampSample = [full](Accum v) {
            return static_cast<T>(std::min<long long>(full, std::max<long long>(0, v)));
          };
          out[y][x] =
              Rgb<T>(clampSample(value[0]), clampSample(value[1]), clampSample(value[2]));
        } else {
          out[y][x] = Rgb<T>(T(0), T(0), T(0));
        }
      }
    }
  });
}

// A level value divided by its weight (0 where the weight is 0).
template <class AccPixel, class WeightValue>
inline AccPixel NormalizedValue(const AccPixel& a, WeightValue wv) {
  using Accum = typename AccPixel::value_type;
  using Sample = typename SampleOfAccum<Accum>::type;
  if (wv == 0) return AccPixel(Accum(0), Accum(0), Accum(0));
  // A full weight (one photo's blend alone, most of level 0) divides by 1: the sums stay as
  // they are, and rounding an integer gives it back. Three divisions a pixel saved.
  if (static_cast<long long>(wv) == static_cast<long long>(FullValue<Sample>())) return a;
  const double f = static_cast<double>(static_cast<float>(wv) /
                                       static_cast<float>(FullValue<Sample>()));
  AccPixel out;
  for (int c = 0; c < 3; ++c) out[c] = RoundToAccum<Accum>(static_cast<double>(a[c]) / f);
  return out;
}

// Pixels per band when a cached level is normalised through memory.
constexpr long long kNormalizeBandPixels = 1 << 20;

// The in-memory upper-left views of an image, with a size check that gives VIGRA's messages.
template <class P>
ConstMemIter<P> SourceView(const vigra::BasicImage<P>& img, int w, int h) {
  return vigra::srcImageRange(img, vigra::Rect2D(0, 0, std::max(w, 0), std::max(h, 0))).first;
}
template <class P>
MemIter<P> DestView(vigra::BasicImage<P>& img, int w, int h) {
  return vigra::destImageRange(img, vigra::Rect2D(0, 0, std::max(w, 0), std::max(h, 0))).first;
}

template <class Image>
void CheckLevel(const Image& img, uint32_t w, uint32_t h) {
  vigra_precondition(static_cast<uint32_t>(img.width()) >= w && static_cast<uint32_t>(img.height()) >= h,
                     "pyramid level image smaller than its level.");
}

}  // namespace VQ::Render::detail

template <class M>
void GaussianDownSampleMask(vigra::BasicImage<M>& dst, const vigra::BasicImage<M>& src, int sw,
                            int sh, int dw, int dh, bool wrap) {
  using namespace VQ::Render::detail;
  const auto s = SourceView(src, sw, sh);
  const auto d = DestView(dst, dw, dh);
  ReduceMaskRows<M>(s, d, sw, sh, dw, dh, 0, 0, wrap);
}

template <class T>
void GaussianDownSampleImage(vigra::BasicImage<vigra::RGBValue<T>>& dst,
                             vigra::BasicImage<T>& dstCoverage,
                             const vigra::BasicImage<vigra::RGBValue<T>>& src,
                             const vigra::BasicImage<T>& srcCoverage, int sw, int sh, int dw,
                             int dh, bool wrap) {
  using namespace VQ::Render::detail;
  const auto s = SourceView(src, sw, sh);
  const auto sm = SourceView(srcCoverage, sw, sh);
  const auto d = DestView(dst, dw, dh);
  const auto dm = DestView(dstCoverage, dw, dh);
  ReduceImageRows<T>(s, sm, d, dm, sw, sh, dw, dh, 0, 0, wrap);
}

template <class T>
void AddLaplacianLayer(const vigra::BasicImage<vigra::RGBValue<T>>& coarse,
                       const vigra::BasicImage<vigra::RGBValue<T>>& fine,
                       const vigra::BasicImage<T>& fineBlend,
                       vigra::BasicImage<VQ::Render::WeightOf<T>>& weight,
                       vigra::BasicImage<VQ::Render::AccumRgbOf<T>>& accumulator, int coarseWidth,
                       int coarseHeight, int fineWidth, int fineHeight, bool wrap) {
  using namespace VQ::Render::detail;
  const auto c = SourceView(coarse, coarseWidth, coarseHeight);
  const auto f = SourceView(fine, fineWidth, fineHeight);
  const auto b = SourceView(fineBlend, fineWidth, fineHeight);
  const auto w = DestView(weight, fineWidth, fineHeight);
  const auto a = DestView(accumulator, fineWidth, fineHeight);
  AddLaplacianRows<T>(c, f, b, w, a, coarseWidth, coarseHeight, fineWidth, fineHeight, 0, 0, wrap);
}

template <class RgbImage, class MaskImage, class WeightImage, class AccumImage>
void AccumulateWeightedRGB(const RgbImage& image, const MaskImage& mask, WeightImage& weight,
                           AccumImage& accumulator, int width, int height) {
  using namespace VQ::Render;
  using AccPixel = typename AccumImage::value_type;
  using Accum = typename AccPixel::value_type;
  using Weight = typename WeightImage::value_type;
  auto row = [&](int y) {
    for (int x = 0; x < width; ++x) {
      const auto m = GetPixel(mask, x, y);
      const double f = detail::MaskFactor(m);
      const auto p = GetPixel(image, x, y);
      AccPixel a = GetPixel(accumulator, x, y);
      for (int k = 0; k < 3; ++k)
        a[k] = detail::RoundToAccum<Accum>(static_cast<double>(p[k]) * f +
                                           static_cast<double>(a[k]));
      SetPixel(accumulator, x, y, a);
      const Weight w = GetPixel(weight, x, y);
      SetPixel(weight, x, y, detail::Wrapped<Weight>(static_cast<long long>(w) + m));
    }
  };
  if constexpr (kAllInMemory<RgbImage, MaskImage, WeightImage, AccumImage>) {
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) row(y);
  } else {
    for (int y = 0; y < height; ++y) row(y);
  }
}

template <class T>
void AccumulatePhotoPyramid(vigra::BasicImage<vigra::RGBValue<T>>& image1,
                            vigra::BasicImage<vigra::RGBValue<T>>& image2,
                            vigra::BasicImage<T>& coverage1, vigra::BasicImage<T>& coverage2,
                            vigra::BasicImage<T>& blend1, vigra::BasicImage<T>& blend2,
                            std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>& accumulators,
                            std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>>& weights,
                            int levels, const uint32_t* widths, const uint32_t* heights,
                            bool wrap) {
  vigra_precondition(levels <= 1 || (static_cast<int>(accumulators.size()) >= levels &&
                                     static_cast<int>(weights.size()) >= levels),
                     "AccumulatePhotoPyramid(): fewer level images than levels.");
  vigra::BasicImage<vigra::RGBValue<T>>* image[2] = {&image1, &image2};
  vigra::BasicImage<T>* coverage[2] = {&coverage1, &coverage2};
  vigra::BasicImage<T>* blend[2] = {&blend1, &blend2};
  for (int k = 1; k < levels; ++k) {
    const int s = (k % 2 == 1) ? 0 : 1;  // set 1 is the source on odd levels
    const int d = 1 - s;
    const int sw = static_cast<int>(widths[k - 1]), sh = static_cast<int>(heights[k - 1]);
    const int dw = static_cast<int>(widths[k]), dh = static_cast<int>(heights[k]);
    GaussianDownSampleMask(*blend[d], *blend[s], sw, sh, dw, dh, wrap);
    GaussianDownSampleImage(*image[d], *coverage[d], *image[s], *coverage[s], sw, sh, dw, dh,
                            wrap);
    AddLaplacianLayer(*image[d], *image[s], *blend[s], weights[k - 1], accumulators[k - 1], dw,
                      dh, sw, sh, wrap);
    if (k == levels - 1)
      AccumulateWeightedRGB(*image[d], *blend[d], weights[k], accumulators[k], dw, dh);
  }
}

template <class AccumImage, class WeightImage>
void NormalizeAccumulatedPyramid(std::vector<AccumImage>& accumulators,
                                 std::vector<WeightImage>& weights, int levels,
                                 const uint32_t* widths, const uint32_t* heights) {
  using namespace VQ::Render;
  using AccPixel = typename AccumImage::value_type;
  using WeightValue = typename WeightImage::value_type;
  vigra_precondition(static_cast<int>(accumulators.size()) >= levels &&
                         static_cast<int>(weights.size()) >= levels,
                     "NormalizeAccumulatedPyramid(): fewer level images than levels.");
  for (int k = 0; k < levels; ++k) {
    AccumImage& acc = accumulators[k];
    const WeightImage& wgt = weights[k];
    const int w = static_cast<int>(widths[k]), h = static_cast<int>(heights[k]);
    detail::CheckLevel(acc, widths[k], heights[k]);
    detail::CheckLevel(wgt, widths[k], heights[k]);
    if constexpr (kAllInMemory<AccumImage, WeightImage>) {
      NormalizeBand<AccPixel, WeightValue>(acc.upperLeft(), wgt.upperLeft(), w, h);
    } else {
      // Cached levels go through memory a band of rows at a time; the rows of a band are
      // normalised in parallel there.
      if (w <= 0 || h <= 0) continue;
      const int rows = static_cast<int>(
          std::clamp<long long>(detail::kNormalizeBandPixels / w, 1, static_cast<long long>(h)));
      vigra::BasicImage<AccPixel> accBand(w, rows);
      vigra::BasicImage<WeightValue> weightBand(w, rows);
      for (int y0 = 0; y0 < h; y0 += rows) {
        const int n = std::min(rows, h - y0);
        const IntRect level{0, y0, w - 1, y0 + n - 1};
        const IntRect band{0, 0, w - 1, n - 1};
        CopyCachedRectToImage(acc, accBand, level, band);
        CopyCachedRectToImage(wgt, weightBand, level, band);
        const auto& constWeights = weightBand;
        NormalizeBand<AccPixel, WeightValue>(accBand.upperLeft(), constWeights.upperLeft(), w, n);
        CopyImageRectToCached(accBand, acc, band, level);
      }
    }
  }
}

template <class T>
void ReconstructPyramidLevel(const vigra::BasicImage<VQ::Render::AccumRgbOf<T>>& coarse,
                             vigra::BasicImage<VQ::Render::AccumRgbOf<T>>& fine,
                             vigra::BasicImage<vigra::RGBValue<T>>& output,
                             const vigra::BasicImage<T>& outputMask, int coarseWidth,
                             int coarseHeight, int fineWidth, int fineHeight, int level,
                             bool wrap) {
  using namespace VQ::Render;
  using namespace VQ::Render::detail;
  const auto c = SourceView(coarse, coarseWidth, coarseHeight);
  const auto f = DestView(fine, fineWidth, fineHeight);
  MemIter<Rgb<T>> out;
  ConstMemIter<T> mask;
  if (level == 0) {
    out = DestView(output, fineWidth, fineHeight);
    mask = SourceView(outputMask, fineWidth, fineHeight);
  }
  ReconstructRows<T>(c, f, out, mask, coarseWidth, coarseHeight, fineWidth, fineHeight, 0, 0,
                     level, wrap);
}

template <class T>
void ReconstructPyramid(std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>& accumulators,
                        vigra::BasicImage<vigra::RGBValue<T>>& output,
                        const vigra::BasicImage<T>& outputMask, int levels,
                        const uint32_t* widths, const uint32_t* heights, bool wrap) {
  vigra_precondition(static_cast<int>(accumulators.size()) >= levels,
                     "ReconstructPyramid(): fewer level images than levels.");
  for (int n = levels - 2; n >= 0; --n)
    ReconstructPyramidLevel(accumulators[n + 1], accumulators[n], output, outputMask,
                            static_cast<int>(widths[n + 1]), static_cast<int>(heights[n + 1]),
                            static_cast<int>(widths[n]), static_cast<int>(heights[n]), n, wrap);
}

template <class T, class S>
void NormalizeFeatherAccum(const vigra::BasicImage<S>& weightSum,
                           const vigra::BasicImage<vigra::RGBValue<S>>& accumulator,
                           vigra::BasicImage<vigra::RGBValue<T>>& output,
                           vigra::BasicImage<T>& outputMask, int width, int height) {
  using namespace VQ::Render::detail;
  const int w = std::min(width, static_cast<int>(weightSum.width()));
  const int h = std::min(height, static_cast<int>(weightSum.height()));
  const auto ws = SourceView(weightSum, w, h);
  const auto acc = SourceView(accumulator, w, h);
  const auto out = DestView(output, w, h);
  const auto mask = DestView(outputMask, w, h);
  const T full = VQ::Render::FullValue<T>();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const S s = ws[y][x];
      if (static_cast<float>(s) == 0.0f) continue;
      const vigra::RGBValue<S>& a = acc[y][x];
      auto channel = [&](S v) { return static_cast<T>(std::min<S>(full, v / s)); };
      out[y][x] = vigra::RGBValue<T>(channel(a[0]), channel(a[1]), channel(a[2]));
      mask[y][x] = full;
    }
  }
}

template <class M>
void GaussianDownSampleMaskStrip(VQ::Render::ConstMemIter<M> src, VQ::Render::MemIter<M> dst,
                                 int srcWidth, int srcRows, int dstWidth, int dstRows,
                                 int srcTop, int dstTop, bool wrap) {
  VQ::Render::detail::ReduceMaskRows<M>(src, dst, srcWidth, srcRows, dstWidth, dstRows, srcTop,
                                        dstTop, wrap);
}

template <class T>
void GaussianDownSampleImageStrip(VQ::Render::ConstMemIter<vigra::RGBValue<T>> src,
                                  VQ::Render::ConstMemIter<T> srcMask,
                                  VQ::Render::MemIter<vigra::RGBValue<T>> dst,
                                  VQ::Render::MemIter<T> dstMask, int srcWidth, int srcRows,
                                  int dstWidth, int dstRows, int srcTop, int dstTop, bool wrap) {
  VQ::Render::detail::ReduceImageRows<T>(src, srcMask, dst, dstMask, srcWidth, srcRows, dstWidth,
                                         dstRows, srcTop, dstTop, wrap);
}

template <class T>
void AddLaplacianLayerStrip(VQ::Render::ConstMemIter<vigra::RGBValue<T>> coarse,
                            VQ::Render::ConstMemIter<vigra::RGBValue<T>> current,
                            VQ::Render::ConstMemIter<T> blend,
                            VQ::Render::MemIter<VQ::Render::WeightOf<T>> weight,
                            VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>> accumulator,
                            int coarseWidth, int coarseRows, int currentWidth, int currentRows,
                            int coarseTop, int currentTop, bool wrap) {
  VQ::Render::detail::AddLaplacianRows<T>(coarse, current, blend, weight, accumulator,
                                          coarseWidth, coarseRows, currentWidth, currentRows,
                                          coarseTop, currentTop, wrap);
}

template <class T>
void ReconstructBand(VQ::Render::ConstMemIter<VQ::Render::AccumRgbOf<T>> coarse,
                     VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>> fine,
                     VQ::Render::MemIter<vigra::RGBValue<T>> output,
                     VQ::Render::ConstMemIter<T> mask, int coarseWidth, int coarseRows,
                     int fineWidth, int fineRows, int level, int coarseTop, int fineTop,
                     bool wrap) {
  VQ::Render::detail::ReconstructRows<T>(coarse, fine, output, mask, coarseWidth, coarseRows,
                                         fineWidth, fineRows, coarseTop, fineTop, level, wrap);
}

template <class AccPixel, class WeightValue>
void NormalizeBand(VQ::Render::MemIter<AccPixel> accumulator,
                   VQ::Render::ConstMemIter<WeightValue> weight, int width, int rows) {
  VQ::Platform::ForRowRanges(rows, VQ::Platform::RowsPerRange(width / 2), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      AccPixel* a = accumulator[y];
      const WeightValue* wv = weight[y];
      for (int x = 0; x < width; ++x) a[x] = VQ::Render::detail::NormalizedValue(a[x], wv[x]);
    }
  });
}
