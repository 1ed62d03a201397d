#pragma once
// One pair of overlapping working-scale photos cut by a graph cut: the pair's common box grown
// by 3 pixels, cut by the "C-Version GC" (seam mode 1) or the "H-Version GC" (seam mode 2);
// any other mode cuts nothing. The labels are full where the first photo keeps the pixel.
//
// Photos are W x H RGB images, masks W x H images of the sample type (full = set). Rect is
// inclusive; it counts as given only when left < right and top < bottom, otherwise the box of
// the pixels full in both masks is used.
//
// Threads: each call uses only its arguments and opens OpenMP loops of its own; calls on
// different label images may run at once.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Render {

// Cuts at the working size. A label image of another size is recreated W x H, zero; otherwise
// only region pixels photo A keeps are written. A pair without common pixels cuts nothing.
template <class T>
void GraphCutPairSeam(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                      const vigra::BasicImage<vigra::RGBValue<T>>& b,
                      const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                      const IntRect& rect, vigra::BasicImage<T>& labels, int seamMode,
                      int graphCutOption);

// The same on copies whose longer side is at most 600 pixels (nearest neighbour), printing
// "\t * C-Version GC * \n" or "\t * H-Version GC * \n" for the cut it runs; the labels are
// enlarged back into the whole label image (recreated W x H, zero, when of another size).
template <class T>
void GraphCutPairSeamReduced(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                             const vigra::BasicImage<vigra::RGBValue<T>>& b,
                             const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                             const IntRect& rect, vigra::BasicImage<T>& labels, int seamMode,
                             int graphCutOption);

#define VQ_GRAPH_CUT_PAIR_INSTANCES(EXT, T)                                                    \
  EXT template void GraphCutPairSeam<T>(                                                       \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<vigra::RGBValue<T>>&, \
      const vigra::BasicImage<T>&, const vigra::BasicImage<T>&, const IntRect&,                \
      vigra::BasicImage<T>&, int, int);                                                        \
  EXT template void GraphCutPairSeamReduced<T>(                                                \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<vigra::RGBValue<T>>&, \
      const vigra::BasicImage<T>&, const vigra::BasicImage<T>&, const IntRect&,                \
      vigra::BasicImage<T>&, int, int);

VQ_GRAPH_CUT_PAIR_INSTANCES(extern, vigra::UInt8)
VQ_GRAPH_CUT_PAIR_INSTANCES(extern, vigra::UInt16)

}  // namespace VQ::Render
