#pragma once
// Laplacian pyramid primitives of multi-band blending: the 1-4-6-4-1 reduction of masks and
// images, the expand-and-subtract step that adds a weighted Laplacian level into an
// accumulation pyramid, the top-level accumulation, the per-photo driver, normalisation and
// collapse; the band forms of the reduce and Laplacian add used by strip-wise renders; and
// the normalisation of feather accumulators.
//
// Level k + 1 of a pyramid is ((w_k + 1) / 2) x ((h_k + 1) / 2). Level images may be larger
// than their level; level k uses the upper-left w_k x h_k part. With horizontal wrap (a
// panorama closing over 360 degrees) a column outside the level is moved by one level width
// and dropped if still outside; rows never wrap.
//
// A band is an in-memory image holding rows [top, top + rows) of a level at full width. The
// band kernels use only taps inside their bands, so wherever a band holds every row a pixel
// needs, they give exactly the whole-level result (the whole-level forms are the band forms
// with a band equal to the level).
//
// Threads: the in-memory operations share rows among OpenMP threads (the collapse and the
// normalisation in ranges of rows, platform/shared_rows.h); each output pixel is written by one
// thread, so results do not depend on the thread count. The instances on cached images run on
// the calling thread only.
#include <cstdint>
#include <vector>

#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid_levels.h"

namespace VQ::Render {

// Sample depth of a pyramid accumulator channel.
template <class Accum>
struct SampleOfAccum;
template <>
struct SampleOfAccum<vigra::Int16> {
  using type = vigra::UInt8;
};
template <>
struct SampleOfAccum<vigra::Int32> {
  using type = vigra::UInt16;
};

template <class T>
using AccumRgbOf = typename SampleTraits<T>::AccumRgb;
template <class T>
using WeightOf = typename SampleTraits<T>::Weight;

}  // namespace VQ::Render

// ---- Whole levels (in-memory images) ----

// Reduces the sw x sh source mask into the dw x dh upper-left part of the destination; every
// tap inside the level counts, renormalised over the taps used.
template <class M>
void GaussianDownSampleMask(vigra::BasicImage<M>& dst, const vigra::BasicImage<M>& src, int sw,
                            int sh, int dw, int dh, bool wrap);

// Reduces an image over its covered pixels; a pixel with a covered tap gets full coverage,
// one without is black with coverage 0.
template <class T>
void GaussianDownSampleImage(vigra::BasicImage<vigra::RGBValue<T>>& dst,
                             vigra::BasicImage<T>& dstCoverage,
                             const vigra::BasicImage<vigra::RGBValue<T>>& src,
                             const vigra::BasicImage<T>& srcCoverage, int sw, int sh, int dw,
                             int dh, bool wrap);

// accumulator += (fine - expand(coarse)) x blend / full; weight += blend.
template <class T>
void AddLaplacianLayer(const vigra::BasicImage<vigra::RGBValue<T>>& coarse,
                       const vigra::BasicImage<vigra::RGBValue<T>>& fine,
                       const vigra::BasicImage<T>& fineBlend,
                       vigra::BasicImage<VQ::Render::WeightOf<T>>& weight,
                       vigra::BasicImage<VQ::Render::AccumRgbOf<T>>& accumulator, int coarseWidth,
                       int coarseHeight, int fineWidth, int fineHeight, bool wrap);

// accumulator = round(image x mask / full + accumulator); weight += mask. In-memory and cached
// instances (all four images of one kind).
template <class RgbImage, class MaskImage, class WeightImage, class AccumImage>
void AccumulateWeightedRGB(const RgbImage& image, const MaskImage& mask, WeightImage& weight,
                           AccumImage& accumulator, int width, int height);

// Adds one photo into an accumulation pyramid. Set 1 holds level 0 (image, coverage, blend
// mask) on entry; the two sets alternate as source and destination and are overwritten. Each
// set must hold level 0.
template <class T>
void AccumulatePhotoPyramid(vigra::BasicImage<vigra::RGBValue<T>>& image1,
                            vigra::BasicImage<vigra::RGBValue<T>>& image2,
                            vigra::BasicImage<T>& coverage1, vigra::BasicImage<T>& coverage2,
                            vigra::BasicImage<T>& blend1, vigra::BasicImage<T>& blend2,
                            std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>& accumulators,
                            std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>>& weights,
                            int levels, const uint32_t* widths, const uint32_t* heights,
                            bool wrap);

// Every level value becomes its weighted sum divided by its weight (0 where the weight is 0).
// In-memory and cached level lists.
template <class AccumImage, class WeightImage>
void NormalizeAccumulatedPyramid(std::vector<AccumImage>& accumulators,
                                 std::vector<WeightImage>& weights, int levels,
                                 const uint32_t* widths, const uint32_t* heights);

