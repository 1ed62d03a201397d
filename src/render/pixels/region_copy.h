#pragma once
// Moving rectangles of pixels between cached and in-memory images, clearing them, pasting a
// projected block into the rows of a destination and pasting a small mask with a horizontal
// shift. Pixels are copied as they are: no conversion, rounding or clamping.
//
// Rectangles (IntRect) are inclusive; the rectangle copies test both sides and throw
// vigra::PreconditionViolation ("srcImageRange(): ROI rectangle outside image." for the
// source side, "destImageRange(): ..." for the destination side) before writing anything.
// The range copies, clears and pastes test nothing: callers pass ranges inside the images.
//
// Threads: everything touching a cached image runs on the calling thread only (cached images
// take no locks); the shared copies pin their tiles first. ClearImageParallel and
// PasteMaskWithShift share rows among OpenMP threads.
#include <cstdint>

#include "cached_file_image/cachedfileimage.h"
#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"

// Rectangle copies; the destination rectangle sets the size of the copy and the source
// supplies its upper-left corner (callers pass rectangles of equal size). The region actually
// read must lie inside the source as well.
template <class T>
void CopyCachedRectToImage(const vigra::CachedFileImage<T>& src, vigra::BasicImage<T>& dst,
                           const IntRect& srcRect, const IntRect& dstRect);
template <class T>
void CopyImageRectToCached(const vigra::BasicImage<T>& src, vigra::CachedFileImage<T>& dst,
                           const IntRect& srcRect, const IntRect& dstRect);
template <class T>
void CopyImageRect(const vigra::BasicImage<T>& src, vigra::BasicImage<T>& dst,
                   const IntRect& srcRect, const IntRect& dstRect);

// The same two copies between a cached image and an in-memory one, with the rows shared among
// OpenMP threads once the copy moves `minBytes` or more and every tile of the cached rectangle
// is in memory: the tiles are pinned for the copy (and are then the image's latest used), so
// the threads copy at their addresses. Otherwise, when the tiles would hold more than a quarter
// of the block pool, and when the image holds a region lock of its own, the copy runs on the
// calling thread as above, which brings tiles in without holding up other threads. The call
// itself comes from one thread, as every cached-image access does.
template <class T>
void CopyCachedRectToImageShared(const vigra::CachedFileImage<T>& src, vigra::BasicImage<T>& dst,
                                 const IntRect& srcRect, const IntRect& dstRect,
                                 long long minBytes);
template <class T>
void CopyImageRectToCachedShared(const vigra::BasicImage<T>& src, vigra::CachedFileImage<T>& dst,
                                 const IntRect& srcRect, const IntRect& dstRect,
                                 long long minBytes);

// Range copies: the destination range [ul, lr) is filled from the source view at the same
// offsets, rows top to bottom.
template <class T>
void CopyCachedToImage(VQ::Render::CachedView<T> src, VQ::Render::MemIter<T> dstUL,
                       VQ::Render::MemIter<T> dstLR);
template <class T>
void CopyImageToCached(VQ::Render::ConstMemIter<T> src, VQ::Render::CachedView<T> dstUL,
                       VQ::Render::CachedView<T> dstLR);
template <class T>
void CopyImageToImage(VQ::Render::ConstMemIter<T> src, VQ::Render::MemIter<T> dstUL,
                      VQ::Render::MemIter<T> dstLR);

// Clears (every channel 0): [ul, end) of a cached image; an in-memory range serially or with
// rows shared among threads.
template <class T>
void ClearCachedRect(VQ::Render::CachedView<T> ul, VQ::Render::CachedView<T> end);
template <class T>
void ClearImage(VQ::Render::MemIter<T> ul, VQ::Render::MemIter<T> lr);
template <class T>
void ClearImageParallel(VQ::Render::MemIter<T> ul, VQ::Render::MemIter<T> lr);

// Copies an in-memory block (image and mask, or accumulator and weight sum) into a destination
// pair, cached or in memory. `rect` is in panorama rows: source row i lands on destination row
// rect.y0 + i - firstRow, clamped into [0, rowCount). Columns 0 .. x1 - x0 relative to the
// views, which carry the block's column offset.
template <class Pixel, class Mask, class DstImage, class DstMask>
void PasteBlockRowsClamped(VQ::Render::ConstMemIter<Pixel> src,
                           VQ::Render::ConstMemIter<Mask> srcMask, DstImage dst, DstMask dstMask,
                           const IntRect& rect, int rowCount, int firstRow);
// Second form: source rows 0 .. lastDestRow - firstDestRow land on firstDestRow + i (clamped),
// `width` columns each.
template <class Pixel, class Mask, class DstImage, class DstMask>
void PasteBlockRowsClamped(VQ::Render::ConstMemIter<Pixel> src,
                           VQ::Render::ConstMemIter<Mask> srcMask, DstImage dst, DstMask dstMask,
                           int firstDestRow, int lastDestRow, int width, int rowCount);

// Writes a width x height mask from a small mask placed at (xOffset, yOffset) and moved right
// by `shift` columns. Without wrap source columns clamp to the destination; with wrap they
// are taken modulo the width. Pixels the small mask does not reach get the middle value 127
// (8-bit) or 32767 (16-bit).
template <class T>
void PasteMaskWithShift(VQ::Render::ConstMemIter<T> small, VQ::Render::MemIter<T> dst,
                        int xOffset, int yOffset, int smallWidth, int smallHeight, int shift,
                        int width, int height, bool wrap);

// Counts the 0 and the full pixels of a width x height mask.
template <class T>
void CountMaskExtremes(VQ::Render::ConstMemIter<T> mask, int width, int height,
                       int32_t& zeroCount, int32_t& fullCount);

