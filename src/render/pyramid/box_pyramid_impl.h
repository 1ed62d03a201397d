#pragma once
// Bodies of box_pyramid.h; included only by box_pyramid_rgb8.cpp and box_pyramid_rgb16.cpp.
#include <algorithm>
#include <memory>
#include <vector>

#include <vigra/error.hxx>

#include "platform/shared_rows.h"
#include "render/pixels/rounding.h"
#include "render/pyramid/box_pyramid.h"
#include "render/pyramid/pyramid_taps.h"

namespace VQ::Render::box_detail {

using detail::Tap;
using VQ::Platform::ForRowRanges;
using VQ::Platform::RowsPerRange;

// The taps of one destination column or row that fall inside the source box (box-relative
// indices), and the summed weight of all its taps inside the level, which is what the
// whole-level kernels divide by where they weigh every tap.
struct BoxTaps {
  Tap taps[5];
  int count = 0;
  int levelWeight = 0;
  int lo = 0, hi = -1;  // smallest and largest box index among the taps
};

inline void AddTap(BoxTaps& t, int index, int weight) {
  t.levelWeight += weight;
  if (index < 0) return;
  t.taps[t.count++] = Tap{index, weight};
  if (t.count == 1) t.lo = t.hi = index;
  t.lo = std::min(t.lo, index);
  t.hi = std::max(t.hi, index);
}

// Reduce taps of the destination box's columns over the source box.
inline std::vector<BoxTaps> ReduceColumnTable(const ColumnSpan& dst, const ColumnSpan& src,
                                              bool wrap) {
  std::vector<BoxTaps> table(static_cast<std::size_t>(std::max(dst.count, 0)));
  for (int j = 0; j < dst.count; ++j) {
    detail::Tap level[5];
    const int n = detail::ReduceColumnTaps(dst.Column(j), src.levelWidth, wrap, level);
    for (int k = 0; k < n; ++k) AddTap(table[j], src.Index(level[k].index), level[k].weight);
  }
  return table;
}

// Reduce taps of destination rows first .. first + rows - 1 over source rows srcFirst ..
// srcFirst + srcRows - 1 of a source level srcHeight rows high.
inline std::vector<BoxTaps> ReduceRowTable(int first, int rows, int srcFirst, int srcRows,
                                           int srcHeight) {
  std::vector<BoxTaps> table(static_cast<std::size_t>(std::max(rows, 0)));
  for (int i = 0; i < rows; ++i) {
    detail::Tap level[5];
    const int n = detail::ReduceRowTaps(first + i, 0, srcHeight, level);
    for (int k = 0; k < n; ++k) {
      const int r = level[k].index - srcFirst;
      AddTap(table[i], r >= 0 && r < srcRows ? r : -1, level[k].weight);
    }
  }
  return table;
}

inline std::vector<BoxTaps> ExpandColumnTable(const ColumnSpan& fine, const ColumnSpan& coarse,
                                              bool wrap) {
  std::vector<BoxTaps> table(static_cast<std::size_t>(std::max(fine.count, 0)));
  for (int j = 0; j < fine.count; ++j) {
    detail::Tap level[3];
    const int n = detail::ExpandColumnTaps(fine.Column(j), coarse.levelWidth, wrap, level);
    for (int k = 0; k < n; ++k) AddTap(table[j], coarse.Index(level[k].index), level[k].weight);
  }
  return table;
}

inline std::vector<BoxTaps> ExpandRowTable(int fineFirst, int fineRows, int coarseFirst,
                                           int coarseRows, int coarseHeight) {
  std::vector<BoxTaps> table(static_cast<std::size_t>(std::max(fineRows, 0)));
  for (int i = 0; i < fineRows; ++i) {
    detail::Tap level[3];
    const int n = detail::ExpandRowTaps(fineFirst + i, 0, coarseHeight, level);
    for (int k = 0; k < n; ++k) {
      const int r = level[k].index - coarseFirst;
      AddTap(table[i], r >= 0 && r < coarseRows ? r : -1, level[k].weight);
    }
  }
  return table;
}

// The coarse span a reduce of `fine` can reach: every coarse column with a tap in it.
inline ColumnSpan ReduceSpan(const ColumnSpan& fine, int coarseWidth, bool wrap) {
  std::vector<char> marked(static_cast<std::size_t>(std::max(coarseWidth, 0)), 0);
  for (int c = 0; c < coarseWidth; ++c) {
    detail::Tap level[5];
    const int n = detail::ReduceColumnTaps(c, fine.levelWidth, wrap, level);
    for (int k = 0; k < n && !marked[static_cast<std::size_t>(c)]; ++k)
      marked[static_cast<std::size_t>(c)] = fine.Index(level[k].index) >= 0;
  }
  ColumnSpan s = SpanOfMarkedColumns(marked, wrap);
  s.levelWidth = coarseWidth;
  return s;
}

}  // namespace VQ::Render::box_detail