// A band of accumulator rows divided by their weights (0 where the weight is 0), as
// NormalizeAccumulatedPyramid does it; rows shared among OpenMP threads.
template <class AccPixel, class WeightValue>
void NormalizeBand(VQ::Render::MemIter<AccPixel> accumulator,
                   VQ::Render::ConstMemIter<WeightValue> weight, int width, int rows);

// Collapses a normalised pyramid: levels 1 .. N - 2 become Gaussian levels, level 0 is written
// into `output` where `outputMask` is set (black elsewhere). A pyramid collapses only once.
template <class T>
void ReconstructPyramid(std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>& accumulators,
                        vigra::BasicImage<vigra::RGBValue<T>>& output,
                        const vigra::BasicImage<T>& outputMask, int levels,
                        const uint32_t* widths, const uint32_t* heights, bool wrap);
// One step from level n + 1 (coarse) to level n (fine).
template <class T>
void ReconstructPyramidLevel(const vigra::BasicImage<VQ::Render::AccumRgbOf<T>>& coarse,
                             vigra::BasicImage<VQ::Render::AccumRgbOf<T>>& fine,
                             vigra::BasicImage<vigra::RGBValue<T>>& output,
                             const vigra::BasicImage<T>& outputMask, int coarseWidth,
                             int coarseHeight, int fineWidth, int fineHeight, int level,
                             bool wrap);

// Feather sums to output pixels: min(full, sum / weight) with full mask where the weight is not
// 0; elsewhere nothing is written. The region is clamped to the weight image. S is the sum type.
template <class T, class S>
void NormalizeFeatherAccum(const vigra::BasicImage<S>& weightSum,
                           const vigra::BasicImage<vigra::RGBValue<S>>& accumulator,
                           vigra::BasicImage<vigra::RGBValue<T>>& output,
                           vigra::BasicImage<T>& outputMask, int width, int height);

// ---- Bands (views of in-memory images) ----

template <class M>
void GaussianDownSampleMaskStrip(VQ::Render::ConstMemIter<M> src, VQ::Render::MemIter<M> dst,
                                 int srcWidth, int srcRows, int dstWidth, int dstRows,
                                 int srcTop, int dstTop, bool wrap);

template <class T>
void GaussianDownSampleImageStrip(VQ::Render::ConstMemIter<vigra::RGBValue<T>> src,
                                  VQ::Render::ConstMemIter<T> srcMask,
                                  VQ::Render::MemIter<vigra::RGBValue<T>> dst,
                                  VQ::Render::MemIter<T> dstMask, int srcWidth, int srcRows,
                                  int dstWidth, int dstRows, int srcTop, int dstTop, bool wrap);

template <class T>
void AddLaplacianLayerStrip(VQ::Render::ConstMemIter<vigra::RGBValue<T>> coarse,
                            VQ::Render::ConstMemIter<vigra::RGBValue<T>> current,
                            VQ::Render::ConstMemIter<T> blend,
                            VQ::Render::MemIter<VQ::Render::WeightOf<T>> weight,
                            VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>> accumulator,
                            int coarseWidth, int coarseRows, int currentWidth, int currentRows,
                            int coarseTop, int currentTop, bool wrap);

// One collapse step for a band of fine rows [fineTop, fineTop + fineRows) of level `level`,
// reading the coarse band [coarseTop, coarseTop + coarseRows): above level 0 the fine band
// becomes its Gaussian level, at level 0 the output band is written under the mask band (black
// where the mask is 0). Equal to ReconstructPyramidLevel wherever the coarse band holds every
// coarse row a fine row's taps reach.
template <class T>
void ReconstructBand(VQ::Render::ConstMemIter<VQ::Render::AccumRgbOf<T>> coarse,
                     VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>> fine,
                     VQ::Render::MemIter<vigra::RGBValue<T>> output,
                     VQ::Render::ConstMemIter<T> mask, int coarseWidth, int coarseRows,
                     int fineWidth, int fineRows, int level, int coarseTop, int fineTop,
                     bool wrap);

