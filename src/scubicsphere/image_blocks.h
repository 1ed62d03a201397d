#pragma once
// Rectangles of pixels between the two image kinds of the transforms (cached and in-memory),
// and the kind-independent size and resize calls. Rectangles are vigra::Rect2D with right and
// bottom exclusive; a rectangle outside a cached image throws the range error of
// srcImageRange / destImageRange before anything is copied.
//
// Threads: the calling thread only (cached images take no locks).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vigra/basicimage.hxx>
#include <vigra/copyimage.hxx>

#include "cached_file_image/cachedfileimage.h"

namespace VQ::SCubicSphere::detail {

constexpr const char* kImageBlocksFile = "src/scubicsphere/image_blocks.h";

inline vigra::Rect2D Intersect(const vigra::Rect2D& a, const vigra::Rect2D& b) {
  return vigra::Rect2D(std::max(a.left(), b.left()), std::max(a.top(), b.top()),
                       std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom()));
}

inline bool Empty(const vigra::Rect2D& r) {
  return !(r.left() < r.right() && r.top() < r.bottom());
}

template <class Pixel>
void ResizeImage(vigra::CachedFileImage<Pixel>& image, int w, int h, const Pixel& fill) {
  image.Resize(w, h, fill);
}

template <class Pixel>
void ResizeImage(vigra::BasicImage<Pixel>& image, int w, int h, const Pixel& fill) {
  image.resize(w, h, fill);
}

// Visits columns [x0, x1) of row y of a cached image in runs that lie in one tile, calling
// f(address of the run's first pixel, offset of the run from x0, run length). A tile's rows are
// contiguous, so one pixel access per run replaces one per pixel; the address is used before
// the next access to any cached image, as PixelRef requires.
template <class Image, class F>
void ForEachTileRun(Image& image, int y, int x0, int x1, F f) {
  const int tileWidth = 1 << image.GetStore()->ShiftX();
  for (int x = x0; x < x1;) {
    const int run = std::min(x1 - x, tileWidth - (x & (tileWidth - 1)));
    f(&image.PixelRef(x, y), x - x0, run);
    x += run;
  }
}

// Pixels of `rect` of the source go to the memory image from (dx, dy) on.
template <class Pixel>
void CopyRectToMemory(const vigra::CachedFileImage<Pixel>& src, const vigra::Rect2D& rect,
                      vigra::BasicImage<Pixel>& dst, int dx = 0, int dy = 0) {
  vigra::srcImageRange(src, rect);  // the range check
  for (int y = rect.top(); y < rect.bottom(); ++y) {
    Pixel* out = &dst(dx, dy + y - rect.top());
    ForEachTileRun(src, y, rect.left(), rect.right(),
                   [&](const Pixel* p, int at, int n) { std::copy(p, p + n, out + at); });
  }
}

template <class Pixel>
void CopyRectToMemory(const vigra::BasicImage<Pixel>& src, const vigra::Rect2D& rect,
                      vigra::BasicImage<Pixel>& dst, int dx = 0, int dy = 0) {
  if (rect.left() < 0 || rect.top() < 0 || rect.right() > src.width() ||
      rect.bottom() > src.height())
    throw vigra::PreconditionViolation("srcImageRange(): ROI rectangle outside image.",
                                       kImageBlocksFile, __LINE__);
  vigra::copyImage(src.upperLeft() + rect.upperLeft(), src.upperLeft() + rect.lowerRight(),
                   src.accessor(), dst.upperLeft() + vigra::Diff2D(dx, dy), dst.accessor());
}

// Rows of a memory image, from `from` on, go to `rect` of a cached image.
template <class Pixel>
void CopyRowsToCached(typename vigra::BasicImage<Pixel>::const_traverser from,
                      vigra::CachedFileImage<Pixel>& dst, const vigra::Rect2D& rect) {
  for (int i = 0; i < rect.height(); ++i) {
    const Pixel* in = &from(0, i);
    ForEachTileRun(dst, rect.top() + i, rect.left(), rect.right(),
                   [&](Pixel* p, int at, int n) { std::copy(in + at, in + at + n, p); });
  }
}

// The memory block's pixels from (bx, by) on go to `rect` of the destination.
template <class Pixel>
void CopyMemoryToRect(const vigra::BasicImage<Pixel>& block, int bx, int by,
                      vigra::CachedFileImage<Pixel>& dst, const vigra::Rect2D& rect) {
  vigra::destImageRange(dst, rect);  // the range check
  CopyRowsToCached<Pixel>(block.upperLeft() + vigra::Diff2D(bx, by), dst, rect);
}

