#pragma once
// Bands of rows between a level-sized image (cached or in memory) and an in-memory band buffer,
// as the strip-wise pyramid steps move them: band row 0 holds image row `top`, band column x
// image column x. A region (inclusive rectangle) names the part of the image whose content
// counts; the loads can take everything outside it as 0 without reading it, so whatever an
// earlier photo left there is never seen.
//
// Rectangles are inclusive; an empty one (x1 < x0 or y1 < y0) copies nothing. Copies go through
// the rectangle copies of region_copy.h and throw their precondition errors.
//
// Threads: the calling thread only (cached images are touched); zeroing a wide band shares its
// rows among OpenMP threads.
#include <algorithm>

#include "cached_file_image/pixel_runs.h"
#include "render/pixels/region_copy.h"

namespace VQ::Render {

inline bool EmptyRect(const IntRect& r) { return r.x1 < r.x0 || r.y1 < r.y0; }

// The rectangle copies by image kind: image rectangle s to band rectangle d, and back.
template <class T>
void CopyRectToBand(const vigra::CachedFileImage<T>& src, vigra::BasicImage<T>& band,
                    const IntRect& s, const IntRect& d) {
  CopyCachedRectToImage(src, band, s, d);
}
template <class T>
void CopyRectToBand(const vigra::BasicImage<T>& src, vigra::BasicImage<T>& band, const IntRect& s,
                    const IntRect& d) {
  CopyImageRect(src, band, s, d);
}
template <class T>
void CopyBandToRect(const vigra::BasicImage<T>& band, vigra::CachedFileImage<T>& dst,
                    const IntRect& s, const IntRect& d) {
  CopyImageRectToCached(band, dst, s, d);
}
template <class T>
void CopyBandToRect(const vigra::BasicImage<T>& band, vigra::BasicImage<T>& dst, const IntRect& s,
                    const IntRect& d) {
  CopyImageRect(band, dst, s, d);
}

// The part of image rows top..bottom that lies inside `region`.
inline IntRect BandPart(const IntRect& region, int top, int bottom) {
  return IntRect{region.x0, std::max(top, region.y0), region.x1, std::min(bottom, region.y1)};
}

// Image rows top..bottom into band rows 0..bottom - top over columns 0..width - 1: the pixels
// inside `region` are copied, every other one becomes 0.
template <class Image, class P>
void LoadBandZeroOutside(const Image& image, vigra::BasicImage<P>& band, const IntRect& region,
                         int top, int bottom, int width) {
  const P zero = vigra::NumericTraits<P>::zero();
  const IntRect part = BandPart(region, top, bottom);
  const bool copy = !EmptyRect(part);
  // A panorama-wide band is megabytes of zeros: memory-bound work worth sharing.
  const long long bytes = static_cast<long long>(bottom - top + 1) * width *
                          static_cast<long long>(sizeof(P));
#pragma omp parallel for schedule(static) if (bytes >= (1LL << 21))
  for (int y = top; y <= bottom; ++y) {
    P* row = band[y - top];
    if (!copy || y < part.y0 || y > part.y1) {
      vigra::cf_detail::FillPixels(row, width, zero);
    } else {
      vigra::cf_detail::FillPixels(row, std::min(part.x0, width), zero);
      if (part.x1 + 1 < width)
        vigra::cf_detail::FillPixels(row + part.x1 + 1, width - part.x1 - 1, zero);
    }
  }
  if (copy)
    CopyRectToBand(image, band, part, IntRect{part.x0, part.y0 - top, part.x1, part.y1 - top});
}

// Only the pixels of rows top..bottom inside `region` are copied; the band's other pixels keep
// their values.
template <class Image, class P>
void LoadBandInside(const Image& image, vigra::BasicImage<P>& band, const IntRect& region, int top,
                    int bottom) {
  const IntRect part = BandPart(region, top, bottom);
  if (EmptyRect(part)) return;
  CopyRectToBand(image, band, part, IntRect{part.x0, part.y0 - top, part.x1, part.y1 - top});
}

// Band rows 0..bottom - top back into image rows top..bottom, inside `region` only.
template <class Image, class P>
void StoreBandInside(const vigra::BasicImage<P>& band, Image& image, const IntRect& region,
                     int top, int bottom) {
  const IntRect part = BandPart(region, top, bottom);
  if (EmptyRect(part)) return;
  CopyBandToRect(band, image, IntRect{part.x0, part.y0 - top, part.x1, part.y1 - top}, part);
}

}  // namespace VQ::Render
