#pragma once
// Bodies of region_copy.h; included only by the region_copy_*.cpp instance files.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <vigra/error.hxx>

#include "cached_file_image/pixel_runs.h"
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

// The rectangle [x, x + w) x [y, y + h) of a cached image, a tile at a time (tile rows top to
// bottom, tiles left to right, then the rectangle's rows inside the tile): f(address, column
// offset, row offset, count) for each run of a row that lies in one tile; f must not touch a
// cached image. Each tile is brought in once however small the budget, where row-by-row access
// over several tiles would swap them in and out for every row. An address is good until the
// next access to any cached image. The image's access clock advances by one per pixel, as
// pixel-by-pixel access would advance it.
// With Write false the runs are only read: tiles that were clean stay clean, and a tile never
// written is read as its fill without being brought in (a sparse image takes memory only for
// what was written to it).
template <bool Write = true, class T, class A, class F>
void ForEachTileRun(vigra::CachedFileImage<T, A>& image, int x, int y, int w, int h, F&& f) {
  if (w <= 0 || h <= 0) return;
  auto* store = image.GetStore();
  const int sx = store->ShiftX(), sy = store->ShiftY();
  std::vector<T> fillRun;
  for (int ty = y; ty < y + h;) {
    const int rowEnd = std::min(y + h, ((ty >> sy) + 1) << sy);
    for (int tx = x; tx < x + w;) {
      const int colEnd = std::min(x + w, ((tx >> sx) + 1) << sx);
      const int n = colEnd - tx;
      if constexpr (!Write) {
        const std::int64_t tile =
            std::int64_t(ty >> sy) * store->TilesAcross() + (tx >> sx);
        if (store->TileReadsAsFill(static_cast<std::int32_t>(tile))) {
          if (fillRun.empty()) fillRun.assign(std::size_t(1) << sx, store->Fill());
          for (int r = ty; r < rowEnd; ++r) f(fillRun.data(), tx - x, r - y, n);
          store->SetClock(store->Clock() + static_cast<std::uint64_t>(n) *
                                               static_cast<std::uint64_t>(rowEnd - ty));
          tx = colEnd;
          continue;
        }
      }
      // One access per tile: the tile stays this thread's latest, so its address holds for
      // every row of it while f touches no cached image.
      std::conditional_t<Write, T*, const T*> p;
      if constexpr (Write) p = store->PixelRef(tx, ty);
      else p = store->ReadRef(tx, ty);
      const std::uint64_t pixels =
          static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(rowEnd - ty);
      if (pixels > 1) store->SetClock(store->Clock() + pixels - 1);
      for (int r = ty; r < rowEnd; ++r, p += std::ptrdiff_t(1) << sx) f(p, tx - x, r - y, n);
      tx = colEnd;
    }
    ty = rowEnd;
  }
}