template <class Pixel>
void CopyMemoryToRect(const vigra::BasicImage<Pixel>& block, int bx, int by,
                      vigra::BasicImage<Pixel>& dst, const vigra::Rect2D& rect) {
  if (rect.left() < 0 || rect.top() < 0 || rect.right() > dst.width() ||
      rect.bottom() > dst.height())
    throw vigra::PreconditionViolation("destImageRange(): ROI rectangle outside image.",
                                       kImageBlocksFile, __LINE__);
  vigra::copyImage(block.upperLeft() + vigra::Diff2D(bx, by),
                   block.upperLeft() + vigra::Diff2D(bx + rect.width(), by + rect.height()),
                   block.accessor(), dst.upperLeft() + rect.upperLeft(), dst.accessor());
}

// Source rectangles (right and bottom exclusive, clamped to the source) that the three column
// groups of one band of a 6:1 strip read: side faces (groups[0]), top face, bottom face. Each
// is the box of ten probes, five columns on the band's first and last row, widened by the
// sampler's 3 pixels: the group's ends and the three columns around its wrap (the front face's
// centre for the side faces, the middle for a pole face). A band through the pole faces'
// centre row reads every column, up to the top or the bottom row. `map(x, y, sx, sy)` gives
// the source position of strip pixel (x, y); an infinite position lies beyond that edge.
template <class Map>
void BandSourceBounds(int sourceWidth, int sourceHeight, std::int64_t stripHeight,
                      const vigra::Rect2D groups[3], Map map, vigra::Rect2D sources[3]) {
  const auto whole = [](double v) {
    return static_cast<std::int64_t>(std::max(-1e9, std::min(1e9, v)));
  };
  for (int g = 0; g < 3; ++g) {
    const vigra::Rect2D& r = groups[g];
    const std::int64_t x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    const std::int64_t mid = g == 0 ? x0 + (x1 - x0) / 8 : (x0 + x1) / 2;
    const std::int64_t probes[5] = {x0, mid - 1, mid, mid + 1, x1 - 1};
    std::int64_t left = 1000000000, top = 1000000000, right = -1000000000, bottom = -1000000000;
    for (const std::int64_t row : {y0, y1 - 1}) {
      for (std::int64_t px : probes) {
        px = std::min(std::max(px, x0), x1 - 1);  // narrow groups keep their probes inside
        double X = 0, Y = 0;
        map(px, row, X, Y);
        if (std::isnan(X) || std::isnan(Y)) continue;
        const std::int64_t ix = whole(X), iy = whole(Y);
        left = std::min(left, ix);
        right = std::max(right, ix);
        top = std::min(top, iy);
        bottom = std::max(bottom, iy);
      }
    }
    left -= 3;
    top -= 3;
    right += 3;
    bottom += 3;
    if (g > 0 && y0 <= stripHeight / 2 && stripHeight / 2 < y1) {
      left = 0;
      right = sourceWidth;
      if (g == 1)
        top = 0;
      else
        bottom = sourceHeight;
    }
    left = std::min<std::int64_t>(std::max<std::int64_t>(left, 0), sourceWidth);
    top = std::min<std::int64_t>(std::max<std::int64_t>(top, 0), sourceHeight);
    right = std::min<std::int64_t>(std::max<std::int64_t>(right, 0), sourceWidth);
    bottom = std::min<std::int64_t>(std::max<std::int64_t>(bottom, 0), sourceHeight);
    sources[g] = vigra::Rect2D(static_cast<int>(left), static_cast<int>(top),
                               static_cast<int>(right), static_cast<int>(bottom));
  }
}

// Releases the pixels of `buffer` (assigning an empty image trips vigra when both are empty).
template <class Pixel>
void Free(vigra::BasicImage<Pixel>& buffer) {
  buffer.resize(0, 0);
}

// Makes `buffer` at least w x h (black when it has to grow); the content is the caller's. The
// old buffer goes before the new one comes, so a growing buffer is never held twice.
template <class Pixel>
void EnsureAtLeast(vigra::BasicImage<Pixel>& buffer, int w, int h) {
  if (buffer.width() >= w && buffer.height() >= h) return;
  const int nw = std::max<int>(w, static_cast<int>(buffer.width()));
  const int nh = std::max<int>(h, static_cast<int>(buffer.height()));
  Free(buffer);
  buffer.resize(nw, nh, Pixel(0, 0, 0));
}

// Frees `buffer` when it is larger than w x h (it will be needed at that size only).
template <class Pixel>
void DropIfLarger(vigra::BasicImage<Pixel>& buffer, int w, int h) {
  if (buffer.width() > w || buffer.height() > h) Free(buffer);
}

}  // namespace VQ::SCubicSphere::detail
