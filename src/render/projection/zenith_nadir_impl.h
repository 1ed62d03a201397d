/*
 * Copies panorama layers into a view of a pole, and blends such a view back over the panorama's
 * rows near that pole. Extraction finds a panorama pixel for each view pixel through an index
 * table; the caller's claim mask, which carries over from call to call, keeps a view pixel from
 * being blended twice. The way back has one worker, BlendViewIntoRows, which the whole-panorama
 * and row-buffer entry points call with different row ranges. A separate routine gathers colour
 * pairs where two images overlap. Extraction and blending use several threads only when their
 * images are in memory.
 */
#pragma once
// Bodies of zenith_nadir.h; included only by zenith_nadir_rgb8.cpp and zenith_nadir_rgb16.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vigra/error.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "platform/shared_rows.h"
#include "render/pixels/rounding.h"
#include "render/projection/sampler.h"
#include "render/projection/zenith_nadir.h"

namespace VQ::Render::detail {

// Throws vigra::PreconditionViolation with `message` when the image is narrower or lower than w x
// h; a larger image passes.
template <class Image>
void RequireSize(const Image& img, int w, int h, const char* message) {
  vigra_precondition(w <= img.width() && h <= img.height(), message);
}

// Zeroes the upper left w x h pixels and leaves those beyond them as they were. The range
// destImageRange returns is dropped: the call matters for its bounds check, which has to come
// before the first write.
template <class Image>
void ClearRegion(Image& img, int w, int h) {
  vigra::destImageRange(img, vigra::Rect2D(0, 0, w, h));
  const typename Image::value_type zero = vigra::NumericTraits<typename Image::value_type>::zero();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(img, x, y, zero);
}

}  // namespace VQ::Render::detail

// The three view layers are cleared on entry but `claim` is not, so the caller must zero it before
// the first of a series of calls. From then on call order decides: the first call whose blend mask
// is set at a view pixel takes it.
template <class PanoRgb, class PanoMask, class ViewRgb, class ViewMask>
void ExtractZenithNadirPatch(const PanoRgb& projected, const PanoMask& coverage,
                             const PanoMask& blend, ViewRgb& viewImage, ViewMask& viewCoverage,
                             ViewMask& viewBlend, ViewMask& claim,
                             const ProjParams& viewToPano, const ImageParams& view,
                             const ImageParams& pano) {
  using namespace VQ::Render;
  using Mask = typename ViewMask::value_type;
  const int vw = static_cast<int>(view.width), vh = static_cast<int>(view.height);
  const int pw = static_cast<int>(pano.width), ph = static_cast<int>(pano.height);
  detail::ClearRegion(viewImage, vw, vh);
  detail::ClearRegion(viewCoverage, vw, vh);
  detail::ClearRegion(viewBlend, vw, vh);
  // The claim mask and the panorama layers are addressed over their whole sizes as well.
  vigra::destImageRange(claim, vigra::Rect2D(0, 0, vw, vh));
  const vigra::Rect2D panoRect(0, 0, pw, ph);
  vigra::srcImageRange(projected, panoRect);
  vigra::srcImageRange(coverage, panoRect);
  vigra::srcImageRange(blend, panoRect);

  const Mask full = FullValue<Mask>();
  std::vector<int64_t> at;
  MapViewToPano(viewToPano, view, pano, at);
  auto column = [&](int x) {
    for (int y = 0; y < vh; ++y) {
      // `at` holds one entry per view pixel, row by row, and numbers the panorama pixels the same
      // way: with pw = 4000, p = 8005 is column 5 of row 2.
      const int64_t p = at[static_cast<std::size_t>(y) * static_cast<std::size_t>(vw) +
                           static_cast<std::size_t>(x)];
      // A negative entry has no panorama pixel, so the view pixel stays zero in all three layers.
      if (p < 0) continue;
      const int col = static_cast<int>(p % pw), row = static_cast<int>(p / pw);
      if (GetPixel(coverage, col, row) == 0) continue;
      SetPixel(viewCoverage, x, y, full);
      const auto colour = GetPixel(projected, col, row);
      SetPixel(viewImage, x, y, colour);
      // Colour and coverage are set above whether or not the pixel is claimed; only the blend mask
      // depends on the claim.
      if (GetPixel(blend, col, row) != 0 && GetPixel(claim, x, y) == 0) {
        SetPixel(viewBlend, x, y, full);
        SetPixel(claim, x, y, full);
      }
    }
  };
  // A call of `column` writes nothing outside column x of the view layers and the claim mask, so
  // columns can run side by side without locks. With a cached image among the layers they run one
  // after another.
  if constexpr (kAllInMemory<PanoRgb, PanoMask, ViewRgb, ViewMask>) {
#pragma omp parallel for schedule(static)
    for (int x = 0; x < vw; ++x) column(x);
  } else {
    for (int x = 0; x < vw; ++x) column(x);
  }
}

