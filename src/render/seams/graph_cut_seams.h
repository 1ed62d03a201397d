#pragma once
// Graph-cut seams between every overlapping pair of working-scale photos: each pair is cut
// along its common area (GraphCutPairSeam), the losing photo's blend mask is cleared there,
// and missed pixels are repaired at the end. A pair whose cut reaches the right border of the
// panorama with the first photo owning that border overlaps across the 360-degree join; it is
// cut again on copies turned right by a tenth of the width, which moves the join away.
//
// Photos are W x H RGB images, masks W x H images of the sample type (full = set). Pair
// rectangles are inclusive; an empty one is {W + 1, H + 1, -1, -1}, and a rectangle counts as
// an overlap only when left < right and top < bottom.
//
// Threads: ComputeGraphCutSeams cuts pairs on OpenMP threads (each cut's own loops then run
// on that thread) and applies the labels and prints its lines in pair order afterwards, so
// masks and output do not depend on the thread count. The other routines run on the calling
// thread, ShiftRowsWrapped sharing rows among OpenMP threads.
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "panocoordstrans/panocoordstrans.h"
#include "render/seams/seam_masks.h"

namespace VQ::Render {

// Where the pairs are cut: at the working size (the seam stage, GraphCutPairSeam), or on
// copies reduced to at most 600 pixels (the mosaic masks of the layered render,
// GraphCutPairSeamReduced).
enum class PairCutScale { kWorking, kReduced };

// Cuts every pair of photos whose cut masks overlap, clears the losers' pixels in the blend
// masks (only pixels full in both cut masks change) and fills missed pixels from the masks.
// Prints "\t[Mosaic_Mask calc] Get smart-seam in [%d, %d]\n" per pair ("[%d,%d]" for reduced
// cuts) and the shift line for pairs cut again. std::invalid_argument when the vectors differ
// in length or an image differs in size from the first photo.
template <class T>
void ComputeGraphCutSeams(const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>& photos,
                          const std::vector<vigra::BasicImage<T>>& cutMasks,
                          std::vector<vigra::BasicImage<T>>& blendMasks, int seamMode,
                          int graphCutOption, PairCutScale scale = PairCutScale::kWorking);

// rects (resized to n * n) entry k * n + l: the box of the pixels full in masks k and l, the
// same for l * n + k; the diagonal and pairs without a common pixel stay empty.
template <class T>
void ComputePairOverlapRects(const std::vector<vigra::BasicImage<T>>& masks,
                             std::vector<IntRect>& rects);

// True when at most half the rows start with a full label and at least half end with one:
// the first photo owns the panorama's right border.
template <class T>
bool NeedsWrapShift(const vigra::BasicImage<T>& labels);

// Clears blend mask K where the label is set and blend mask I where it is not, at every pixel
// of `area` (inclusive, working coordinates) that is full in both cut masks. `labels` is the
// pair's label image cut to `area`: its pixel (0, 0) is working pixel (area.x0, area.y0).
template <class T>
void ApplyPairLabels(const vigra::BasicImage<T>& cutI, const vigra::BasicImage<T>& cutK,
                     const vigra::BasicImage<T>& labels, const IntRect& area,
                     vigra::BasicImage<T>& blendI, vigra::BasicImage<T>& blendK);

// dst(x, y) = src((x - d) mod W, y), for photos and masks; dst (another image than src) takes
// src's size.
template <class P>
void ShiftRowsWrapped(const vigra::BasicImage<P>& src, vigra::BasicImage<P>& dst, int d) {
  if (dst.width() != src.width() || dst.height() != src.height())
    dst.resize(src.width(), src.height());
  WrapShiftMask<P>(src.upperLeft(), dst.upperLeft(), src.width(), src.height(), d);
}

// The box of the pixels full in both masks, started empty at {W + 1, H + 1, -1, -1}.
template <class T>
IntRect FindPairOverlapBox(const vigra::BasicImage<T>& a, const vigra::BasicImage<T>& b) {
  IntRect box{int32_t(a.width() + 1), int32_t(a.height() + 1), -1, -1};
  FindMaskOverlapRect<T>(a.upperLeft(), b.upperLeft(), a.width(), a.height(), box);
  return box;
}

#define VQ_GRAPH_CUT_SEAMS_INSTANCES(EXT, T)                                                   \
  EXT template void ComputeGraphCutSeams<T>(                                                   \
      const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>&,                               \
      const std::vector<vigra::BasicImage<T>>&, std::vector<vigra::BasicImage<T>>&, int, int,  \
      PairCutScale);                                                                           \
  EXT template void ComputePairOverlapRects<T>(const std::vector<vigra::BasicImage<T>>&,       \
                                               std::vector<IntRect>&);                         \
  EXT template bool NeedsWrapShift<T>(const vigra::BasicImage<T>&);                            \
  EXT template void ApplyPairLabels<T>(const vigra::BasicImage<T>&, const vigra::BasicImage<T>&, \
                                       const vigra::BasicImage<T>&, const IntRect&,            \
                                       vigra::BasicImage<T>&, vigra::BasicImage<T>&);

VQ_GRAPH_CUT_SEAMS_INSTANCES(extern, vigra::UInt8)
VQ_GRAPH_CUT_SEAMS_INSTANCES(extern, vigra::UInt16)

}  // namespace VQ::Render
