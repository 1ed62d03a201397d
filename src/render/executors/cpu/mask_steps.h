#pragma once
// Mask rules of the CPU multi-band executors, shared by the whole-image and the strip-wise one
// so that both give the same pixels: a photo's blend mask stretched from its working-scale seam
// mask, the cut of the blend mask to the photo's coverage with the marking of the output
// coverage, and the hand-over of pixels that the working-scale seams left to no photo.
//
// Threads: ResizeMaskWindowLinear shares rows among OpenMP threads, StretchMaskOverCoverage
// shares row ranges (platform/shared_rows.h); the row rules are plain functions of their rows.
#include <algorithm>
#include <cstddef>
#include <vector>

#include <vigra/basicimage.hxx>

#include "panocoordstrans/panocoordstrans.h"
#include "platform/shared_rows.h"
#include "render/pixels/render_pixels.h"
#include "render/pixels/rounding.h"
#include "render/pyramid/pyramid_taps.h"

namespace VigraPanoRender {

// Coverage value of a pixel that a photo covers fully without blending it, until a photo takes
// it: seams are cut at the working scale, so along a photo's edge a working pixel can go to a
// photo that does not reach every full-size pixel under it while a neighbour does.
template <class T>
inline constexpr T kUnassignedCoverage = T(1);

namespace mask_steps_detail {

// Where one full-size column or row reads the working mask: the two source positions and
// their weights, as the stretch computes them.
struct StretchTap {
  int a = 0, b = 0;
  double wa = 1.0, wb = 0.0;
};

inline StretchTap MakeStretchTap(int full, double ratio, int sourceSize) {
  const double f = std::clamp(full * ratio, 0.0, static_cast<double>(sourceSize - 1));
  StretchTap t;
  t.a = std::min(static_cast<int>(f), sourceSize - 1);
  t.b = std::min(t.a + 1, sourceSize - 1);
  t.wb = f - t.a;
  t.wa = 1.0 - t.wb;
  return t;
}

inline double StretchRatio(int sourceSize, int fullSize) {
  return fullSize > 1 ? static_cast<double>(sourceSize - 1) / (fullSize - 1) : 0.0;
}

template <class T>
inline T StretchedValue(const T* r0, const T* r1, const StretchTap& x, const StretchTap& y) {
  const double upper = r0[x.a] * x.wa + r0[x.b] * x.wb;
  const double lower = r1[x.a] * x.wa + r1[x.b] * x.wb;
  return VQ::Render::detail::RoundToSample<T>(upper * y.wa + lower * y.wb);
}

}  // namespace mask_steps_detail

// Where full-size columns left .. left + dw - 1 read a source sw columns wide, stretched to fullW.
inline std::vector<mask_steps_detail::StretchTap> StretchColumns(int sw, int fullW, int left,
                                                                 int dw) {
  using namespace mask_steps_detail;
  const double rx = StretchRatio(sw, fullW);
  std::vector<StretchTap> columns(static_cast<std::size_t>(std::max(dw, 0)));
  for (int x = 0; x < dw; ++x) columns[static_cast<std::size_t>(x)] = MakeStretchTap(left + x, rx, sw);
  return columns;
}

// Full-size row `row` of src stretched to fullH rows, over the columns of `columns`, into out.
template <class T>
void StretchMaskRow(const vigra::BasicImage<T>& src, const std::vector<mask_steps_detail::StretchTap>& columns,
                    int fullH, int row, T* out) {
  using namespace mask_steps_detail;
  const int sh = src.height();
  const StretchTap ty = MakeStretchTap(row, StretchRatio(sh, fullH), sh);
  const T* r0 = src[ty.a];
  const T* r1 = src[ty.b];
  const int dw = static_cast<int>(columns.size());
  for (int x = 0; x < dw; ++x) out[x] = StretchedValue(r0, r1, columns[static_cast<std::size_t>(x)], ty);
}

// The dw x dh window at (left, top) of src stretched to fullW x fullH by bilinear interpolation
// that maps corner pixels onto corner pixels, into dst. Computing only the window gives a
// cropped render, or a band of rows, exactly the pixels of the whole stretched mask.
template <class T>
void ResizeMaskWindowLinear(const vigra::BasicImage<T>& src, VQ::Render::MemIter<T> dst, int dw,
                            int dh, int fullW, int fullH, int left, int top) {
  const int sw = src.width(), sh = src.height();
  if (sw <= 0 || sh <= 0 || dw <= 0) return;
  const auto columns = StretchColumns(sw, fullW, left, dw);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dh; ++y) StretchMaskRow(src, columns, fullH, top + y, dst[y]);
}

