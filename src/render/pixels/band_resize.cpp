/*
 * Resizes images in two ways, both driven by index tables computed up front for rows and columns.
 * The nearest-neighbour resize handles a whole image, in memory or cached, and gathers rows into
 * bands before writing to a cached destination. The linear mask resizer does its column smoothing
 * once at construction and then computes any window of the enlarged or reduced mask on request, so
 * the full result never has to exist.
 */
#include "render/pixels/band_resize.h"

#include <algorithm>
#include <cstdint>

#include <vigra/error.hxx>
#include <vigra/numerictraits.hxx>
#include <vigra/recursiveconvolution.hxx>

#include "render/pixels/region_copy.h"

namespace VQ::Render {

namespace {

// Rows of a band that the nearest-neighbour resize builds before writing it out.
constexpr std::int64_t kBandBytes = 4 << 20;

// Windows smaller than this many pixel operations stay on one thread.
constexpr std::int64_t kParallelWork = 1 << 16;

// Points straight into the image; nothing is copied and the buffer stays untouched.
template <class P>
const P* SourceRow(const vigra::BasicImage<P>& src, int row, int /*width*/,
                   vigra::BasicImage<P>& /*buffer*/) {
  return src[row];
}

// The returned pointer is into `buffer`, so the next call with the same buffer overwrites the row.
template <class P>
const P* SourceRow(const vigra::CachedFileImage<P>& src, int row, int width,
                   vigra::BasicImage<P>& buffer) {
  CopyCachedRectToImage(src, buffer, IntRect{0, row, width - 1, row},
                        IntRect{0, 0, width - 1, 0});
  return buffer[0];
}

// Writes only the first `rows` rows, since the last band of an image may be shorter than the
// buffer.
template <class P>
void WriteBand(const vigra::BasicImage<P>& band, int rows, vigra::CachedFileImage<P>& dst,
               int y0) {
  const int w = dst.width();
  CopyImageRectToCached(band, dst, IntRect{0, 0, w - 1, rows - 1},
                        IntRect{0, y0, w - 1, y0 + rows - 1});
}

// VIGRA's recursive smoothing of one real-valued line (the filter it applies before a
// shrinking linear resize).
void SmoothLine(const double* in, double* out, int n, double scale) {
  vigra::StandardValueAccessor<double> acc;
  vigra::recursiveSmoothLine(in, in + n, acc, out, acc, scale);
}

// A weight of 0 returns early because the last position has no right neighbour to read.
inline double Interpolate(const double* line, const LinearTap& t) {
  if (t.weight == 0.0) return line[t.index];
  return (1.0 - t.weight) * line[t.index] + t.weight * line[t.index + 1];
}

}  // namespace

// Steps evenly so that the first and last positions of both sizes coincide; starting at 0.5 makes
// the truncation round to nearest. From 3 to 5 the step is 0.5 and the indices are 0, 1, 1, 2, 2.
// The clamp guards against accumulated rounding. A size of 1 or less on either side gives index 0
// throughout.
std::vector<int> NearestResizeIndices(int from, int to) {
  std::vector<int> idx(static_cast<std::size_t>(std::max(to, 0)), 0);
  if (to <= 1 || from <= 1) return idx;
  const double dx = static_cast<double>(from - 1) / (to - 1);
  double x = 0.5;
  for (int j = 0; j < to; ++j, x += dx) idx[std::size_t(j)] = std::min(static_cast<int>(x), from - 1);
  return idx;
}

// Uses the same even steps, but keeps the fraction as the weight of the right neighbour. From 3 to
// 5, positions 1 to 3 get {0, 0.5}, {1, 0} and {1, 0.5}, and the last gets {2, 0}.
std::vector<LinearTap> LinearResizeTaps(int from, int to) {
  std::vector<LinearTap> taps(static_cast<std::size_t>(std::max(to, 0)));
  if (to <= 1 || from <= 1) return taps;
  taps[std::size_t(to - 1)] = LinearTap{from - 1, 0.0};
  const double dx = static_cast<double>(from - 1) / (to - 1);
  double x = dx;
  int i1 = 0;
  for (int j = 1; j < to - 1; ++j, x += dx) {
    // Moves whole steps into i1, so x stays a fraction below 1.
    if (x >= 1.0) {
      const int xx = static_cast<int>(x);
      i1 += xx;
      x -= static_cast<double>(xx);
    }
    // Rounding can walk the last steps onto the final source position; it has no right
    // neighbour.
    taps[std::size_t(j)] = i1 >= from - 1 ? LinearTap{from - 1, 0.0} : LinearTap{i1, x};
  }
  return taps;
}

template <class SrcImage, class DstImage>
void ResizeNoInterpolation(const SrcImage& src, int srcWidth, int srcHeight, DstImage& dst) {
  using P = typename DstImage::value_type;
  vigra_precondition(srcWidth > 0 && srcHeight > 0 && srcWidth <= src.width() &&
                         srcHeight <= src.height(),
                     "srcImageRange(): ROI rectangle outside image.");
  const int w = dst.width(), h = dst.height();
  if (w <= 0 || h <= 0) return;
  const std::vector<int> cols = NearestResizeIndices(srcWidth, w);
  const std::vector<int> rows = NearestResizeIndices(srcHeight, h);
  vigra::BasicImage<P> rowBuffer(srcWidth, 1);
  // At least one row and at most the whole image: 8000 columns of 8-bit mask give 524 rows, of
  // 16-bit RGB 87.
  const int band = static_cast<int>(std::clamp<std::int64_t>(
      kBandBytes / (std::int64_t(w) * std::int64_t(sizeof(P))), 1, h));
  vigra::BasicImage<P> out;
  if constexpr (IsCachedImage<DstImage>::value) out.resize(w, band);
  int loaded = -1;
  const P* s = nullptr;
  for (int y0 = 0; y0 < h; y0 += band) {
    const int n = std::min(band, h - y0);
    for (int r = 0; r < n; ++r) {
      const int sr = rows[std::size_t(y0 + r)];
      // Row indices never decrease, so when enlarging, repeated rows follow each other and a
      // cached source row is read once.
      if (sr != loaded) {
        s = SourceRow(src, sr, srcWidth, rowBuffer);
        loaded = sr;
      }
      P* d;
      if constexpr (IsCachedImage<DstImage>::value) d = out[r];
      else d = dst[y0 + r];
      for (int x = 0; x < w; ++x) d[x] = s[cols[std::size_t(x)]];
    }
    if constexpr (IsCachedImage<DstImage>::value) WriteBand(out, n, dst, y0);
  }
}

template <class T>
LinearMaskResizer<T>::LinearMaskResizer(const vigra::BasicImage<T>& src, int fullWidth,
                                        int fullHeight)
    : srcWidth_(src.width()) {
  const int sw = src.width(), sh = src.height();
  columns_.resize(std::max(sw, 1), std::max(sh, 1), 0.0);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) columns_(x, y) = static_cast<double>(src(x, y));
  // Smoothing applies only when the height shrinks; from 400 to 100 rows the scale is 400 / 100 /
  // 2 = 2. Each column passes through `in` because its samples are not adjacent in memory.
  if (fullHeight > 1 && sh > 1 && fullHeight < sh) {
    std::vector<double> in(static_cast<std::size_t>(sh)), out(static_cast<std::size_t>(sh));
    const double scale = static_cast<double>(sh) / fullHeight / 2.0;
    for (int x = 0; x < sw; ++x) {
      for (int y = 0; y < sh; ++y) in[std::size_t(y)] = columns_(x, y);
      SmoothLine(in.data(), out.data(), sh, scale);
      for (int y = 0; y < sh; ++y) columns_(x, y) = out[std::size_t(y)];
    }
  }
  rows_ = LinearResizeTaps(sh, fullHeight);
  cols_ = LinearResizeTaps(sw, fullWidth);
  // Row smoothing waits for Window, as it works on rows already interpolated vertically.
  smoothRows_ = fullWidth > 1 && sw > 1 && fullWidth < sw;
  rowScale_ = static_cast<double>(sw) / std::max(fullWidth, 1) / 2.0;
}

