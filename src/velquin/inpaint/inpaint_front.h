#pragma once
// The bookkeeping of the exemplar inpainting: building a level's status, confidence, hole box
// and fill front from the mask, the two priority terms, and the updates of front and
// priorities after a block was copied. Images are in-memory RGB images of the level; the mask
// has the source's size and marks holes where all three channels are non-zero.
//
// A window of half-size w around (x, y) is rows max(0, y - w) ... min(H - 1, y + w) and the
// columns likewise, both inclusive.
//
// Threads: the caller's thread; InitFillFront splits its first pass over rows.
#include <cstdint>
#include <vigra/basicimage.hxx>

#include "velquin/inpaint/inpaint_pixels.h"
#include "velquin/inpaint/inpaint_state.h"

// Status 255 and confidence 0 where the mask marks a hole, else 0 and 1; counts the hole
// pixels into holeCount. Then, row by row, every hole pixel grows the box, and one on the image
// border or next to a known pixel (4-neighbours) becomes 254 and is appended to the front.
template <class Pixel>
void InitFillFront(const vigra::BasicImage<Pixel>& mask, FillStatusGrid& status,
                   ConfidenceGrid& confidence, FillFrontList& front, HoleBox& box,
                   std::int64_t& holeCount);

// Sum of the confidence over the window of half-size r, divided by (2r + 1)^2 also where the
// image border clips the window.
double ConfidenceTerm(int x, int y, int r, const ConfidenceGrid& confidence);

// Direction of the fill front at (x, y) from the first two front pixels (254) among its eight
// neighbours, in row order: dirY = dy / len, dirX = dx / len, returns len. With fewer than
// two: dirY 0.6, dirX 0.8, returns 0.6.
double FillFrontNormal(int x, int y, double& dirY, double& dirX, const FillStatusGrid& status,
                       int width, int height);

// Strength of the luma structure meeting the front at (x, y): |Gy dirY - Gx dirX| / Lm plus
// the mean gradient length over the window's pixels that are known with their four
// neighbours (taken in row-major order, so they wrap at the first and last column; the first
// and last rows never count). (Gx, Gy) is the strongest of those gradients, Lm the luma of the
// mask at (x, y). The mean is in channel units and not divided by Lm.
template <class Pixel>
double DataTerm(const vigra::BasicImage<Pixel>& source, const vigra::BasicImage<Pixel>& mask,
                int x, int y, int r, const FillStatusGrid& status);

// ConfidenceTerm + DataTerm.
template <class Pixel>
double PatchPriority(const vigra::BasicImage<Pixel>& source, const vigra::BasicImage<Pixel>& mask,
                     int x, int y, int r, const ConfidenceGrid& confidence,
                     const FillStatusGrid& status);

// After a block was copied around (x, y): re-derives the status from the mask in rows y +-
// (r + 2) and columns x +- r; retires (priority -1.0) the front nodes that became known; marks
// as front (254) every hole pixel of the window r + 2 on the border or next to a known pixel,
// appending a node when its position is not in the list.
template <class Pixel>
void UpdateFillFront(const vigra::BasicImage<Pixel>& mask, int x, int y, int r,
                     FillStatusGrid& status, FillFrontList& front);

// Recomputes the priority of every front pixel (254) in the window r + 3 around (x, y).
template <class Pixel>
void UpdatePriorities(const vigra::BasicImage<Pixel>& source, const vigra::BasicImage<Pixel>& mask,
                      int x, int y, int r, FillFrontList& front, const FillStatusGrid& status,
                      const ConfidenceGrid& confidence);

// One line per pixel type: VQ_INPAINT_FRONT_TEMPLATES(extern, P) here, (, P) where the bodies
// are compiled.
#define VQ_INPAINT_FRONT_TEMPLATES(EXTERN, P)                                                  \
  EXTERN template void InitFillFront<P>(const vigra::BasicImage<P>&, FillStatusGrid&,           \
                                        ConfidenceGrid&, FillFrontList&, HoleBox&,              \
                                        std::int64_t&);                                         \
  EXTERN template double DataTerm<P>(const vigra::BasicImage<P>&, const vigra::BasicImage<P>&,  \
                                     int, int, int, const FillStatusGrid&);                     \
  EXTERN template double PatchPriority<P>(const vigra::BasicImage<P>&,                          \
                                          const vigra::BasicImage<P>&, int, int, int,           \
                                          const ConfidenceGrid&, const FillStatusGrid&);        \
  EXTERN template void UpdateFillFront<P>(const vigra::BasicImage<P>&, int, int, int,           \
                                          FillStatusGrid&, FillFrontList&);                     \
  EXTERN template void UpdatePriorities<P>(const vigra::BasicImage<P>&,                         \
                                           const vigra::BasicImage<P>&, int, int, int,          \
                                           FillFrontList&, const FillStatusGrid&,               \
                                           const ConfidenceGrid&);
VQ_INPAINT_FRONT_TEMPLATES(extern, VQ::Inpaint::RGB8)
VQ_INPAINT_FRONT_TEMPLATES(extern, VQ::Inpaint::RGB16)
VQ_INPAINT_FRONT_TEMPLATES(extern, VQ::Inpaint::RGB32)
