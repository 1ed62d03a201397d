#pragma once
// Cached images as arguments of VIGRA-style algorithms: source and destination ranges over a
// rectangle of a cached image, and the mirror and turn copies between regions.
//
//   vigra::copyImage(vigra::srcImageRange(cached, vigra::Rect2D(x0, y0, x1, y1)),
//                    vigra::destImage(memory));
//
// Threads: as cached images (cf_opaque.h): one thread per image at a time.
#include <vigra/error.hxx>
#include <vigra/utilities.hxx>

#include "cached_file_image/cf_opaque.h"

namespace vigra {

template <class T, class Alloc>
using CachedRange = triple<CachedImageView<T, Alloc>, CachedImageView<T, Alloc>,
                           CachedImageAccessor<T>>;

namespace cf_detail {
// Callers and logs see these exact positions with the messages; keep them stable.
constexpr const char* kRangeSource = "vigra_ext/cachedfileimage";
constexpr int kSrcRangeLine = 672;
constexpr int kDestRangeLine = 730;

template <class T, class Alloc>
bool RectInside(const CachedFileImage<T, Alloc>& image, const Rect2D& r) {
  return r.left() >= 0 && r.top() >= 0 && image.width() >= r.right() &&
         image.height() >= r.bottom();
}
}  // namespace cf_detail

// The whole image.
template <class T, class Alloc>
inline CachedRange<T, Alloc> srcImageRange(const CachedFileImage<T, Alloc>& image) {
  return CachedRange<T, Alloc>(image.upperLeft(), image.lowerRight(), image.accessor());
}

// The rectangle [left, right) x [top, bottom); x0 > x1 or y0 > y1 address an empty region.
template <class T, class Alloc>
inline CachedRange<T, Alloc> srcImageRange(const CachedFileImage<T, Alloc>& image,
                                           const Rect2D& roi) {
  if (!cf_detail::RectInside(image, roi))
    throw PreconditionViolation("srcImageRange(): ROI rectangle outside image.",
                                cf_detail::kRangeSource, cf_detail::kSrcRangeLine);
  return CachedRange<T, Alloc>(CachedImageView<T, Alloc>(image, roi.left(), roi.top()),
                               CachedImageView<T, Alloc>(image, roi.right(), roi.bottom()),
                               image.accessor());
}

template <class T, class Alloc>
inline pair<CachedImageView<T, Alloc>, CachedImageAccessor<T>> srcImage(
    const CachedFileImage<T, Alloc>& image) {
  return pair<CachedImageView<T, Alloc>, CachedImageAccessor<T>>(image.upperLeft(),
                                                                  image.accessor());
}

template <class T, class Alloc>
inline CachedRange<T, Alloc> destImageRange(CachedFileImage<T, Alloc>& image) {
  return CachedRange<T, Alloc>(image.upperLeft(), image.lowerRight(), image.accessor());
}

template <class T, class Alloc>
inline CachedRange<T, Alloc> destImageRange(CachedFileImage<T, Alloc>& image, const Rect2D& roi) {
  if (!cf_detail::RectInside(image, roi))
    throw PreconditionViolation("destImageRange(): ROI rectangle outside image.",
                                cf_detail::kRangeSource, cf_detail::kDestRangeLine);
  return CachedRange<T, Alloc>(CachedImageView<T, Alloc>(&image, roi.left(), roi.top()),
                               CachedImageView<T, Alloc>(&image, roi.right(), roi.bottom()),
                               image.accessor());
}

template <class T, class Alloc>
inline pair<CachedImageView<T, Alloc>, CachedImageAccessor<T>> destImage(
    CachedFileImage<T, Alloc>& image) {
  return pair<CachedImageView<T, Alloc>, CachedImageAccessor<T>>(image.upperLeft(),
                                                                  image.accessor());
}

}  // namespace vigra

// ---------------------------------------------------------------------------------------------
// Region copies. Sources are visited row by row, top to bottom, left to right; positions are
// relative to each region's upper-left corner; W and H are the source region's size. Each
// returns false and writes nothing when the destination has the wrong size. They work on any
// VIGRA-style iterators; the source and destination must not overlap.

