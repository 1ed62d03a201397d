#pragma once
// Bilinear sample of an RGB image region with per-channel gains: the renderer's photo sampler.
// Positions at or beyond an edge repeat the edge pixels. Results are rounded half up and
// limited to the sample type's range (0..255, 0..65535). Inline, so per-pixel loops of any
// image kind (in memory, cached) compile it in place. Re-entrant; the image is only read.
#include <cmath>

#include <vigra/diff2d.hxx>
#include <vigra/numerictraits.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/utilities.hxx>

namespace VQ::Render::detail {

// Floor of v as a column or row index clamped to [0, last]; NaN counts as 0.
inline int ClampedIndex(double v, int last) {
  if (!(v >= 0.0)) return 0;
  if (v >= static_cast<double>(last)) return last;
  return static_cast<int>(v);
}

template <class T>
T GainAndRound(double v, float gain) {
  const double full = static_cast<double>(vigra::NumericTraits<T>::max());
  const double g = static_cast<double>(static_cast<float>(v) * gain);
  if (!(g > 0.0)) return T(0);
  if (g >= full) return vigra::NumericTraits<T>::max();
  return static_cast<T>(g + 0.5);
}

// The four pixels around (x, y) of a w x h region, clamped to it, and the position's fractions
// between them, from the floors of x and y.
struct BilinearCell {
  int c0, c1, r0, r1;
  double fx, fy;
};
inline BilinearCell CellAt(double x, double y, double floorX, double floorY, int w, int h) {
  BilinearCell q;
  q.fx = x - floorX;
  q.fy = y - floorY;
  q.c0 = ClampedIndex(floorX, w - 1);
  q.c1 = q.c0 + 1 < w ? q.c0 + 1 : w - 1;
  q.r0 = ClampedIndex(floorY, h - 1);
  q.r1 = q.r0 + 1 < h ? q.r0 + 1 : h - 1;
  return q;
}

// The bilinear mix of the four pixels around a position at fractions (fx, fy), with gains.
template <class Pixel>
Pixel BlendCorners(const Pixel& p00, const Pixel& p10, const Pixel& p01, const Pixel& p11,
                   double fx, double fy, float gainR, float gainG, float gainB) {
  using Component = typename Pixel::value_type;
  auto channel = [&](int k, float gain) {
    const double top = static_cast<double>(p00[k]) * (1.0 - fx) + static_cast<double>(p10[k]) * fx;
    const double bottom =
        static_cast<double>(p01[k]) * (1.0 - fx) + static_cast<double>(p11[k]) * fx;
    return GainAndRound<Component>(top * (1.0 - fy) + bottom * fy, gain);
  };
  return Pixel(channel(0, gainR), channel(1, gainG), channel(2, gainB));
}

}  // namespace VQ::Render::detail

// (x, y) are relative to the region's upper-left corner; gains are red, green, blue.
template <class SrcIterator, class SrcAccessor>
typename SrcAccessor::value_type SampleBilinearRGB(SrcIterator upperLeft, SrcIterator lowerRight,
                                                   SrcAccessor a, double x, double y, float gainR,
                                                   float gainG, float gainB) {
  using Pixel = typename SrcAccessor::value_type;
  using Component = typename Pixel::value_type;
  const int w = lowerRight.x - upperLeft.x;
  const int h = lowerRight.y - upperLeft.y;
  if (w <= 0 || h <= 0) return Pixel(Component(0), Component(0), Component(0));

  // The weights follow the unclamped floor, so left of or above the region they still move.
  const VQ::Render::detail::BilinearCell q =
      VQ::Render::detail::CellAt(x, y, std::floor(x), std::floor(y), w, h);
  return VQ::Render::detail::BlendCorners(a(upperLeft, vigra::Diff2D(q.c0, q.r0)),
                                          a(upperLeft, vigra::Diff2D(q.c1, q.r0)),
                                          a(upperLeft, vigra::Diff2D(q.c0, q.r1)),
                                          a(upperLeft, vigra::Diff2D(q.c1, q.r1)), q.fx, q.fy,
                                          gainR, gainG, gainB);
}

// SampleBilinearRGB for a position known to lie inside a w x h in-memory image (0 <= x <= w - 1,
// 0 <= y <= h - 1), given its rows: the same value, without the floor calls the general form
// needs for positions left of or above the image.
template <class Pixel>
Pixel SampleBilinearRGBInside(const Pixel* const* rows, int w, int h, double x, double y,
                              float gainR, float gainG, float gainB) {
  const VQ::Render::detail::BilinearCell q = VQ::Render::detail::CellAt(
      x, y, static_cast<double>(static_cast<int>(x)), static_cast<double>(static_cast<int>(y)),
      w, h);
  return VQ::Render::detail::BlendCorners(rows[q.r0][q.c0], rows[q.r0][q.c1], rows[q.r1][q.c0],
                                          rows[q.r1][q.c1], q.fx, q.fy, gainR, gainG, gainB);
}

// Argument-object form: SampleBilinearRGB(srcImageRange(img), x, y, gains...).
template <class SrcIterator, class SrcAccessor>
typename SrcAccessor::value_type SampleBilinearRGB(
    const vigra::triple<SrcIterator, SrcIterator, SrcAccessor>& src, double x, double y,
    float gainR, float gainG, float gainB) {
  return SampleBilinearRGB(src.first, src.second, src.third, x, y, gainR, gainG, gainB);
}
