#pragma once
// Rectangles of pixels between the two image kinds of the transforms (cached and in-memory),
// and the kind-independent size and resize calls. Rectangles are vigra::Rect2D with right and
// bottom exclusive; a rectangle outside a cached image throws the range error of
// srcImageRange / destImageRange before anything is copied.
//
// Threads: the calling thread only (cached images take no locks).
#include <algorithm>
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
