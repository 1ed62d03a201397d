#pragma once
// Resizes that give exactly VIGRA's pixels (resizeImageNoInterpolation and
// resizeImageLinearInterpolation) without holding either side whole in memory: a large cached
// image is reduced reading only the rows it needs, and a small mask is stretched into any
// window of a destination of any size, a band at a time.
//
// VIGRA resizes separably, columns first. Nearest neighbour: destination position j of a line
// of m takes source position (int)(0.5 + j (n - 1) / (m - 1)) of n, the sum accumulated step
// by step. Linear: the two end positions are copied and each inner one mixes two neighbours with
// the weight VIGRA's stepping gives; where the destination is shorter than the source, the
// source line is first smoothed by VIGRA's recursive filter. The column pass keeps real values;
// only the row pass rounds and clamps to the sample type. A line of one position (source or
// destination), which VIGRA refuses, takes the first source position.
//
// Threads: the resizes run on the calling thread (cached images are touched there only);
// LinearMaskResizer::Window shares the rows of a large window among OpenMP threads.
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/pixels/render_pixels.h"

namespace VQ::Render {

// For each of `to` destination positions, the source position of `from` that a nearest-
// neighbour line resize copies.
std::vector<int> NearestResizeIndices(int from, int to);

// One destination position of a linear line resize: (1 - weight) s[index] + weight s[index + 1];
// with weight 0 only s[index] is read (the end positions).
struct LinearTap {
  int index = 0;
  double weight = 0;
};
std::vector<LinearTap> LinearResizeTaps(int from, int to);

// dst (its whole size) := the top-left srcWidth x srcHeight of src resized by nearest neighbour.
// Either side may be cached or in memory. A source rectangle outside src raises
// vigra::PreconditionViolation ("srcImageRange(): ROI rectangle outside image.").
template <class SrcImage, class DstImage>
void ResizeNoInterpolation(const SrcImage& src, int srcWidth, int srcHeight, DstImage& dst);

// A small in-memory mask resized linearly to fullWidth x fullHeight; Window writes any part of
// that image. Keeps a real-valued copy of the source (smoothed when the height shrinks).
template <class T>
class LinearMaskResizer {
 public:
  LinearMaskResizer(const vigra::BasicImage<T>& src, int fullWidth, int fullHeight);

  // Pixels [x0, x0 + w) x [y0, y0 + h) of the resized mask into dst (at least w x h), which
  // must lie inside fullWidth x fullHeight.
  void Window(int x0, int y0, int w, int h, MemIter<T> dst) const;

 private:
  int srcWidth_ = 0;
  vigra::BasicImage<double> columns_;  // the source as real values, down-smoothed if needed
  std::vector<LinearTap> rows_, cols_;
  bool smoothRows_ = false;  // the width shrinks: each row pass is smoothed first
  double rowScale_ = 0;
};

#define VQ_RESIZE_NO_INTERPOLATION_KINDS(EXT, P)                                               \
  EXT template void ResizeNoInterpolation(const vigra::CachedFileImage<P>&, int, int,          \
                                          vigra::BasicImage<P>&);                              \
  EXT template void ResizeNoInterpolation(const vigra::CachedFileImage<P>&, int, int,          \
                                          vigra::CachedFileImage<P>&);                         \
  EXT template void ResizeNoInterpolation(const vigra::BasicImage<P>&, int, int,               \
                                          vigra::BasicImage<P>&);                              \
  EXT template void ResizeNoInterpolation(const vigra::BasicImage<P>&, int, int,               \
                                          vigra::CachedFileImage<P>&);

VQ_RESIZE_NO_INTERPOLATION_KINDS(extern, vigra::UInt8)
VQ_RESIZE_NO_INTERPOLATION_KINDS(extern, vigra::UInt16)
VQ_RESIZE_NO_INTERPOLATION_KINDS(extern, vigra::RGBValue<vigra::UInt8>)
VQ_RESIZE_NO_INTERPOLATION_KINDS(extern, vigra::RGBValue<vigra::UInt16>)
extern template class LinearMaskResizer<vigra::UInt8>;
extern template class LinearMaskResizer<vigra::UInt16>;

}  // namespace VQ::Render