namespace VQ::Render::detail {

// CreateVirtualZenithNadir over the panorama rows [y0, y1] that `target` holds from row
// `targetTop` on.
template <class ViewRgb, class TargetRgb>
void BlendViewIntoRows(const ViewRgb& viewImage, TargetRgb& target, int targetTop, int y0, int y1,
                       const ImageParams& view, const ImageParams& pano,
                       const ProjParams& panoToView, double angle, int rampRows, bool zenith) {
  using Pixel = typename TargetRgb::value_type;
  using T = typename Pixel::value_type;
  const int vw = static_cast<int>(view.width), vh = static_cast<int>(view.height);
  const int W = static_cast<int>(pano.width), H = static_cast<int>(pano.height);
  const int R = rampRows;
  // The rows at full weight, truncated to whole rows: an angle of 30 with 3000 panorama rows gives
  // L = 500.
  const int L = static_cast<int>((angle / 180.0) * static_cast<double>(pano.height));
  RequireSize(viewImage, vw, vh, "destImageRange(): ROI rectangle outside image.");
  const auto view3 = vigra::srcImageRange(viewImage, vigra::Rect2D(0, 0, vw, vh));
  if (y0 > y1 || W <= 0) return;
  // Checks that the target holds the rows y0 to y1 once they are shifted by targetTop; the + 1
  // turns the inclusive y1 into an exclusive bound.
  vigra::destImageRange(target, vigra::Rect2D(0, y0 - targetTop, W, y1 - targetTop + 1));

  const double cx = view.circle_cx, cy = view.circle_cy;
  // This comes to width / 2: for 4000 columns the centre is 2000, and x - panoCx runs from -2000
  // to 1999.
  const double panoCx = (static_cast<double>(pano.width) + 1.0) * 0.5 - 0.5;
  const double panoCy = (static_cast<double>(pano.height) + 1.0) * 0.5 - 0.5;
  auto bandRow = [&](int y) {
    // The view's weight is 1 from the pole to the ramp and then falls to 0 over R rows. It is not
    // clamped, so y0 and y1 must not reach past the ramp. With H = 3000, L = 500 and R = 100,
    // zenith row 550 and nadir row 2450 both get 0.5.
    float a;
    if (zenith) a = y <= L ? 1.0f : 1.0f - static_cast<float>(y - L) / static_cast<float>(R);
    else a = y >= H - L ? 1.0f : static_cast<float>(y - (H - L - R)) / static_cast<float>(R);
    const double wa = static_cast<double>(a);
    const double wb = static_cast<double>(1.0f - a);
    const int ty = y - targetTop;
    for (int x = 0; x < W; ++x) {
      double s, t;
      if (!panoToView.PanoToImage(x - panoCx, y - panoCy, s, t, true)) continue;
      const double sx = s + cx, sy = t + cy;
      // Panorama pixels that fall outside the view keep their value. Written as a negated test, it
      // also skips NaN coordinates, for which each comparison is false.
      if (!(sx >= 0.0 && sx < vw && sy >= 0.0 && sy < vh)) continue;
      const Pixel q = SampleBilinearRGB(view3, sx, sy, 1.0f, 1.0f, 1.0f);
      Pixel p = GetPixel(target, x, ty);
      for (int k = 0; k < 3; ++k)
        p[k] = RoundToSample<T>(static_cast<double>(q[k]) * wa + static_cast<double>(p[k]) * wb);
      SetPixel(target, x, ty, p);
    }
  };
  if constexpr (kAllInMemory<ViewRgb, TargetRgb>) {
    // The ranges are half-open and count from 0, hence the shift by y0. A row reads the view and
    // changes only its own target row.
    VQ::Platform::ForRowRanges(y1 - y0 + 1, VQ::Platform::RowsPerRange(W), [&](int a, int b) {
      for (int y = y0 + a; y < y0 + b; ++y) bandRow(y);
    });
  } else {
    for (int y = y0; y <= y1; ++y) bandRow(y);
  }
}

}  // namespace VQ::Render::detail

