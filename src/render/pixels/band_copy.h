#pragma once
// Bands of rows between a level-sized image (cached or in memory) and an in-memory band buffer,
// as the strip-wise pyramid steps move them: band row 0 holds level row `top`, band column x
// level column x, and the image keeps the level where its Shift says. A region (inclusive
// rectangle, level coordinates) names the part whose content counts; the loads can take
// everything outside it as 0 without reading it, so whatever an earlier photo left there is
// never seen.
//
// Rectangles are inclusive; an empty one (x1 < x0 or y1 < y0) copies nothing. Copies go through
// the rectangle copies of region_copy.h and throw their precondition errors.
//
// Threads: cached images are touched from the calling thread only; a copy of a megabyte or
// more between resident tiles and a band, zeroing a wide band and the scan of a large band for
// its covered columns share the work among OpenMP threads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "cached_file_image/pixel_runs.h"
#include "render/pixels/region_copy.h"

namespace VQ::Render {

inline bool EmptyRect(const IntRect& r) { return r.x1 < r.x0 || r.y1 < r.y0; }

// A band copy of a cached image that moves this much or more shares its rows among threads.
constexpr long long kSharedBandCopyBytes = 1LL << 20;

// The rectangle copies by image kind: image rectangle s to band rectangle d, and back.
template <class T>
void CopyRectToBand(const vigra::CachedFileImage<T>& src, vigra::BasicImage<T>& band,
                    const IntRect& s, const IntRect& d) {
  CopyCachedRectToImageShared(src, band, s, d, kSharedBandCopyBytes);
}
template <class T>
void CopyRectToBand(const vigra::BasicImage<T>& src, vigra::BasicImage<T>& band, const IntRect& s,
                    const IntRect& d) {
  CopyImageRect(src, band, s, d);
}
template <class T>
void CopyBandToRect(const vigra::BasicImage<T>& band, vigra::CachedFileImage<T>& dst,
                    const IntRect& s, const IntRect& d) {
  CopyImageRectToCachedShared(band, dst, s, d, kSharedBandCopyBytes);
}
template <class T>
void CopyBandToRect(const vigra::BasicImage<T>& band, vigra::BasicImage<T>& dst, const IntRect& s,
                    const IntRect& d) {
  CopyImageRect(band, dst, s, d);
}

// Where an image keeps a level's pixels: level pixel (x, y) at image pixel (x + dx, y + dy).
// The pyramid's working sets keep each level's region near a fixed place, so that one photo's
// levels land in the tiles the one before used.
struct Shift {
  int dx = 0, dy = 0;
};

inline IntRect Shifted(const IntRect& r, const Shift& at) {
  return IntRect{r.x0 + at.dx, r.y0 + at.dy, r.x1 + at.dx, r.y1 + at.dy};
}

// The part of image rows top..bottom that lies inside `region`.
inline IntRect BandPart(const IntRect& region, int top, int bottom) {
  return IntRect{region.x0, std::max(top, region.y0), region.x1, std::min(bottom, region.y1)};
}

// Image rows top..bottom into band rows 0..bottom - top over columns x0..x1: the pixels
// inside `region` are copied, every other one becomes 0. The band's other columns are left.
template <class Image, class P>
void LoadBandZeroOutside(const Image& image, vigra::BasicImage<P>& band, const IntRect& region,
                         int top, int bottom, int x0, int x1, const Shift& at = Shift()) {
  const P zero = vigra::NumericTraits<P>::zero();
  const IntRect rows = BandPart(region, top, bottom);
  const IntRect part{std::max(rows.x0, x0), rows.y0, std::min(rows.x1, x1), rows.y1};
  const bool copy = !EmptyRect(part);
  const int width = x1 - x0 + 1;
  // A panorama-wide band is megabytes of zeros: memory-bound work worth sharing.
  const long long bytes = static_cast<long long>(bottom - top + 1) * std::max(width, 0) *
                          static_cast<long long>(sizeof(P));
#pragma omp parallel for schedule(static) if (bytes >= (1LL << 21))
  for (int y = top; y <= bottom; ++y) {
    P* row = band[y - top];
    if (!copy || y < part.y0 || y > part.y1) {
      vigra::cf_detail::FillPixels(row + x0, width, zero);
    } else {
      if (part.x0 > x0) vigra::cf_detail::FillPixels(row + x0, part.x0 - x0, zero);
      if (part.x1 < x1) vigra::cf_detail::FillPixels(row + part.x1 + 1, x1 - part.x1, zero);
    }
  }
  if (copy)
    CopyRectToBand(image, band, Shifted(part, at),
                   IntRect{part.x0, part.y0 - top, part.x1, part.y1 - top});
}

// The same over columns 0..width - 1.
template <class Image, class P>
void LoadBandZeroOutside(const Image& image, vigra::BasicImage<P>& band, const IntRect& region,
                         int top, int bottom, int width) {
  LoadBandZeroOutside(image, band, region, top, bottom, 0, width - 1);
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
                     int top, int bottom, const Shift& at = Shift()) {
  const IntRect part = BandPart(region, top, bottom);
  if (EmptyRect(part)) return;
  CopyBandToRect(band, image, IntRect{part.x0, part.y0 - top, part.x1, part.y1 - top},
                 Shifted(part, at));
}

namespace detail {

// acc[i] |= src[i] for len bytes, eight at a time.
inline void OrBytes(unsigned char* acc, const unsigned char* src, std::size_t len) {
  std::size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, acc + i, 8);
    std::memcpy(&b, src + i, 8);
    a |= b;
    std::memcpy(acc + i, &a, 8);
  }
  for (; i < len; ++i) acc[i] |= src[i];
}

}  // namespace detail