namespace VQ::Render {

using VQ::Platform::ForRowRanges;
using VQ::Platform::RowsPerRange;

template <class T>
void BoxLevel<T>::Allocate(const ColumnSpan& span, int first, int rowCount) {
  columns = span;
  firstRow = first;
  rows = std::max(rowCount, 0);
  const int w = std::max(span.count, 0);
  // Zeroed a range of rows at a time: the first touch of large images is most of their cost.
  image.resize(w, rows, vigra::SkipInitialization);
  coverage.resize(w, rows, vigra::SkipInitialization);
  blend.resize(w, rows, vigra::SkipInitialization);
  if (w == 0) return;
  VQ::Platform::ForRowRanges(rows, VQ::Platform::RowsPerRange(4 * int64_t(w)), [&](int a, int b) {
    const std::size_t n = static_cast<std::size_t>(b - a) * static_cast<std::size_t>(w);
    std::fill_n(image[a], n, vigra::RGBValue<T>(T(0), T(0), T(0)));
    std::fill_n(coverage[a], n, T(0));
    std::fill_n(blend[a], n, T(0));
  });
}

template <class T>
SharedLevelSums<T>::SharedLevelSums(vigra::BasicImage<AccumRgbOf<T>>& sums,
                                    vigra::BasicImage<WeightOf<T>>& weights, int width,
                                    int height)
    : sums(sums),
      weights(weights),
      width(width),
      height(height),
      locks_(new std::mutex[static_cast<std::size_t>(std::max(height, 0) / kLockRows + 1)]) {
  vigra_precondition(sums.width() >= width && sums.height() >= height &&
                         weights.width() >= width && weights.height() >= height,
                     "SharedLevelSums: level images smaller than the level.");
}

namespace box_detail {

// The coarse box of a reduce of `fine`, allocated and zero.
template <class T>
void AllocateReducedBox(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int coarseWidth,
                        int coarseHeight, bool wrap) {
  const BoxExtent e = ReducedExtent(BoxExtent{fine.columns, fine.firstRow, fine.rows},
                                    coarseWidth, coarseHeight, wrap);
  coarse.Allocate(e.columns, e.firstRow, e.rows);
}

// Coarse columns a reduce sums at a time: the fine rows' sums of a stretch this wide stay in
// the nearest caches, and a thread's ring stays small however wide the box.
constexpr int kReduceColumns = 512;

// One fine row's sums over the taps of coarse columns [j0, j1): the blend mask over the taps in
// the box, and the covered taps' weight and colour. The sums are integers, so a row's taps
// summed first and the rows after give the 5 x 5 sums to the bit, with 5 + 5 taps per pixel
// instead of 25.
struct ReduceRowSums {
  int row = -1;                                  // the fine box row held, -1 for none
  int32_t blend[kReduceColumns];                 // per coarse column from j0
  int32_t image[4 * kReduceColumns];             // the weight, then the three colours
};

template <class T>
void SumReduceRow(const BoxLevel<T>& fine, int k, const std::vector<BoxTaps>& cols, int j0,
                  int j1, bool blend, bool image, int blendFirst, int blendLast, int coverFirst,
                  int coverLast, ReduceRowSums& out) {
  out.row = k;
  if (blend) {
    const T* row = fine.blend[k];
    for (int j = j0; j < j1; ++j) {
      const BoxTaps& ct = cols[static_cast<std::size_t>(j)];
      int32_t v = 0;
      if (ct.hi >= blendFirst && ct.lo <= blendLast)
        for (int c = 0; c < ct.count; ++c)
          v += ct.taps[c].weight * static_cast<int32_t>(row[ct.taps[c].index]);
      out.blend[j - j0] = v;
    }
  }
  if (image) {
    const T* mask = fine.coverage[k];
    const vigra::RGBValue<T>* row = fine.image[k];
    int32_t* o = out.image;
    for (int j = j0; j < j1; ++j, o += 4) {
      const BoxTaps& ct = cols[static_cast<std::size_t>(j)];
      int32_t s = 0, v0 = 0, v1 = 0, v2 = 0;
      if (ct.hi >= coverFirst && ct.lo <= coverLast)
        for (int c = 0; c < ct.count; ++c) {
          const int col = ct.taps[c].index;
          if (mask[col] == 0) continue;
          const int32_t w = ct.taps[c].weight;
          const vigra::RGBValue<T>& p = row[col];
          s += w;
          v0 += w * static_cast<int32_t>(p[0]);
          v1 += w * static_cast<int32_t>(p[1]);
          v2 += w * static_cast<int32_t>(p[2]);
        }
      o[0] = s;
      o[1] = v0;
      o[2] = v1;
      o[3] = v2;
    }
  }
}

// The reduce into an allocated coarse box: the blend mask (with `blend`) and the image with its
// coverage (with `image`, only at the pixels `need` flags when it is given).
template <class T>
void ReduceInto(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineHeight, bool wrap,
                bool blend, bool image, const std::vector<char>* need) {
  if (coarse.Empty() || fine.Empty()) return;
  const std::vector<BoxTaps> cols = ReduceColumnTable(coarse.columns, fine.columns, wrap);
  const std::vector<BoxTaps> rows =
      ReduceRowTable(coarse.firstRow, coarse.rows, fine.firstRow, fine.rows, fineHeight);
  std::vector<int> blendFirst, blendLast, coverFirst, coverLast;
  const int fw = fine.columns.count;
  if (blend) detail::NonZeroSpans<T>(fine.blend.upperLeft(), fw, fine.rows, blendFirst, blendLast);
  if (image)
    detail::NonZeroSpans<T>(fine.coverage.upperLeft(), fw, fine.rows, coverFirst, coverLast);
  const T full = FullValue<T>();
  const int cw = coarse.columns.count;
  ForRowRanges(coarse.rows, RowsPerRange(2 * int64_t(cw)), [&](int i0, int i1) {
    // A coarse row's five fine rows lie within five, the next row's two further on: a ring of
    // eight keeps every row a stretch of the range reads summed once.
    constexpr int kRing = 8;
    // On the heap, made by the first reduce on a thread: as thread-local storage of its own,
    // its 80 KiB were cleared for every thread the process starts, reducing or not.
    thread_local std::unique_ptr<ReduceRowSums[]> ringStore;
    if (!ringStore) ringStore.reset(new ReduceRowSums[kRing]);
    ReduceRowSums* const ring = ringStore.get();
    for (int j0 = 0; j0 < cw; j0 += kReduceColumns) {
      const int j1 = std::min(cw, j0 + kReduceColumns);
      for (int r = 0; r < kRing; ++r) ring[r].row = -1;
      const ReduceRowSums* taps[5];
      for (int i = i0; i < i1; ++i) {
        const BoxTaps& rt = rows[static_cast<std::size_t>(i)];
        bool blends = false, covers = false;
        for (int r = 0; r < rt.count; ++r) {
          const int k = rt.taps[r].index;
          const std::size_t uk = static_cast<std::size_t>(k);
          blends = blends || (blend && blendFirst[uk] <= blendLast[uk]);
          covers = covers || (image && coverFirst[uk] <= coverLast[uk]);
          ReduceRowSums& slot = ring[k % kRing];
          if (slot.row != k)
            SumReduceRow(fine, k, cols, j0, j1, blend, image, blend ? blendFirst[uk] : 0,
                         blend ? blendLast[uk] : -1, image ? coverFirst[uk] : 0,
                         image ? coverLast[uk] : -1, slot);
          taps[r] = &slot;
        }
        T* outBlend = coarse.blend[i];
        vigra::RGBValue<T>* out = coarse.image[i];
        T* outCover = coarse.coverage[i];
        const char* needed = need ? need->data() + static_cast<std::size_t>(i) * cw : nullptr;
        for (int j = j0; j < j1; ++j) {
          const BoxTaps& ct = cols[static_cast<std::size_t>(j)];
          if (ct.count == 0) continue;
          const int at = j - j0;
          // The blend mask: taps outside the box are zero but weigh in.
          if (blends) {
            int32_t v = 0;
            for (int r = 0; r < rt.count; ++r) v += rt.taps[r].weight * taps[r]->blend[at];
            const int32_t s = rt.levelWeight * ct.levelWeight;
            if (v) outBlend[j] = s ? static_cast<T>(detail::ReduceQuotient(v, s)) : T(0);
          }
          // The image over its covered taps; taps outside the box are not covered.
          if (covers && (!needed || needed[j])) {
            int32_t s = 0, v0 = 0, v1 = 0, v2 = 0;
            for (int r = 0; r < rt.count; ++r) {
              const int32_t w = rt.taps[r].weight;
              const int32_t* h = taps[r]->image + 4 * at;
              s += w * h[0];
              v0 += w * h[1];
              v1 += w * h[2];
              v2 += w * h[3];
            }
            if (s) {
              out[j] = vigra::RGBValue<T>(static_cast<T>(detail::ReduceQuotient(v0, s)),
                                          static_cast<T>(detail::ReduceQuotient(v1, s)),
                                          static_cast<T>(detail::ReduceQuotient(v2, s)));
              outCover[j] = full;
            }
          }
        }
      }
    }
  });
}

// Flags the box pixels of `to` (toRows rows) that the taps of the flagged pixels of `from`
// reach. Each range of `to` rows gathers from the `from` rows whose taps reach it.
inline void FlagTaps(const std::vector<char>& from, int fromWidth, int fromRows,
                     const std::vector<BoxTaps>& cols, const std::vector<BoxTaps>& rows,
                     std::vector<char>& to, int toWidth, int toRows) {
  std::vector<std::vector<int>> reaching(static_cast<std::size_t>(std::max(toRows, 0)));
  for (int i = 0; i < fromRows; ++i) {
    const BoxTaps& rt = rows[static_cast<std::size_t>(i)];
    for (int r = 0; r < rt.count; ++r)
      reaching[static_cast<std::size_t>(rt.taps[r].index)].push_back(i);
  }
  ForRowRanges(toRows, RowsPerRange(4 * int64_t(fromWidth)), [&](int t0, int t1) {
    for (int row = t0; row < t1; ++row) {
      char* t = to.data() + static_cast<std::size_t>(row) * toWidth;
      for (const int i : reaching[static_cast<std::size_t>(row)]) {
        const char* f = from.data() + static_cast<std::size_t>(i) * fromWidth;
        for (int j = 0; j < fromWidth; ++j) {
          if (!f[j]) continue;
          const BoxTaps& ct = cols[static_cast<std::size_t>(j)];
          for (int c = 0; c < ct.count; ++c) t[ct.taps[c].index] = 1;
        }
      }
    }
  });
}

template <class T>
std::vector<char> BlendFlags(const BoxLevel<T>& level) {
  const int w = level.columns.count;
  std::vector<char> flags(static_cast<std::size_t>(w) * static_cast<std::size_t>(level.rows), 0);
  ForRowRanges(level.rows, RowsPerRange(w / 4), [&](int i0, int i1) {
    for (int i = i0; i < i1; ++i) {
      const T* b = level.blend[i];
      char* f = flags.data() + static_cast<std::size_t>(i) * w;
      for (int j = 0; j < w; ++j) f[j] = b[j] != 0;
    }
  });
  return flags;
}

}  // namespace box_detail

template <class T>
void ReduceBoxLevel(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineWidth, int fineHeight,
                    int coarseWidth, int coarseHeight, bool wrap) {
  vigra_precondition(fine.columns.levelWidth == fineWidth,
                     "ReduceBoxLevel(): the box is not of the fine level.");
  box_detail::AllocateReducedBox(fine, coarse, coarseWidth, coarseHeight, wrap);
  box_detail::ReduceInto(fine, coarse, fineHeight, wrap, true, true, nullptr);
}

template <class T>
void ReduceBoxBlend(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineWidth, int fineHeight,
                    int coarseWidth, int coarseHeight, bool wrap) {
  vigra_precondition(fine.columns.levelWidth == fineWidth,
                     "ReduceBoxBlend(): the box is not of the fine level.");
  box_detail::AllocateReducedBox(fine, coarse, coarseWidth, coarseHeight, wrap);
  box_detail::ReduceInto(fine, coarse, fineHeight, wrap, true, false, nullptr);
}

template <class T>
void ReduceBoxImage(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineHeight, bool wrap,
                    const std::vector<char>& need) {
  box_detail::ReduceInto(fine, coarse, fineHeight, wrap, false, true, &need);
}

template <class T>
void NeededImagePixels(const std::vector<BoxLevel<T>>& levels, const uint32_t* heights,
                       int levelCount, bool wrap, std::vector<std::vector<char>>& needs) {
  using namespace box_detail;
  const int m = static_cast<int>(levels.size());
  needs.assign(static_cast<std::size_t>(m), std::vector<char>());
  for (int k = 0; k < m; ++k)
    needs[static_cast<std::size_t>(k)].assign(
        static_cast<std::size_t>(levels[k].columns.count) * std::max(levels[k].rows, 0), 0);
  for (int k = 0; k < m; ++k) {
    const BoxLevel<T>& level = levels[static_cast<std::size_t>(k)];
    if (level.Empty()) continue;
    const bool top = k == levelCount - 1;
    if (k + 1 >= m && !top) continue;  // a level past the blend mask adds nothing
    const std::vector<char> blends = BlendFlags(level);
    // Its blended pixels: the Laplacian's fine values, or the top level's sums.
    std::vector<char>& own = needs[static_cast<std::size_t>(k)];
    for (std::size_t q = 0; q < own.size(); ++q) own[q] |= blends[q];
    if (top) continue;
    // The coarse pixels their expansions read.
    const BoxLevel<T>& coarse = levels[static_cast<std::size_t>(k) + 1];
    if (coarse.Empty()) continue;
    FlagTaps(blends, level.columns.count, level.rows,
             ExpandColumnTable(level.columns, coarse.columns, wrap),
             ExpandRowTable(level.firstRow, level.rows, coarse.firstRow, coarse.rows,
                            static_cast<int>(heights[k + 1])),
             needs[static_cast<std::size_t>(k) + 1], coarse.columns.count, coarse.rows);
  }
  // What the reductions of the needed pixels read, from the top down.
  for (int k = m - 1; k >= 1; --k) {
    const BoxLevel<T>& coarse = levels[static_cast<std::size_t>(k)];
    const BoxLevel<T>& fine = levels[static_cast<std::size_t>(k) - 1];
    if (coarse.Empty() || fine.Empty()) continue;
    FlagTaps(needs[static_cast<std::size_t>(k)], coarse.columns.count, coarse.rows,
             ReduceColumnTable(coarse.columns, fine.columns, wrap),
             ReduceRowTable(coarse.firstRow, coarse.rows, fine.firstRow, fine.rows,
                            static_cast<int>(heights[k - 1])),
             needs[static_cast<std::size_t>(k) - 1], fine.columns.count, fine.rows);
  }
}

template <class T>
void AddBoxLaplacian(const BoxLevel<T>& coarse, const BoxLevel<T>& fine, int coarseWidth,
                     int coarseHeight, bool wrap, SharedLevelSums<T>& target) {
  using namespace box_detail;
  using Accum = typename SampleTraits<T>::Accum;
  using AccPixel = AccumRgbOf<T>;
  using Weight = WeightOf<T>;
  if (fine.Empty()) return;
  vigra_precondition(fine.firstRow + fine.rows <= target.height &&
                         fine.columns.levelWidth == target.width,
                     "AddBoxLaplacian(): the box is not of the level.");
  const std::vector<BoxTaps> cols = ExpandColumnTable(
      fine.columns, coarse.Empty() ? ColumnSpan{0, 0, coarseWidth, wrap} : coarse.columns, wrap);
  const std::vector<BoxTaps> rows =
      ExpandRowTable(fine.firstRow, fine.rows, coarse.firstRow, coarse.rows, coarseHeight);
  const int fw = fine.columns.count;
  const int band = SharedLevelSums<T>::kLockRows;
  // Bands of the lock's rows: the increments of a band are computed first, then added under
  // its lock.
  const int firstBand = fine.firstRow / band, lastBand = (fine.firstRow + fine.rows - 1) / band;
  const int bandsPerRange = std::max(1, RowsPerRange(int64_t(fw)) / band);
  const int cwBox = coarse.Empty() ? 0 : coarse.columns.count;
  ForRowRanges(lastBand - firstBand + 1, bandsPerRange, [&](int r0, int r1) {
    vigra::BasicImage<AccPixel> increments(fw, band, vigra::SkipInitialization);
    std::vector<long long> rowSums;
    for (int b = firstBand + r0; b < firstBand + r1; ++b) {
      const int a0 = std::max(b * band, fine.firstRow) - fine.firstRow;
      const int a1 = std::min((b + 1) * band, fine.firstRow + fine.rows) - fine.firstRow;
      bool any = false;
      for (int i = a0; i < a1; ++i) {
        const BoxTaps& rt = rows[static_cast<std::size_t>(i)];
        const vigra::RGBValue<T>* f = fine.image[i];
        const T* bl = fine.blend[i];
        AccPixel* inc = increments[i - a0];
        int lo = cwBox, hi = -1;
        for (int x = 0; x < fw; ++x) {
          if (bl[x] == 0) continue;
          const BoxTaps& ct = cols[static_cast<std::size_t>(x)];
          if (ct.count == 0) continue;
          lo = std::min(lo, ct.lo);
          hi = std::max(hi, ct.hi);
        }
        // Each coarse column weighed over the row taps once; the column taps read the sums.
        const vigra::RGBValue<T>* coarseRows[3];
        for (int r = 0; r < rt.count; ++r) coarseRows[r] = coarse.image[rt.taps[r].index];
        rowSums.resize(3 * static_cast<std::size_t>(std::max(hi - lo + 1, 1)));
        if (lo <= hi)
          detail::ExpandRowSums(coarseRows, rt.taps, rt.count, lo, hi, rowSums.data());
        for (int x = 0; x < fw; ++x) {
          if (bl[x] == 0) continue;
          any = true;
          const BoxTaps& ct = cols[static_cast<std::size_t>(x)];
          long long sum[3], tapsInBox;
          detail::ExpandFromRowSums(rowSums.data(), lo, rt.levelWeight, ct.taps, ct.count, sum,
                                    tapsInBox);
          // The level's weight, which counts the taps outside the box too.
          const long long s = static_cast<long long>(rt.levelWeight) * ct.levelWeight;
          const double factor = detail::MaskFactor(bl[x]);
          for (int k = 0; k < 3; ++k) {
            const T e = detail::TapQuotientToSample<T>(sum[k], s);
            const long long d = static_cast<long long>(f[x][k]) - static_cast<long long>(e);
            inc[x][k] = detail::RoundToAccum<Accum>(static_cast<double>(d) * factor);
          }
        }
      }
      if (!any) continue;
      std::lock_guard<std::mutex> lock(target.LockOfRow(fine.firstRow + a0));
      for (int i = a0; i < a1; ++i) {
        const T* bl = fine.blend[i];
        const AccPixel* inc = increments[i - a0];
        AccPixel* sums = target.sums[fine.firstRow + i];
        Weight* weights = target.weights[fine.firstRow + i];
        for (int x = 0; x < fw; ++x) {
          if (bl[x] == 0) continue;
          const int c = fine.columns.Column(x);
          for (int k = 0; k < 3; ++k)
            sums[c][k] = detail::Wrapped<Accum>(static_cast<long long>(sums[c][k]) + inc[x][k]);
          weights[c] = detail::Wrapped<Weight>(static_cast<long long>(weights[c]) + bl[x]);
        }
      }
    }
  });
}

template <class T>
void AddBoxTopLevel(const BoxLevel<T>& top, vigra::BasicImage<AccumRgbOf<T>>& sums,
                    vigra::BasicImage<WeightOf<T>>& weights) {
  using Accum = typename SampleTraits<T>::Accum;
  using Weight = WeightOf<T>;
  for (int i = 0; i < top.rows; ++i) {
    const vigra::RGBValue<T>* p = top.image[i];
    const T* m = top.blend[i];
    for (int x = 0; x < top.columns.count; ++x) {
      // A zero blend leaves the sum as it is.
      if (m[x] == 0) continue;
      const int c = top.columns.Column(x), y = top.firstRow + i;
      const double f = detail::MaskFactor(m[x]);
      AccumRgbOf<T>& a = sums(c, y);
      for (int k = 0; k < 3; ++k)
        a[k] = detail::RoundToAccum<Accum>(static_cast<double>(p[x][k]) * f +
                                           static_cast<double>(a[k]));
      weights(c, y) = detail::Wrapped<Weight>(static_cast<long long>(weights(c, y)) + m[x]);
    }
  }
}

}  // namespace VQ::Render