template <class ViewRgb, class PanoRgb>
void CreateVirtualZenithNadir(const ViewRgb& viewImage, PanoRgb& panoImage,
                              const ImageParams& view, const ImageParams& pano,
                              const ProjParams& panoToView, double angle, int rampRows,
                              bool zenith) {
  int first = 0, last = -1;
  VirtualZenithNadirRows(pano, angle, rampRows, zenith, first, last);
  VQ::Render::detail::BlendViewIntoRows(viewImage, panoImage, 0, first, last, view, pano,
                                        panoToView, angle, rampRows, zenith);
}

template <class T>
void CreateVirtualZenithNadirInRows(const vigra::BasicImage<vigra::RGBValue<T>>& viewImage,
                                    vigra::BasicImage<vigra::RGBValue<T>>& rows, int top,
                                    const ImageParams& view, const ImageParams& pano,
                                    const ProjParams& panoToView, double angle, int rampRows,
                                    bool zenith) {
  // An empty range to start with; BlendViewIntoRows returns without blending when first > last.
  int first = 0, last = -1;
  VirtualZenithNadirRows(pano, angle, rampRows, zenith, first, last);
  // The pole's rows are clipped to those the buffer holds: with top = 400 and 128 buffer rows,
  // pole rows 0 to 600 become 400 to 527. Weights follow the panorama row, not the buffer row, so
  // cutting the panorama into strips does not shift the ramp.
  const int bottom = top + static_cast<int>(rows.height()) - 1;
  VQ::Render::detail::BlendViewIntoRows(viewImage, rows, top, std::max(first, top),
                                        std::min(last, bottom), view, pano, panoToView, angle,
                                        rampRows, zenith);
}

// Appends to `samples` without clearing it. All four iterators are read at the same offset, so `b`
// and both masks must already point at the overlap's corner, and the stored x and y count from
// there. An overlap of 13 x 7 is probed at x = 0, 6, 12 and y = 0, 6, giving at most 6 samples.
template <class T>
void CollectOverlapColorSamples(VQ::Render::ConstMemIter<vigra::RGBValue<T>> aUpperLeft,
                                VQ::Render::ConstMemIter<vigra::RGBValue<T>> aLowerRight,
                                VQ::Render::ConstMemIter<vigra::RGBValue<T>> b,
                                VQ::Render::ConstMemIter<T> maskA,
                                VQ::Render::ConstMemIter<T> maskB, int firstIndex,
                                int secondIndex, std::vector<OverlapColorSample>& samples) {
  const int w = aLowerRight.x - aUpperLeft.x, h = aLowerRight.y - aUpperLeft.y;
  const T full = VQ::Render::FullValue<T>();
  for (int y = 0; y < h; y += 6)
    for (int x = 0; x < w; x += 6) {
      // Partly covered pixels are left out too: both masks must hold the full value.
      if (maskA(x, y) != full || maskB(x, y) != full) continue;
      const vigra::RGBValue<T>& pa = aUpperLeft(x, y);
      const vigra::RGBValue<T>& pb = b(x, y);
      samples.push_back(OverlapColorSample{firstIndex, secondIndex, pa[0], pa[1], pa[2], pb[0],
                                           pb[1], pb[2], x, y});
    }
}
