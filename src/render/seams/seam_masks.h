#pragma once
// Mask operations of the smart-seam stage on working-scale masks: the box two masks share, a
// horizontal wrap shift (the working panorama closes over 360 degrees), cuts along a seam path,
// label merges and label pastes into a wrap-shifted frame.
//
// Masks are in-memory images of the render's sample type passed as traversers; "full" is the
// type's maximum (255 or 65535), "half" (127 or 32767) marks pixels a pasted label image does
// not reach. Rectangles are inclusive unless a comment says otherwise.
//
// Threads: WrapShiftMask, MergeMaskLabels and PasteSeamLabels share rows among OpenMP threads
// (static schedule, disjoint rows); the others run on the calling thread. Each call touches
// only its arguments.
#include <cstdint>

#include <vigra/sized_int.hxx>

#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"
#include "render/seams/seam_path.h"

namespace VQ::Render {

// Widens `rect` (window coordinates, start values the caller's) to every pixel of the
// width x height windows that is full in both masks; true when there is such a pixel.
template <class T>
bool FindMaskOverlapRect(ConstMemIter<T> a, ConstMemIter<T> b, int width, int height,
                         IntRect& rect);

// dst(x, y) = src((x - shift) mod width, y): the mask turned right by `shift` columns (any
// shift, also negative or beyond the width). Source and destination must differ. Also
// instantiated for RGB photos.
template <class T>
void WrapShiftMask(ConstMemIter<T> src, MemIter<T> dst, int width, int height, int shift);

// Where `mask` is not 0: with keep set, dst becomes 0 where `labels` is 0; with keep clear,
// dst becomes 0 where `labels` is full. dst may be `mask` itself.
template <class T>
void MergeMaskLabels(ConstMemIter<T> labels, ConstMemIter<T> mask, MemIter<T> dst, int width,
                     int height, bool keep);

// Clears the pixels of the box [x0, x1] x [y0, y1] that are full in `reference` and lie on one
// side of a path with one point per row: positions are measured from `shift` (a centred
// column) and wrapped into [0, width]; with `firstSide` the pixels at or right of the path are
// cleared, else those left of it. Rows beyond the path's ends use its first or last point.
// reference may be target itself. True; an empty path changes nothing.
template <class T>
bool CutMaskByVerticalSeamPath(ConstMemIter<T> reference, MemIter<T> target, int x0, int y0,
                               int x1, int y1, int width, double shift, bool firstSide,
                               const SeamPath& path);

// The same for a path with one point per column: with `firstSide` the pixels at or below the
// path are cleared, else those above it.
template <class T>
bool CutMaskByHorizontalSeamPath(ConstMemIter<T> reference, MemIter<T> target, int x0, int y0,
                                 int x1, int y1, bool firstSide, const SeamPath& path);

// Pastes a w x h label image taken at (left, top) of the unshifted working panorama into a
// W x H mask whose frame is turned right by `shift` columns: columns wrap for a horizontal
// seam (direction 1) and clamp for a vertical one, where the paste is then repeated a whole
// turn to the left or right when the labels landed split across the frame's edge. Every
// pixel of the mask is written; those the labels do not reach are half.
template <class T>
void PasteSeamLabels(ConstMemIter<T> labels, MemIter<T> mask, int left, int top, int w, int h,
                     int shift, int width, int height, int direction);

#define VQ_SEAM_MASK_INSTANCES(EXT, T)                                                         \
  EXT template bool FindMaskOverlapRect<T>(ConstMemIter<T>, ConstMemIter<T>, int, int,         \
                                           IntRect&);                                          \
  EXT template void WrapShiftMask<T>(ConstMemIter<T>, MemIter<T>, int, int, int);              \
  EXT template void MergeMaskLabels<T>(ConstMemIter<T>, ConstMemIter<T>, MemIter<T>, int, int, \
                                       bool);                                                  \
  EXT template bool CutMaskByVerticalSeamPath<T>(ConstMemIter<T>, MemIter<T>, int, int, int,   \
                                                 int, int, double, bool, const SeamPath&);     \
  EXT template bool CutMaskByHorizontalSeamPath<T>(ConstMemIter<T>, MemIter<T>, int, int, int, \
                                                   int, bool, const SeamPath&);                \
  EXT template void PasteSeamLabels<T>(ConstMemIter<T>, MemIter<T>, int, int, int, int, int,   \
                                       int, int, int);

VQ_SEAM_MASK_INSTANCES(extern, vigra::UInt8)
VQ_SEAM_MASK_INSTANCES(extern, vigra::UInt16)
extern template void WrapShiftMask<vigra::RGBValue<vigra::UInt8>>(
    ConstMemIter<vigra::RGBValue<vigra::UInt8>>, MemIter<vigra::RGBValue<vigra::UInt8>>, int,
    int, int);
extern template void WrapShiftMask<vigra::RGBValue<vigra::UInt16>>(
    ConstMemIter<vigra::RGBValue<vigra::UInt16>>, MemIter<vigra::RGBValue<vigra::UInt16>>, int,
    int, int);

}  // namespace VQ::Render