// ForEachTileRun with the rows shared among OpenMP threads: the rectangle's tiles are pinned,
// their addresses taken on this thread, then f runs on the threads in pieces of a few rows.
// False, with nothing done, unless the rectangle holds minBytes or more, every tile of it is in
// memory, the tiles take at most a quarter of the block pool, the image holds no region lock
// and the pin is granted.
template <bool Write, class T, class A, class F>
bool ForEachTileRunShared(vigra::CachedFileImage<T, A>& image, int x, int y, int w, int h,
                          long long minBytes, F&& f) {
  using Ptr = std::conditional_t<Write, T*, const T*>;
  if (w <= 0 || h <= 0) return true;
  if (static_cast<long long>(w) * h * static_cast<long long>(sizeof(T)) < minBytes) return false;
  auto* store = image.GetStore();
  // A region lock the caller holds stays as it is.
  if (!store || !store->HasTiles() || store->LockedTiles() != 0) return false;
  const int sx = store->ShiftX(), sy = store->ShiftY();
  const int tx0 = x >> sx, tx1 = (x + w - 1) >> sx, ty0 = y >> sy, ty1 = (y + h - 1) >> sy;
  const std::uint64_t tiles = std::uint64_t(tx1 - tx0 + 1) * std::uint64_t(ty1 - ty0 + 1);
  if (tiles * 4 > vigra::CFImageManager::Instance().BlockLimit()) return false;
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx)
      if (!store->TileInMemory(
              static_cast<std::int32_t>(std::int64_t(ty) * store->TilesAcross() + tx)))
        return false;
  const auto lock = image.LockScopedAsRecent(vigra::Rect2D(x, y, x + w, y + h));
  if (!lock) return false;
  // A piece is a tile's run over a few rows: enough pieces for every thread, each a good
  // stretch of memory.
  constexpr int kPieceRows = 16;
  struct Piece {
    Ptr p;
    int dx, dy, n, rows;
  };
  std::vector<Piece> pieces;
  for (int ty = ty0; ty <= ty1; ++ty) {
    const int r0 = std::max(y, ty << sy), r1 = std::min(y + h, (ty + 1) << sy);
    for (int tx = tx0; tx <= tx1; ++tx) {
      const int c0 = std::max(x, tx << sx), c1 = std::min(x + w, (tx + 1) << sx);
      Ptr p;
      if constexpr (Write) p = store->PixelRef(c0, r0);
      else p = store->ReadRef(c0, r0);
      // The access clock goes on by one per pixel, as pixel access would move it.
      const std::uint64_t pixels =
          static_cast<std::uint64_t>(c1 - c0) * static_cast<std::uint64_t>(r1 - r0);
      if (pixels > 1) store->SetClock(store->Clock() + pixels - 1);
      for (int r = r0; r < r1; r += kPieceRows)
        pieces.push_back(Piece{p + (std::ptrdiff_t(r - r0) << sx), c0 - x, r - y, c1 - c0,
                               std::min(kPieceRows, r1 - r)});
    }
  }
  const int count = static_cast<int>(pieces.size());
#pragma omp parallel for schedule(static)
  for (int i = 0; i < count; ++i) {
    const Piece& q = pieces[static_cast<std::size_t>(i)];
    Ptr p = q.p;
    for (int r = 0; r < q.rows; ++r, p += std::ptrdiff_t(1) << sx) f(p, q.dx, q.dy + r, q.n);
  }
  return true;
}

