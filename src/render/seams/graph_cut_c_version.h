#pragma once
// The "C-Version GC" seam between two overlapping working-scale photos: one node per pixel of
// a region, edges between 4-neighbours that cost the squared colour difference of the two
// photos, and terminal links that tie the pixels only one photo covers to that photo's side,
// solved by NodeListMaxFlow. A region in which one photo covers no pixel of its own is tied by
// its border instead: the top row and left column to the first photo, the bottom row and
// right column to the second.
//
// Photos and masks are W x H in-memory images of the render's sample type; a mask pixel is
// set when it is not 0. The region is inclusive and must lie inside all of them.
//
// Threads: building and solving run on the calling thread; the label write-back shares rows
// among OpenMP threads. Each call owns its graph, so calls on different labels may run at once.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "render/seams/node_list_maxflow.h"

namespace VQ::Render {

// Fills `graph` (empty on entry) for the region: its nodes in row-major order, the terminal
// links and the edges. Capacities that do not fit 32 bits saturate at "infinite". Returns 0.
template <class T>
int BuildSeamGraph(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                   const vigra::BasicImage<vigra::RGBValue<T>>& b,
                   const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                   NodeListMaxFlow& graph, int left, int top, int right, int bottom);

// Cuts the region and writes the full value into `labels` at every region pixel photo A
// keeps (the source side); no other pixel of `labels` is written. A region without pixels
// cuts nothing. std::invalid_argument when the region leaves one of the images. Returns 0.
template <class T>
int GraphCutSeamCVersion(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                         const vigra::BasicImage<vigra::RGBValue<T>>& b,
                         const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                         vigra::BasicImage<T>& labels, int left, int top, int right, int bottom);

#define VQ_GRAPH_CUT_C_INSTANCES(EXT, T)                                                       \
  EXT template int BuildSeamGraph<T>(                                                          \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<vigra::RGBValue<T>>&, \
      const vigra::BasicImage<T>&, const vigra::BasicImage<T>&, NodeListMaxFlow&, int, int, int, \
      int);                                                                                    \
  EXT template int GraphCutSeamCVersion<T>(                                                    \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<vigra::RGBValue<T>>&, \
      const vigra::BasicImage<T>&, const vigra::BasicImage<T>&, vigra::BasicImage<T>&, int, int, \
      int, int);

VQ_GRAPH_CUT_C_INSTANCES(extern, vigra::UInt8)
VQ_GRAPH_CUT_C_INSTANCES(extern, vigra::UInt16)

}  // namespace VQ::Render