// The same stretch for a photo's box: box column i is full-size column columns[i], box row j
// full-size row top + j; only where the photo's coverage `where` (box-sized) is set, 0
// elsewhere, which is the stretched mask already cut to the coverage.
template <class T, class WhereAlloc, class DstAlloc>
void StretchMaskOverCoverage(const vigra::BasicImage<T>& src, const std::vector<int>& columns,
                             int top, int fullW, int fullH,
                             const vigra::BasicImage<T, WhereAlloc>& where,
                             vigra::BasicImage<T, DstAlloc>& dst) {
  using namespace mask_steps_detail;
  const int sw = src.width(), sh = src.height();
  const int bw = where.width(), bh = where.height();
  dst.resize(bw, bh, T(0));
  if (sw <= 0 || sh <= 0 || bw <= 0) return;
  const double rx = StretchRatio(sw, fullW), ry = StretchRatio(sh, fullH);
  std::vector<StretchTap> taps(static_cast<std::size_t>(bw));
  for (int x = 0; x < bw; ++x)
    taps[static_cast<std::size_t>(x)] = MakeStretchTap(columns[static_cast<std::size_t>(x)], rx, sw);
  VQ::Platform::ForRowRanges(bh, VQ::Platform::RowsPerRange(bw), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const StretchTap ty = MakeStretchTap(top + y, ry, sh);
      const T* r0 = src[ty.a];
      const T* r1 = src[ty.b];
      const T* m = where[y];
      T* out = dst[y];
      for (int x = 0; x < bw; ++x)
        if (m[x] != 0) out[x] = StretchedValue(r0, r1, taps[static_cast<std::size_t>(x)], ty);
    }
  });
}

// One row of the cut: where the photo's coverage m is 0 the blend mask b becomes 0; then where
// b is set and m full the output coverage c becomes full, and where m is full but b is 0 a
// still uncovered c becomes unassigned. Pixels that m covers only partly keep their blend
// weight without marking c. Returns the change in unassigned pixels.
template <class T>
long long UpdateMaskRow(const T* m, T* b, T* c, int w) {
  const T full = VQ::Render::FullValue<T>();
  long long change = 0;
  for (int x = 0; x < w; ++x) {
    if (m[x] == 0) b[x] = 0;
    if (b[x] != 0 && m[x] == full) {
      change -= c[x] == kUnassignedCoverage<T>;
      c[x] = full;
    } else if (m[x] == full && c[x] == 0) {
      c[x] = kUnassignedCoverage<T>;
      ++change;
    }
  }
  return change;
}

// One row of the hand-over: the blend mask becomes full where c is unassigned and the photo
// covers fully (c becomes full there), 0 elsewhere. Returns the pixels taken.
template <class T>
long long TakeUnassignedRow(const T* m, T* b, T* c, int w) {
  const T full = VQ::Render::FullValue<T>();
  long long taken = 0;
  for (int x = 0; x < w; ++x) {
    b[x] = (c[x] == kUnassignedCoverage<T> && m[x] == full) ? full : T(0);
    if (b[x] != 0) {
      c[x] = full;
      ++taken;
    }
  }
  return taken;
}

template <class T>
long long CountUnassignedRow(const T* c, int w) {
  long long n = 0;
  for (int x = 0; x < w; ++x) n += c[x] == kUnassignedCoverage<T>;
  return n;
}

// Pixels no photo took after all (soft photo-mask edges) stay uncovered.
template <class T>
void ClearUnassignedRow(T* c, int w) {
  for (int x = 0; x < w; ++x)
    if (c[x] == kUnassignedCoverage<T>) c[x] = T(0);
}

// The bounding box (inclusive) of the non-zero samples of `part`, whose column 0 and row 0 are
// column x0 and row y0; x1 < x0 when there is none. The hand-over finds the support of each
// blend level with it.
template <class T>
IntRect NonZeroBox(const vigra::BasicImage<T>& part, int x0, int y0) {
  const int w = static_cast<int>(part.width()), h = static_cast<int>(part.height());
  std::vector<int> first, last;
  VQ::Render::detail::NonZeroSpans<T>(part.upperLeft(), w, h, first, last);
  IntRect r{x0 + w, y0 + h, x0 - 1, y0 - 1};
  for (int y = 0; y < h; ++y) {
    if (first[y] > last[y]) continue;
    r.x0 = std::min(r.x0, x0 + first[y]);
    r.x1 = std::max(r.x1, x0 + last[y]);
    r.y0 = std::min(r.y0, y0 + y);
    r.y1 = std::max(r.y1, y0 + y);
  }
  return r;
}

}  // namespace VigraPanoRender
