#pragma once
// Bodies of cached_region.h, compiled once per pixel type by inpaint_rgb*.cpp.
#include <algorithm>
#include <vigra/error.hxx>

#include "velquin/inpaint/cached_region.h"

namespace VQ::Inpaint::detail {

// trunc(v + 0.5) limited to 0 ... n - 1.
inline int NearestIndex(double v, int n) {
  return std::max(0, std::min(static_cast<int>(v + 0.5), n - 1));
}

template <class Pixel>
void CheckRegion(const CachedRegion<Pixel>& source) {
  vigra_precondition(source.first.image && source.second.x > source.first.x &&
                         source.second.y > source.first.y,
                     "nearest pixel of a cached region: empty region.");
}

}  // namespace VQ::Inpaint::detail

template <class Pixel>
void ResampleCachedRegionNearest(double a, double b, vigra::CachedFileImage<Pixel>& destination,
                                 const CachedRegion<Pixel>& source) {
  using VQ::Inpaint::detail::NearestIndex;
  VQ::Inpaint::detail::CheckRegion(source);
  const int x0 = source.first.x, y0 = source.first.y;
  const int rw = source.second.x - x0, rh = source.second.y - y0;
  const int wd = destination.width(), hd = destination.height();
  for (int i = 0; i < hd; ++i) {
    const int y = y0 + NearestIndex(i * b / hd, rh);
    for (int j = 0; j < wd; ++j) {
      // The value is read before the write, which may bring in another tile.
      const Pixel v = source.first.image->PixelRef(x0 + NearestIndex(j * a / wd, rw), y);
      destination.PixelRef(j, i) = v;
    }
  }
}

template <class Pixel>
Pixel NearestPixelInRegion(const CachedRegion<Pixel>& source, double x, double y) {
  using VQ::Inpaint::detail::NearestIndex;
  VQ::Inpaint::detail::CheckRegion(source);
  const int x0 = source.first.x, y0 = source.first.y;
  return source.first.image->PixelRef(x0 + NearestIndex(x, source.second.x - x0),
                                      y0 + NearestIndex(y, source.second.y - y0));
}