// ---- Instances: one pixel kind each, compiled in region_copy_*.cpp. ----
#define VQ_REGION_COPY_INSTANCES(EXT, T)                                                       \
  EXT template void CopyCachedRectToImage<T>(const vigra::CachedFileImage<T>&,                \
                                             vigra::BasicImage<T>&, const IntRect&,            \
                                             const IntRect&);                                  \
  EXT template void CopyImageRectToCached<T>(const vigra::BasicImage<T>&,                     \
                                             vigra::CachedFileImage<T>&, const IntRect&,       \
                                             const IntRect&);                                  \
  EXT template void CopyImageRect<T>(const vigra::BasicImage<T>&, vigra::BasicImage<T>&,      \
                                     const IntRect&, const IntRect&);                          \
  EXT template void CopyCachedRectToImageShared<T>(const vigra::CachedFileImage<T>&,          \
                                                   vigra::BasicImage<T>&, const IntRect&,      \
                                                   const IntRect&, long long);                 \
  EXT template void CopyImageRectToCachedShared<T>(const vigra::BasicImage<T>&,               \
                                                   vigra::CachedFileImage<T>&, const IntRect&, \
                                                   const IntRect&, long long);                 \
  EXT template void CopyCachedToImage<T>(VQ::Render::CachedView<T>, VQ::Render::MemIter<T>,   \
                                         VQ::Render::MemIter<T>);                              \
  EXT template void CopyImageToCached<T>(VQ::Render::ConstMemIter<T>,                         \
                                         VQ::Render::CachedView<T>, VQ::Render::CachedView<T>); \
  EXT template void CopyImageToImage<T>(VQ::Render::ConstMemIter<T>, VQ::Render::MemIter<T>,  \
                                        VQ::Render::MemIter<T>);                               \
  EXT template void ClearCachedRect<T>(VQ::Render::CachedView<T>, VQ::Render::CachedView<T>); \
  EXT template void ClearImage<T>(VQ::Render::MemIter<T>, VQ::Render::MemIter<T>);            \
  EXT template void ClearImageParallel<T>(VQ::Render::MemIter<T>, VQ::Render::MemIter<T>);

// Block pastes of an image kind P with its mask or weight kind M, into cached or in-memory
// destinations.
#define VQ_PASTE_BLOCK_INSTANCES_TO(EXT, P, M, DI, DM)                                         \
  EXT template void PasteBlockRowsClamped<P, M, DI, DM>(                                       \
      VQ::Render::ConstMemIter<P>, VQ::Render::ConstMemIter<M>, DI, DM, const IntRect&, int,   \
      int);                                                                                    \
  EXT template void PasteBlockRowsClamped<P, M, DI, DM>(                                       \
      VQ::Render::ConstMemIter<P>, VQ::Render::ConstMemIter<M>, DI, DM, int, int, int, int);
#define VQ_PASTE_BLOCK_INSTANCES(EXT, P, M)                                                    \
  VQ_PASTE_BLOCK_INSTANCES_TO(EXT, P, M, VQ::Render::CachedView<P>, VQ::Render::CachedView<M>) \
  VQ_PASTE_BLOCK_INSTANCES_TO(EXT, P, M, VQ::Render::MemIter<P>, VQ::Render::MemIter<M>)

#define VQ_MASK_PASTE_INSTANCES(EXT, T)                                                        \
  EXT template void PasteMaskWithShift<T>(VQ::Render::ConstMemIter<T>, VQ::Render::MemIter<T>, \
                                          int, int, int, int, int, int, int, bool);            \
  EXT template void CountMaskExtremes<T>(VQ::Render::ConstMemIter<T>, int, int, int32_t&,      \
                                         int32_t&);

// 8-bit renders
VQ_REGION_COPY_INSTANCES(extern, vigra::UInt8)
VQ_REGION_COPY_INSTANCES(extern, vigra::RGBValue<vigra::UInt8>)
VQ_PASTE_BLOCK_INSTANCES(extern, vigra::RGBValue<vigra::UInt8>, vigra::UInt8)
VQ_MASK_PASTE_INSTANCES(extern, vigra::UInt8)
// 16-bit renders
VQ_REGION_COPY_INSTANCES(extern, vigra::UInt16)
VQ_REGION_COPY_INSTANCES(extern, vigra::RGBValue<vigra::UInt16>)
VQ_PASTE_BLOCK_INSTANCES(extern, vigra::RGBValue<vigra::UInt16>, vigra::UInt16)
VQ_MASK_PASTE_INSTANCES(extern, vigra::UInt16)
// Accumulators and weight sums of pyramids and feather blending
VQ_REGION_COPY_INSTANCES(extern, vigra::Int16)
VQ_REGION_COPY_INSTANCES(extern, vigra::Int32)
VQ_REGION_COPY_INSTANCES(extern, vigra::UInt32)
VQ_REGION_COPY_INSTANCES(extern, vigra::RGBValue<vigra::Int16>)
VQ_REGION_COPY_INSTANCES(extern, vigra::RGBValue<vigra::Int32>)
VQ_REGION_COPY_INSTANCES(extern, vigra::RGBValue<vigra::UInt32>)
VQ_PASTE_BLOCK_INSTANCES(extern, vigra::RGBValue<vigra::Int16>, vigra::Int16)
VQ_PASTE_BLOCK_INSTANCES(extern, vigra::RGBValue<vigra::Int32>, vigra::Int32)
VQ_PASTE_BLOCK_INSTANCES(extern, vigra::RGBValue<vigra::UInt32>, vigra::UInt32)