// Walks the destination range [dul, dlr) row by row, reading the source at the same offsets.
// A cached side is read or written a tile at a time.
template <class SrcView, class DstView>
void CopyRows(const SrcView& src, const DstView& dul, int w, int h) {
  if (w <= 0) return;
  if constexpr (kAllInMemory<SrcView, DstView>) {
    for (int i = 0; i < h; ++i) vigra::cf_detail::MovePixels(&*src[i], w, &*dul[i]);
  } else if constexpr (kAllInMemory<DstView>) {
    ForEachTileRun<false>(*src.image, src.x, src.y, w, h,
                          [&dul](const auto* p, int dx, int dy, int n) {
                            vigra::cf_detail::MovePixels(p, n, &*(dul[dy] + dx));
                          });
  } else if constexpr (kAllInMemory<SrcView>) {
    ForEachTileRun(*dul.image, dul.x, dul.y, w, h, [&src](auto* p, int dx, int dy, int n) {
      vigra::cf_detail::MovePixels(&*(src[dy] + dx), n, p);
    });
  } else {
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        const auto v = GetAt(src, j, i);
        SetAt(dul, j, i, v);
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
void CopyCachedRectToImageShared(const vigra::CachedFileImage<T>& src, vigra::BasicImage<T>& dst,
                                 const IntRect& srcRect, const IntRect& dstRect,
                                 long long minBytes) {
  using namespace VQ::Render::detail;
  const auto d = vigra::destImageRange(dst, HalfOpen(dstRect));
  const auto s = vigra::srcImageRange(src, HalfOpen(srcRect));
  vigra::srcImageRange(src, ReadRegion(srcRect, dstRect));
  const int w = d.second.x - d.first.x, h = d.second.y - d.first.y;
  if (!ForEachTileRunShared<false>(const_cast<vigra::CachedFileImage<T>&>(src), srcRect.x0,
                                   srcRect.y0, w, h, minBytes,
                                   [to = d.first](const T* p, int dx, int dy, int n) {
                                     vigra::cf_detail::MovePixels(p, n, &*(to[dy] + dx));
                                   }))
    CopyRows(s.first, d.first, w, h);
}

template <class T>
void CopyImageRectToCachedShared(const vigra::BasicImage<T>& src, vigra::CachedFileImage<T>& dst,
                                 const IntRect& srcRect, const IntRect& dstRect,
                                 long long minBytes) {
  using namespace VQ::Render::detail;
  const auto s = vigra::srcImageRange(src, HalfOpen(srcRect));
  vigra::srcImageRange(src, ReadRegion(srcRect, dstRect));
  const auto d = vigra::destImageRange(dst, HalfOpen(dstRect));
  const int w = d.second.x - d.first.x, h = d.second.y - d.first.y;
  if (!ForEachTileRunShared<true>(dst, dstRect.x0, dstRect.y0, w, h, minBytes,
                                  [from = s.first](T* p, int dx, int dy, int n) {
                                    vigra::cf_detail::MovePixels(&*(from[dy] + dx), n, p);
                                  }))
    CopyRows(s.first, d.first, w, h);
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
  VQ::Render::detail::ForEachTileRun(*ul.image, ul.x, ul.y, w, h,
                                     [zero](T* p, int, int, int n) {
                                       vigra::cf_detail::FillPixels(p, n, zero);
                                     });
}

template <class T>
void ClearImage(VQ::Render::MemIter<T> ul, VQ::Render::MemIter<T> lr) {
  const T zero = vigra::NumericTraits<T>::zero();
  const int w = lr.x - ul.x, h = lr.y - ul.y;
  for (int i = 0; i < h; ++i) vigra::cf_detail::FillPixels(&*ul[i], w, zero);
}

template <class T>
void ClearImageParallel(VQ::Render::MemIter<T> ul, VQ::Render::MemIter<T> lr) {
  const T zero = vigra::NumericTraits<T>::zero();
  const int w = lr.x - ul.x, h = lr.y - ul.y;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < h; ++i) vigra::cf_detail::FillPixels(&*ul[i], w, zero);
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
  const int rows = lastDestRow - firstDestRow + 1;
  auto destRow = [&](int i) { return std::min(std::max(firstDestRow + i, 0), rowCount - 1); };
  if constexpr (VQ::Render::kAllInMemory<DstImage, DstMask>) {
    for (int i = 0; i < rows; ++i) {
      const int r = destRow(i);
      vigra::cf_detail::MovePixels(&*src[i], width, &*dst[r]);
      vigra::cf_detail::MovePixels(&*srcMask[i], width, &*dstMask[r]);
    }
  } else if constexpr (!VQ::Render::kAllInMemory<DstImage> &&
                       !VQ::Render::kAllInMemory<DstMask>) {
    // Source rows whose destination rows are consecutive go a tile at a time; a clamped row that
    // lands on the same destination row as an earlier one still wins, in source order.
    for (int i = 0; i < rows;) {
      int j = i + 1;
      while (j < rows && destRow(j) == destRow(j - 1) + 1) ++j;
      const int r0 = destRow(i);
      VQ::Render::detail::ForEachTileRun(*dst.image, dst.x, dst.y + r0, width, j - i,
                                         [&](Pixel* p, int dx, int dy, int n) {
                                           vigra::cf_detail::MovePixels(&*(src[i + dy] + dx), n, p);
                                         });
      VQ::Render::detail::ForEachTileRun(*dstMask.image, dstMask.x, dstMask.y + r0, width, j - i,
                                         [&](Mask* p, int dx, int dy, int n) {
                                           vigra::cf_detail::MovePixels(
                                               &*(srcMask[i + dy] + dx), n, p);
                                         });
      i = j;
    }
  } else {
    for (int i = 0; i < rows; ++i) {
      const int r = destRow(i);
      for (int j = 0; j < width; ++j) {
        SetAt(dst, j, r, src[i][j]);
        SetAt(dstMask, j, r, srcMask[i][j]);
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
