#pragma once
// Bodies of region_copy.h; included only by the region_copy_*.cpp instance files.
#include <algorithm>
#include <cstdint>

#include <vigra/error.hxx>

#include "render/pixels/region_copy.h"

namespace VQ::Render::detail {

// Inclusive rectangle to VIGRA's half-open one.
inline vigra::Rect2D HalfOpen(const IntRect& r) {
  return vigra::Rect2D(r.x0, r.y0, r.x1 + 1, r.y1 + 1);
}

// The source region a copy reads: the source corner with the destination's size.
inline vigra::Rect2D ReadRegion(const IntRect& src, const IntRect& dst) {
  return vigra::Rect2D(src.x0, src.y0, src.x0 + std::max(0, dst.x1 + 1 - dst.x0),
                       src.y0 + std::max(0, dst.y1 + 1 - dst.y0));
}

// Pixels [x, x + w) of row y of a cached image, in runs that each lie in one tile:
// f(address, offset, count). An address is good until the next access to any cached image.
// The image's access clock advances by one per pixel, as pixel-by-pixel access would advance
// it, so the block manager's choice of what to evict does not change.
template <class T, class A, class F>
void ForEachTileRun(vigra::CachedFileImage<T, A>& image, int x, int y, int w, F&& f) {
  auto* store = image.GetStore();
  const int shift = store->ShiftX();
  for (int off = 0; off < w;) {
    const int column = x + off;
    const int end = std::min(w, (((column >> shift) + 1) << shift) - x);
    T* p = store->PixelRef(column, y);
    const int n = end - off;
    if (n > 1) store->SetClock(store->Clock() + static_cast<std::uint64_t>(n - 1));
    f(p, off, n);
    off = end;
  }
}

// Walks the destination range [dul, dlr) row by row, reading the source at the same offsets.
// A cached side is read or written a tile run at a time.
template <class SrcView, class DstView>
void CopyRows(const SrcView& src, const DstView& dul, int w, int h) {
  if (w <= 0) return;
  for (int i = 0; i < h; ++i) {
    if constexpr (kAllInMemory<SrcView, DstView>) {
      std::copy(src[i], src[i] + w, dul[i]);
    } else if constexpr (kAllInMemory<DstView>) {
      auto* out = dul[i];
      ForEachTileRun(*src.image, src.x, src.y + i, w,
                     [out](const auto* p, int off, int n) { std::copy(p, p + n, out + off); });
    } else if constexpr (kAllInMemory<SrcView>) {
      const auto* in = src[i];
      ForEachTileRun(*dul.image, dul.x, dul.y + i, w,
                     [in](auto* p, int off, int n) { std::copy(in + off, in + off + n, p); });
    } else {
      for (int j = 0; j < w; ++j) {
        const auto v = GetAt(src, j, i);
        SetAt(dul, j, i, v);
      }
    }
  }
}

}  // namespace VQ::Render::detail

template <class T>
void CopyCachedRectToImage(const vigra::CachedFileImage<T>& src, vigra::BasicImage<T>& dst,
                           const IntRect& srcRect, const IntRect& dstRect) {
  using namespace VQ::Render::detail;
  const auto d = vigra::destImageRange(dst, HalfOpen(dstRect));
  const auto s = vigra::srcImageRange(src, HalfOpen(srcRect));
  vigra::srcImageRange(src, ReadRegion(srcRect, dstRect));
  CopyRows(s.first, d.first, d.second.x - d.first.x, d.second.y - d.first.y);
}

template <class T>
void CopyImageRectToCached(const vigra::BasicImage<T>& src, vigra::CachedFileImage<T>& dst,
                           const IntRect& srcRect, const IntRect& dstRect) {
  using namespace VQ::Render::detail;
  const auto s = vigra::srcImageRange(src, HalfOpen(srcRect));
  vigra::srcImageRange(src, ReadRegion(srcRect, dstRect));
  const auto d = vigra::destImageRange(dst, HalfOpen(dstRect));
  CopyRows(s.first, d.first, d.second.x - d.first.x, d.second.y - d.first.y);
}

template <class T>
void CopyImageRect(const vigra::BasicImage<T>& src, vigra::BasicImage<T>& dst,
                   const IntRect& srcRect, const IntRect& dstRect) {
  using namespace VQ::Render::detail;
  const auto d = vigra::destImageRange(dst, HalfOpen(dstRect));
  const auto s = vigra::srcImageRange(src, HalfOpen(srcRect));
  vigra::srcImageRange(src, ReadRegion(srcRect, dstRect));
  CopyRows(s.first, d.first, d.second.x - d.first.x, d.second.y - d.first.y);
}

template <class T>
void CopyCachedToImage(VQ::Render::CachedView<T> src, VQ::Render::MemIter<T> dstUL,
                       VQ::Render::MemIter<T> dstLR) {
  VQ::Render::detail::CopyRows(src, dstUL, dstLR.x - dstUL.x, dstLR.y - dstUL.y);
}

template <class T>
void CopyImageToCached(VQ::Render::ConstMemIter<T> src, VQ::Render::CachedView<T> dstUL,
                       VQ::Render::CachedView<T> dstLR) {
  VQ::Render::detail::CopyRows(src, dstUL, dstLR.x - dstUL.x, dstLR.y - dstUL.y);
}

