/*
 * Samples and resizes a rectangle of a cached image by first bringing the needed pixels into
 * memory. SampleBicubicCF gathers a 4 x 4 neighbourhood for the in-memory sampler. The resize
 * calls it pixel by pixel for small destinations; for larger ones it copies one source window per
 * block of up to 512 x 512 output pixels and lets ResampleBicubicGrid sample that.
 */
#pragma once
// Bodies of the cached-image sampler and resize; included by one instantiation file per pixel
// type.
#include <algorithm>
#include <cmath>
#include <vigra/error.hxx>

#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/multires/cached_resample.h"
#include "scubicsphere/multires/grid_bicubic.h"
#include "scubicsphere/pass_control.h"

namespace VQ::SCubicSphere {

template <class Pixel>
Pixel SampleBicubicCF(const CachedFaceRange<Pixel>& source, double x, double y) {
  const int w = source.rect.width(), h = source.rect.height();
  int xmin = 0, xmax = w - 1;
  // Faces 0 to 3 of a strip form one continuous band while 4 and 5 each stand alone, so no tap
  // crosses into an unrelated face. With h = 1000, x = 4999.5 stays within columns 4000 to 4999.
  if (w == 6 * h) {
    const int k = static_cast<int>(x / h);
    if (k <= 3) {
      xmax = 4 * h - 1;
    } else if (k <= 5) {
      xmin = k * h;
      xmax = k * h + h - 1;
    }
  }
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const int i = static_cast<int>(fx0), j = static_cast<int>(fy0);
  // The 4 x 4 neighbourhood, clamped into the limits, sampled in memory at the same fraction.
  Pixel nb[4][4];
  const Pixel* rows[4];
  for (int r = 0; r < 4; ++r) {
    const int yy = std::min(std::max(j - 1 + r, 0), h - 1);
    for (int c = 0; c < 4; ++c) {
      const int xx = std::min(std::max(i - 1 + c, xmin), xmax);
      nb[r][c] = source.image->PixelRef(source.rect.left() + xx, source.rect.top() + yy);
    }
    rows[r] = nb[r];
  }
  BicubicView<Pixel> view;
  view.rows = rows;
  view.width = 4;
  view.height = 4;
  // Pixel floor(x) sits at index 1 of the copy: x = 10.25 gathers columns 9 to 12 and samples at
  // 1.25. Clamping at the edges has already happened while gathering.
  return SampleBicubic(view, 1.0 + (x - fx0), 1.0 + (y - fy0));
}

template <class Pixel>
void resizeImageSplineInterpolation(const CachedFaceRange<Pixel>& source,
                                    vigra::BasicImage<Pixel>& destination) {
  constexpr const char* kFile = "src/scubicsphere/multires";
  const int ws = source.rect.width(), hs = source.rect.height();
  const int wd = destination.width(), hd = destination.height();
  if (ws < 2 || hs < 2)
    throw vigra::PreconditionViolation(
        "resizeImageSplineInterpolation(): Source image too small.\n", kFile, __LINE__);
  if (wd < 2 || hd < 2)
    throw vigra::PreconditionViolation(
        "resizeImageSplineInterpolation(): Destination image too small.\n", kFile, __LINE__);
  const double sx = double(ws) / wd, sy = double(hs) / hd;
  // One short side is enough to take this route, which needs no window but reads 16 cached pixels
  // for each output pixel.
  if (wd < 512 || hd < 512) {
    for (int y = 0; y < hd; ++y)
      for (int x = 0; x < wd; ++x) destination(x, y) = SampleBicubicCF(source, x * sx, y * sy);
    return;
  }
  vigra::BasicImage<Pixel> buffer;
  for (int by = 0; by < hd; by += 512) {
    for (int bx = 0; bx < wd; bx += 512) {
      const int bw = std::min(512, wd - bx), bh = std::min(512, hd - by);
      // Taps reach from one pixel before the position's floor to two after it, which the margin of
      // 3 covers. When 2000 columns shrink to 1000, block 0 copies columns 0 to 1026; its last
      // position is 1022, whose taps end at 1024.
      const int xs = std::max(0, static_cast<int>(bx * sx - 3));
      const int xe = std::min(ws, static_cast<int>(std::min(wd, bx + 512) * sx + 3));
      const int ys = std::max(0, static_cast<int>(by * sy - 3));
      const int ye = std::min(hs, static_cast<int>(std::min(hd, by + 512) * sy + 3));
      detail::EnsureAtLeast(buffer, xe - xs, ye - ys);
      detail::CopyRectToMemory(*source.image,
                               vigra::Rect2D(source.rect.left() + xs, source.rect.top() + ys,
                                             source.rect.left() + xe, source.rect.top() + ye),
                               buffer);
      // The sampler sees the copied window only, never the rest of a larger buffer, so that
      // it clamps where the source ends as SampleBicubicCF does.
      const BicubicView<Pixel> view = MakeBicubicView(
          buffer.upperLeft(), buffer.upperLeft() + vigra::Diff2D(xe - xs, ye - ys));
      ResampleBicubicGrid(
          view, bw, bh, [&](int x) { return (bx + x) * sx - xs; },
          [&](int y) { return (by + y) * sy - ys; }, [&](int y) { return &destination(bx, by + y); },
          ThreadsHere());
    }
  }
}

}  // namespace VQ::SCubicSphere