// Runs a..b of columns c0..c1 in which some of the first `rows` rows of a mask band are not 0,
// runs at most `gap` columns apart merged: f(a, b). The columns are scanned in blocks side by
// side, each over every row, once the band holds a megasample or more; a block ORs the rows'
// bytes together, so a column is covered when any byte of it is not 0.
template <class M, class F>
void ForEachCoveredRun(const vigra::BasicImage<M>& mask, int c0, int c1, int rows, int gap,
                       F&& f) {
  static_assert(std::is_integral<M>::value, "covered runs of integer mask samples");
  if (c1 < c0 || rows <= 0) return;
  std::vector<unsigned char> used(static_cast<std::size_t>(c1 - c0 + 1), 0);
  constexpr int kBlock = 512;
  const int blocks = (c1 - c0 + kBlock) / kBlock;
  const long long samples = static_cast<long long>(rows) * (c1 - c0 + 1);
#pragma omp parallel for schedule(static) if (samples >= (1LL << 20))
  for (int k = 0; k < blocks; ++k) {
    const int a = c0 + k * kBlock, b = std::min(c1, a + kBlock - 1);
    const std::size_t n = static_cast<std::size_t>(b - a + 1), bytes = n * sizeof(M);
    unsigned char acc[kBlock * sizeof(M)] = {};
    for (int r = 0; r < rows; ++r)
      detail::OrBytes(acc, reinterpret_cast<const unsigned char*>(mask[r] + a), bytes);
    unsigned char* u = used.data() + (a - c0);
    for (std::size_t x = 0; x < n; ++x) {
      unsigned char any = 0;
      for (std::size_t j = 0; j < sizeof(M); ++j) any |= acc[x * sizeof(M) + j];
      u[x] = any != 0;
    }
  }
  int a = -1, b = -1;
  for (int x = c0; x <= c1; ++x) {
    if (!used[static_cast<std::size_t>(x - c0)]) continue;
    if (a >= 0 && x - b > gap) {
      f(a, b);
      a = -1;
    }
    if (a < 0) a = x;
    b = x;
  }
  if (a >= 0) f(a, b);
}

}  // namespace VQ::Render