// Safe to split: every row is built and smoothed over the full source width, even for a narrow
// window, so adjoining windows agree with one large one. An empty window returns before the range
// check.
template <class T>
void LinearMaskResizer<T>::Window(int x0, int y0, int w, int h, MemIter<T> dst) const {
  if (w <= 0 || h <= 0 || srcWidth_ <= 0) return;
  vigra_precondition(x0 >= 0 && y0 >= 0 && x0 + w <= static_cast<int>(cols_.size()) &&
                         y0 + h <= static_cast<int>(rows_.size()),
                     "LinearMaskResizer::Window(): window outside the resized mask.");
  const int sw = srcWidth_;
  const std::int64_t work = std::int64_t(h) * (std::int64_t(w) + sw);
#pragma omp parallel if (work > kParallelWork)
  {
    // Line buffers are allocated per thread, inside the parallel region, so rows never share them.
    std::vector<double> tmp(static_cast<std::size_t>(sw)), smooth(static_cast<std::size_t>(sw));
#pragma omp for schedule(static)
    for (int y = 0; y < h; ++y) {
      const LinearTap& t = rows_[std::size_t(y0 + y)];
      const double* upper = columns_[t.index];
      // With weight 0 the row below may not exist, so it is not addressed.
      const double* lower = t.weight == 0.0 ? upper : columns_[t.index + 1];
      for (int c = 0; c < sw; ++c)
        tmp[std::size_t(c)] = t.weight == 0.0
                                  ? upper[c]
                                  : (1.0 - t.weight) * upper[c] + t.weight * lower[c];
      const double* line = tmp.data();
      if (smoothRows_) {
        SmoothLine(tmp.data(), smooth.data(), sw, rowScale_);
        line = smooth.data();
      }
      T* out = dst[y];
      for (int x = 0; x < w; ++x)
        out[x] = vigra::NumericTraits<T>::fromRealPromote(Interpolate(line, cols_[std::size_t(x0 + x)]));
    }
  }
}

VQ_RESIZE_NO_INTERPOLATION_KINDS(, vigra::UInt8)
VQ_RESIZE_NO_INTERPOLATION_KINDS(, vigra::UInt16)
VQ_RESIZE_NO_INTERPOLATION_KINDS(, vigra::RGBValue<vigra::UInt8>)
VQ_RESIZE_NO_INTERPOLATION_KINDS(, vigra::RGBValue<vigra::UInt16>)
template class LinearMaskResizer<vigra::UInt8>;
template class LinearMaskResizer<vigra::UInt16>;

}  // namespace VQ::Render