template <class T>
void CopyImageToImage(VQ::Render::ConstMemIter<T> src, VQ::Render::MemIter<T> dstUL,
                      VQ::Render::MemIter<T> dstLR) {
  VQ::Render::detail::CopyRows(src, dstUL, dstLR.x - dstUL.x, dstLR.y - dstUL.y);
}

template <class T>
void ClearCachedRect(VQ::Render::CachedView<T> ul, VQ::Render::CachedView<T> end) {
  const T zero = vigra::NumericTraits<T>::zero();
  const int w = end.x - ul.x, h = end.y - ul.y;
  for (int i = 0; i < h; ++i)
    VQ::Render::detail::ForEachTileRun(*ul.image, ul.x, ul.y + i, w,
                                       [zero](T* p, int, int n) { std::fill(p, p + n, zero); });
}

template <class T>
void ClearImage(VQ::Render::MemIter<T> ul, VQ::Render::MemIter<T> lr) {
  const T zero = vigra::NumericTraits<T>::zero();
  const int w = lr.x - ul.x, h = lr.y - ul.y;
  for (int i = 0; i < h; ++i) std::fill(ul[i], ul[i] + std::max(w, 0), zero);
}

template <class T>
void ClearImageParallel(VQ::Render::MemIter<T> ul, VQ::Render::MemIter<T> lr) {
  const T zero = vigra::NumericTraits<T>::zero();
  const int w = lr.x - ul.x, h = lr.y - ul.y;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < h; ++i) std::fill(ul[i], ul[i] + std::max(w, 0), zero);
}

template <class Pixel, class Mask, class DstImage, class DstMask>
void PasteBlockRowsClamped(VQ::Render::ConstMemIter<Pixel> src,
                           VQ::Render::ConstMemIter<Mask> srcMask, DstImage dst, DstMask dstMask,
                           const IntRect& rect, int rowCount, int firstRow) {
  PasteBlockRowsClamped<Pixel, Mask, DstImage, DstMask>(
      src, srcMask, dst, dstMask, rect.y0 - firstRow, rect.y1 - firstRow, rect.x1 - rect.x0 + 1,
      rowCount);
}

template <class Pixel, class Mask, class DstImage, class DstMask>
void PasteBlockRowsClamped(VQ::Render::ConstMemIter<Pixel> src,
                           VQ::Render::ConstMemIter<Mask> srcMask, DstImage dst, DstMask dstMask,
                           int firstDestRow, int lastDestRow, int width, int rowCount) {
  using VQ::Render::SetAt;
  for (int i = 0; i <= lastDestRow - firstDestRow; ++i) {
    const int r = std::min(std::max(firstDestRow + i, 0), rowCount - 1);
    const Pixel* s = src[i];
    const Mask* m = srcMask[i];
    if constexpr (VQ::Render::kAllInMemory<DstImage, DstMask>) {
      std::copy(s, s + std::max(width, 0), dst[r]);
      std::copy(m, m + std::max(width, 0), dstMask[r]);
    } else if constexpr (!VQ::Render::kAllInMemory<DstImage> &&
                         !VQ::Render::kAllInMemory<DstMask>) {
      using VQ::Render::detail::ForEachTileRun;
      ForEachTileRun(*dst.image, dst.x, dst.y + r, width,
                     [s](Pixel* p, int off, int n) { std::copy(s + off, s + off + n, p); });
      ForEachTileRun(*dstMask.image, dstMask.x, dstMask.y + r, width,
                     [m](Mask* p, int off, int n) { std::copy(m + off, m + off + n, p); });
    } else {
      for (int j = 0; j < width; ++j) {
        SetAt(dst, j, r, s[j]);
        SetAt(dstMask, j, r, m[j]);
      }
    }
  }
}

template <class T>
void PasteMaskWithShift(VQ::Render::ConstMemIter<T> small, VQ::Render::MemIter<T> dst,
                        int xOffset, int yOffset, int smallWidth, int smallHeight, int shift,
                        int width, int height, bool wrap) {
  const T outside = static_cast<T>(VQ::Render::FullValue<T>() / 2);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    T* out = dst[y];
    const bool rowInside = y >= yOffset && y < yOffset + smallHeight;
    const T* in = rowInside ? small[y - yOffset] : nullptr;
    for (int x = 0; x < width; ++x) {
      int sx = x - shift;
      if (wrap) {
        sx %= width;  // a true modulo: any shift lands inside the row
        if (sx < 0) sx += width;
      } else {
        sx = std::min(std::max(sx, 0), width - 1);
      }
      out[x] = (rowInside && sx >= xOffset && sx < xOffset + smallWidth) ? in[sx - xOffset]
                                                                          : outside;
    }
  }
}

template <class T>
void CountMaskExtremes(VQ::Render::ConstMemIter<T> mask, int width, int height,
                       int32_t& zeroCount, int32_t& fullCount) {
  zeroCount = 0;
  fullCount = 0;
  const T full = VQ::Render::FullValue<T>();
  for (int y = 0; y < height; ++y) {
    const T* row = mask[y];
    for (int x = 0; x < width; ++x) {
      if (row[x] == 0) ++zeroCount;
      else if (row[x] == full) ++fullCount;
    }
  }
}
