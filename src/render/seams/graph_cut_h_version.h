#pragma once
// The "H-Version GC" seam between two overlapping working-scale photos, cut on the pixel grid
// of a region with GridMaxFlow. An edge costs the luminance-weighted colour difference of the
// two photos at both its pixels; edges that leave the common coverage, and edges within 1 % of
// the region's width from its left or right side, cannot be cut. With distance weighting the
// colours play no part: the cost falls from the length of the region's diagonal at the border
// of the common coverage towards 0 deep inside it, so the seam runs through its middle.
//
// Pixels only photo A covers (mask A full, mask B 0) are tied to the source, pixels only photo
// B covers to the sink; when one of the two kinds is missing the border decides instead: the
// top row and left column go to the source, the bottom row and right column to the sink (the
// column rule last, so the top-right corner is a sink and the bottom-left corner a source).
//
// Threads: capacities, labels and the write-back share rows among OpenMP threads; terminals
// are queued from the calling thread in row order and the grid is solved there, so the cut
// does not depend on the thread count. Calls on different images may run at once.
#include <cstdint>

#include "render/seams/seam_graph_cut.h"

namespace VQ::Render {

// Capacity of the edge between region pixels p = (px, py) and q = (qx, qy): the pair's
// colour cost (SeamPairCost with unit gains) when both masks are set at both pixels and no
// endpoint lies within (int)(0.01 * width) columns of the region's left or right side;
// GridMaxFlow::kInfiniteCapacity otherwise.
template <class T>
void SeamEdgeCost(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                  RgbConstIterator<T> b, MaskConstIterator<T> maskA, MaskConstIterator<T> maskB,
                  int px, int py, int qx, int qy, int32_t& cost);

// Cuts the region given by photo A's range and writes the full value into `labels` wherever
// photo A keeps the pixel (the source side, and pixels neither tree reaches); other pixels
// of `labels` keep their value. graphCutOption 1 switches the distance weighting on;
// panoWidth is accepted for the callers' sake and not used. std::bad_alloc when the grid's
// storage cannot be had.
template <class T>
void GraphCutSeamHVersion(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                          RgbConstIterator<T> b, MaskConstIterator<T> maskA,
                          MaskConstIterator<T> maskB, MaskIterator<T> labels, int graphCutOption,
                          int panoWidth);

#define VQ_GRAPH_CUT_H_INSTANCES(EXT, T)                                                       \
  EXT template void SeamEdgeCost<T>(RgbConstIterator<T>, RgbConstIterator<T>,                  \
                                    RgbConstIterator<T>, MaskConstIterator<T>,                 \
                                    MaskConstIterator<T>, int, int, int, int, int32_t&);       \
  EXT template void GraphCutSeamHVersion<T>(RgbConstIterator<T>, RgbConstIterator<T>,          \
                                            RgbConstIterator<T>, MaskConstIterator<T>,         \
                                            MaskConstIterator<T>, MaskIterator<T>, int, int);

VQ_GRAPH_CUT_H_INSTANCES(extern, vigra::UInt8)
VQ_GRAPH_CUT_H_INSTANCES(extern, vigra::UInt16)

}  // namespace VQ::Render
