#pragma once
// Ordered graph-cut seam between two overlapping working-scale photos: a minimum cut on the
// pixel grid of the overlap (GridMaxFlow) that separates the first column from the last
// (order 0) or the first row from the last (any other order). The cost of cutting between two
// neighbours grows with the pair's gain-corrected colour difference at both pixels; an edge
// leaving the area covered by both photos cannot be cut.
//
// Threads: a call runs OpenMP loops of its own over rows (capacities, labels) and solves on the
// calling thread; the result does not depend on the thread count. Different calls may run at
// once on different images.
#include <cstdint>
#include <stdexcept>

#include "render/seams/seam_path.h"

namespace VQ::Render {

template <class T>
using MaskIterator = vigra::BasicImageIterator<T, T**>;
template <class T>
using MaskAccessor = typename vigra::BasicImage<T>::Accessor;

// Capacity of the edge between pixels (x1, y1) and (x2, y2) of the range of photo A (positions
// clamped into it): d(q) + 1 + d(p) when both masks are non-zero at both pixels, with d the
// luminance-weighted absolute difference of the gain-corrected channels (each product limited
// to the channel's range); GridMaxFlow::kInfiniteCapacity otherwise.
template <class T>
void SeamPairCost(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                  RgbConstIterator<T> b, MaskConstIterator<T> maskA, MaskConstIterator<T> maskB,
                  int x1, int y1, int x2, int y2, const RgbGains& gainsA, const RgbGains& gainsB,
                  int32_t& cost);

// Writes a width x height seam mask (the size of photo A's range) at `out`: the full value on
// the side of the first column (order 0) or first row (other orders), 0 on the other side.
// With order 0 column 0 is always full and the last column 0; with order 1 the same for the
// first and last row. std::bad_alloc when the solver's storage cannot be had.
template <class T>
void GraphCutSeamWithOrder(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                           RgbConstIterator<T> b, MaskConstIterator<T> maskA,
                           MaskConstIterator<T> maskB, MaskIterator<T> out,
                           const RgbGains& gainsA, const RgbGains& gainsB, int order);

extern template void SeamPairCost<vigra::UInt8>(
    RgbConstIterator<vigra::UInt8>, RgbConstIterator<vigra::UInt8>,
    RgbConstIterator<vigra::UInt8>, MaskConstIterator<vigra::UInt8>,
    MaskConstIterator<vigra::UInt8>, int, int, int, int, const RgbGains&, const RgbGains&,
    int32_t&);
extern template void SeamPairCost<vigra::UInt16>(
    RgbConstIterator<vigra::UInt16>, RgbConstIterator<vigra::UInt16>,
    RgbConstIterator<vigra::UInt16>, MaskConstIterator<vigra::UInt16>,
    MaskConstIterator<vigra::UInt16>, int, int, int, int, const RgbGains&, const RgbGains&,
    int32_t&);
extern template void GraphCutSeamWithOrder<vigra::UInt8>(
    RgbConstIterator<vigra::UInt8>, RgbConstIterator<vigra::UInt8>,
    RgbConstIterator<vigra::UInt8>, MaskConstIterator<vigra::UInt8>,
    MaskConstIterator<vigra::UInt8>, MaskIterator<vigra::UInt8>, const RgbGains&,
    const RgbGains&, int);
extern template void GraphCutSeamWithOrder<vigra::UInt16>(
    RgbConstIterator<vigra::UInt16>, RgbConstIterator<vigra::UInt16>,
    RgbConstIterator<vigra::UInt16>, MaskConstIterator<vigra::UInt16>,
    MaskConstIterator<vigra::UInt16>, MaskIterator<vigra::UInt16>, const RgbGains&,
    const RgbGains&, int);

// Argument-object form: GraphCutSeamWithOrder(srcImageRange(a, roi), srcImageRange(b, roi),
// srcImageRange(maskA, roi), srcImageRange(maskB, roi), destImage(labels), ...); the four
// ranges must have one size (std::invalid_argument otherwise).
template <class T>
void GraphCutSeamWithOrder(
    const vigra::triple<RgbConstIterator<T>, RgbConstIterator<T>, RgbConstAccessor<T>>& a,
    const vigra::triple<RgbConstIterator<T>, RgbConstIterator<T>, RgbConstAccessor<T>>& b,
    const vigra::triple<MaskConstIterator<T>, MaskConstIterator<T>, MaskConstAccessor<T>>& maskA,
    const vigra::triple<MaskConstIterator<T>, MaskConstIterator<T>, MaskConstAccessor<T>>& maskB,
    const vigra::pair<MaskIterator<T>, MaskAccessor<T>>& out, const RgbGains& gainsA,
    const RgbGains& gainsB, int order) {
  const vigra::Diff2D size = a.second - a.first;
  if (b.second - b.first != size || maskA.second - maskA.first != size ||
      maskB.second - maskB.first != size)
    throw std::invalid_argument("GraphCutSeamWithOrder: photo and mask ranges differ in size");
  GraphCutSeamWithOrder<T>(a.first, a.second, b.first, maskA.first, maskB.first, out.first,
                           gainsA, gainsB, order);
}

}  // namespace VQ::Render
