#pragma once
// Patch search and block copy of the exemplar inpainting, and the final 3 x 3 smoothing.
// A patch of radius r is the (2r + 1)-square centred on a pixel.
//
// Threads: the caller's thread. FindSourcePatch splits the candidates of its search window
// over threads when the window holds enough work, SmoothHoleBox its rows; both give the result
// of the serial scan for every thread count.
#include <cstdint>
#include <vigra/basicimage.hxx>

#include "velquin/inpaint/inpaint_pixels.h"
#include "velquin/inpaint/inpaint_state.h"

// Marks every pixel around which the whole patch lies inside the image and is known: 1 when
// r <= x < W - r, r <= y < H - r and the square holds only status 0 and, when `uncovered` is
// given, no pixel it sets (a pixel no photo covers is nothing to copy). Always true.
bool MarkSourceCandidates(const FillStatusGrid& status, SourceCandidateGrid& candidates, int r,
                          const UncoveredGrid* uncovered = nullptr);

// Sum over the offsets of the patch, where the target pixel (tx + dx, ty + dy) lies inside the
// image and is known and the candidate pixel lies inside the image, of the squared channel
// differences. Exact for every channel width (a 32-bit sum is rounded once, to double).
template <class Pixel>
double PatchDistance(const vigra::BasicImage<Pixel>& source, int cx, int cy, int tx, int ty,
                     const FillStatusGrid& status, int r);

// The candidate of the window, rows max(0, ty - area) ... min(H, ty + area) - 1 and columns
// likewise, whose patch is nearest to the known part of the target patch; the first in row
// order among equal distances. Throws std::runtime_error "Cannot find source patch in the
// search range! Please increase the value of areasize, and try again." when the window holds
// no candidate (sx, sy unchanged then). Returns true.
template <class Pixel>
bool FindSourcePatch(const vigra::BasicImage<Pixel>& source, int tx, int ty, int& sx, int& sy,
                     const FillStatusGrid& status, const SourceCandidateGrid& candidates, int r,
                     int area);

// Copies the block of half-size R = trunc(r x scale) (single precision) around (sx, sy) onto
// the one around (tx, ty), only where both pixels lie inside the image and the target is not
// filled yet (status 128 or more): the source pixel, mask (0, 0, 0) and confidence 1. Reads
// see the values from before the copy, also where the blocks overlap. The status is left to
// UpdateFillFront. Always true.
template <class Pixel>
bool CopyPatch(vigra::BasicImage<Pixel>& source, vigra::BasicImage<Pixel>& mask, int tx, int ty,
               int sx, int sy, int r, float scale, ConfidenceGrid& confidence,
               const FillStatusGrid& status);

// Every pixel strictly inside the box gets the rounded 3 x 3 mean of the values from before the
// pass, per channel.
template <class Pixel>
void SmoothHoleBox(const HoleBox& box, vigra::BasicImage<Pixel>& source);

// The same mean in place, at every position of the front list in list order that is not on
// the image border; later positions see the results of earlier ones.
template <class Pixel>
void SmoothFrontPixels(const FillFrontList& front, vigra::BasicImage<Pixel>& source);

#define VQ_INPAINT_SEARCH_TEMPLATES(EXTERN, P)                                                  \
  EXTERN template double PatchDistance<P>(const vigra::BasicImage<P>&, int, int, int, int,      \
                                          const FillStatusGrid&, int);                          \
  EXTERN template bool FindSourcePatch<P>(const vigra::BasicImage<P>&, int, int, int&, int&,    \
                                          const FillStatusGrid&, const SourceCandidateGrid&,    \
                                          int, int);                                            \
  EXTERN template bool CopyPatch<P>(vigra::BasicImage<P>&, vigra::BasicImage<P>&, int, int, int, \
                                    int, int, float, ConfidenceGrid&, const FillStatusGrid&);   \
  EXTERN template void SmoothHoleBox<P>(const HoleBox&, vigra::BasicImage<P>&);                 \
  EXTERN template void SmoothFrontPixels<P>(const FillFrontList&, vigra::BasicImage<P>&);
VQ_INPAINT_SEARCH_TEMPLATES(extern, VQ::Inpaint::RGB8)
VQ_INPAINT_SEARCH_TEMPLATES(extern, VQ::Inpaint::RGB16)
VQ_INPAINT_SEARCH_TEMPLATES(extern, VQ::Inpaint::RGB32)