// leftRight: destination column W-1-i of row j receives source (i, j); otherwise destination
// row H-1-j receives source row j.
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool MirrorCopyRegion(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul, DestIter dlr, DestAcc da,
                      bool leftRight) {
  const int w = slr.x - sul.x, h = slr.y - sul.y;
  if (dlr.x - dul.x != w || dlr.y - dul.y != h) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      da.set(sa(sul, vigra::Diff2D(i, j)), dul,
             leftRight ? vigra::Diff2D(w - 1 - i, j) : vigra::Diff2D(i, h - 1 - j));
  return true;
}

// Destination (W-1-i, H-1-j) receives source (i, j).
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool HalfTurnCopyRegion(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul, DestIter dlr,
                        DestAcc da) {
  const int w = slr.x - sul.x, h = slr.y - sul.y;
  if (dlr.x - dul.x != w || dlr.y - dul.y != h) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      da.set(sa(sul, vigra::Diff2D(i, j)), dul, vigra::Diff2D(w - 1 - i, h - 1 - j));
  return true;
}

// The destination is H wide and W high. clockwise: destination (H-1-j, i) receives source
// (i, j); otherwise destination (j, W-1-i).
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool QuarterTurnCopyRegion(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul, DestIter dlr,
                           DestAcc da, bool clockwise) {
  const int w = slr.x - sul.x, h = slr.y - sul.y;
  if (dlr.x - dul.x != h || dlr.y - dul.y != w) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      da.set(sa(sul, vigra::Diff2D(i, j)), dul,
             clockwise ? vigra::Diff2D(h - 1 - j, i) : vigra::Diff2D(j, w - 1 - i));
  return true;
}

// Iterator-pair forms with the iterators' default accessors.
template <class SrcIter, class DestIter>
bool MirrorCopyRegion(SrcIter sul, SrcIter slr, DestIter dul, DestIter dlr, bool leftRight) {
  return MirrorCopyRegion(sul, slr, typename vigra::IteratorTraits<SrcIter>::DefaultAccessor(),
                          dul, dlr, typename vigra::IteratorTraits<DestIter>::DefaultAccessor(),
                          leftRight);
}

template <class SrcIter, class DestIter>
bool HalfTurnCopyRegion(SrcIter sul, SrcIter slr, DestIter dul, DestIter dlr) {
  return HalfTurnCopyRegion(sul, slr, typename vigra::IteratorTraits<SrcIter>::DefaultAccessor(),
                            dul, dlr, typename vigra::IteratorTraits<DestIter>::DefaultAccessor());
}

template <class SrcIter, class DestIter>
bool QuarterTurnCopyRegion(SrcIter sul, SrcIter slr, DestIter dul, DestIter dlr, bool clockwise) {
  return QuarterTurnCopyRegion(sul, slr,
                               typename vigra::IteratorTraits<SrcIter>::DefaultAccessor(), dul,
                               dlr, typename vigra::IteratorTraits<DestIter>::DefaultAccessor(),
                               clockwise);
}

// Region-record forms: (upper-left, lower-right, accessor) of source and destination, as
// srcImageRange and destImageRange make them.
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool MirrorCopyRegion(vigra::triple<SrcIter, SrcIter, SrcAcc> src,
                      vigra::triple<DestIter, DestIter, DestAcc> dest, bool leftRight) {
  return MirrorCopyRegion(src.first, src.second, src.third, dest.first, dest.second, dest.third,
                          leftRight);
}

template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool HalfTurnCopyRegion(vigra::triple<SrcIter, SrcIter, SrcAcc> src,
                        vigra::triple<DestIter, DestIter, DestAcc> dest) {
  return HalfTurnCopyRegion(src.first, src.second, src.third, dest.first, dest.second,
                            dest.third);
}

template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool QuarterTurnCopyRegion(vigra::triple<SrcIter, SrcIter, SrcAcc> src,
                           vigra::triple<DestIter, DestIter, DestAcc> dest, bool clockwise) {
  return QuarterTurnCopyRegion(src.first, src.second, src.third, dest.first, dest.second,
                               dest.third, clockwise);
}