// ---- Instances, compiled in pyramid_rgb8.cpp and pyramid_rgb16.cpp ----
#define VQ_PYRAMID_INSTANCES(EXT, T)                                                           \
  EXT template void GaussianDownSampleMask<T>(vigra::BasicImage<T>&,                           \
                                              const vigra::BasicImage<T>&, int, int, int, int, \
                                              bool);                                           \
  EXT template void GaussianDownSampleImage<T>(                                                \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&,                           \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<T>&, int, int, int, \
      int, bool);                                                                              \
  EXT template void AddLaplacianLayer<T>(                                                      \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<vigra::RGBValue<T>>&, \
      const vigra::BasicImage<T>&, vigra::BasicImage<VQ::Render::WeightOf<T>>&,                \
      vigra::BasicImage<VQ::Render::AccumRgbOf<T>>&, int, int, int, int, bool);                \
  EXT template void AccumulateWeightedRGB(                                                     \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<T>&,               \
      vigra::BasicImage<VQ::Render::WeightOf<T>>&,                                             \
      vigra::BasicImage<VQ::Render::AccumRgbOf<T>>&, int, int);                                \
  EXT template void AccumulateWeightedRGB(                                                     \
      const vigra::CachedFileImage<vigra::RGBValue<T>>&, const vigra::CachedFileImage<T>&,     \
      vigra::CachedFileImage<VQ::Render::WeightOf<T>>&,                                        \
      vigra::CachedFileImage<VQ::Render::AccumRgbOf<T>>&, int, int);                           \
  EXT template void AccumulatePhotoPyramid<T>(                                                 \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<vigra::RGBValue<T>>&,          \
      vigra::BasicImage<T>&, vigra::BasicImage<T>&, vigra::BasicImage<T>&,                     \
      vigra::BasicImage<T>&, std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>&,       \
      std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>>&, int, const uint32_t*,          \
      const uint32_t*, bool);                                                                  \
  EXT template void NormalizeAccumulatedPyramid(                                               \
      std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>&,                              \
      std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>>&, int, const uint32_t*,          \
      const uint32_t*);                                                                        \
  EXT template void NormalizeAccumulatedPyramid(                                               \
      std::vector<vigra::CachedFileImage<VQ::Render::AccumRgbOf<T>>>&,                         \
      std::vector<vigra::CachedFileImage<VQ::Render::WeightOf<T>>>&, int, const uint32_t*,     \
      const uint32_t*);                                                                        \
  EXT template void ReconstructPyramid<T>(                                                     \
      std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>>&,                              \
      vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<T>&, int,                \
      const uint32_t*, const uint32_t*, bool);                                                 \
  EXT template void ReconstructPyramidLevel<T>(                                                \
      const vigra::BasicImage<VQ::Render::AccumRgbOf<T>>&,                                     \
      vigra::BasicImage<VQ::Render::AccumRgbOf<T>>&, vigra::BasicImage<vigra::RGBValue<T>>&,   \
      const vigra::BasicImage<T>&, int, int, int, int, int, bool);                             \
  EXT template void GaussianDownSampleMaskStrip<T>(VQ::Render::ConstMemIter<T>,               \
                                                   VQ::Render::MemIter<T>, int, int, int, int, \
                                                   int, int, bool);                            \
  EXT template void GaussianDownSampleImageStrip<T>(                                           \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<T>,               \
      VQ::Render::MemIter<vigra::RGBValue<T>>, VQ::Render::MemIter<T>, int, int, int, int,     \
      int, int, bool);                                                                         \
  EXT template void AddLaplacianLayerStrip<T>(                                                 \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<T>, VQ::Render::MemIter<VQ::Render::WeightOf<T>>,               \
      VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>>, int, int, int, int, int, int, bool);  \
  EXT template void NormalizeBand<VQ::Render::AccumRgbOf<T>, VQ::Render::WeightOf<T>>(          \
      VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>>, VQ::Render::ConstMemIter<VQ::Render::WeightOf<T>>, \
      int, int);                                                                               \
  EXT template void ReconstructBand<T>(                                                        \
      VQ::Render::ConstMemIter<VQ::Render::AccumRgbOf<T>>,                                     \
      VQ::Render::MemIter<VQ::Render::AccumRgbOf<T>>, VQ::Render::MemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<T>, int, int, int, int, int, int, int, bool);

#define VQ_FEATHER_NORMALIZE_INSTANCE(EXT, T, S)                                               \
  EXT template void NormalizeFeatherAccum<T, S>(                                               \
      const vigra::BasicImage<S>&, const vigra::BasicImage<vigra::RGBValue<S>>&,               \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&, int, int);

VQ_PYRAMID_INSTANCES(extern, vigra::UInt8)
VQ_PYRAMID_INSTANCES(extern, vigra::UInt16)
// Feather sums: the narrow widths of the cached layouts and the wide ones of in-memory work.
VQ_FEATHER_NORMALIZE_INSTANCE(extern, vigra::UInt8, vigra::UInt16)
VQ_FEATHER_NORMALIZE_INSTANCE(extern, vigra::UInt8, vigra::UInt32)
VQ_FEATHER_NORMALIZE_INSTANCE(extern, vigra::UInt16, vigra::UInt32)
VQ_FEATHER_NORMALIZE_INSTANCE(extern, vigra::UInt16, vigra::UInt64)
