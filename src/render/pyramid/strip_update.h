#pragma once
// Strip-wise update of an accumulation pyramid whose levels are too large for memory: one
// photo's (or pole view's) Gaussian levels are built and its Laplacian levels, weighted by its
// blend mask, added into the accumulation pyramid band by band. Every step copies a band of
// rows of a level into an in-memory band buffer, runs a band kernel of pyramid.h there and
// copies the result band back, so no more than a band of any level is ever in memory. The
// result equals AccumulatePhotoPyramid.
//
// Working levels: two sets used alternately, each an image, a coverage mask and a blend mask;
// set A (level-0 size) holds level 0 on entry and the even levels, set B (at least half size)
// the odd levels. Both are overwritten. Above level 0 a set keeps a level's region shifted: set
// A at the corner of the level-0 region, set B at its own corner, so that the levels land in
// tiles the set already holds (level 0's, or the photo before's) instead of new ones.
//
// Band buffers (in-memory, at least level-0 wide): the coarse image and coarse mask bands of K
// rows; the fine image, fine mask, accumulator and weight bands of U rows, U at least 2K + 5
// or the level-0 height. A reduce band holds K coarse rows and the 2K + 3 fine rows they read;
// a Laplacian band holds K fine rows in the K-row bands (its accumulator and weight rows in
// theirs) and in the fine image band the coarse rows that K fine rows expand from, so every
// fine row is added by exactly one band, from every coarse row its taps reach. The accumulator
// and weight bands are thus read and written in their first K rows only, by the top level's
// accumulation too.
//
// Region: the level-0 rectangle (inclusive) outside which the three level-0 images are zero.
// Each level only reads and writes the part of it that the region can reach, and takes the rest
// as zero without reading it, so stale content there from an earlier photo is never seen. A
// photo's bounding box thus limits the work to the photo, its columns included unless their
// taps cross the wrap; the whole level gives the same result.
//
// Progress: an in-place text on standard output ("UPDATE_PYRAMID_%2d:", then per step its name
// and the band's fine rows), erased again at the end.
//
// Threads: the calling thread; the band kernels are OpenMP loops over the rows of a band.
// Instances: cached 8-bit and 16-bit levels and pyramids, in-memory 8-bit ones, and in-memory
// levels (8 and 16 bit) with a cached pyramid.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/band_copy.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

namespace VQ::Render {

// The whole of a w x h level as a region, and no region.
inline IntRect WholeLevel(int w, int h) { return IntRect{0, 0, w - 1, h - 1}; }
inline IntRect NoRegion() { return IntRect{0, 0, -1, -1}; }

// A region cut to a w x h level; NoRegion when nothing of it is left.
inline IntRect ClampRegion(const IntRect& r, int w, int h) {
  const IntRect c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, w - 1),
                  std::min(r.y1, h - 1)};
  return (r.x1 < r.x0 || r.y1 < r.y0 || c.x1 < c.x0 || c.y1 < c.y0) ? NoRegion() : c;
}

// The part of a coarse level that a reduce of the fine region can make non-zero: coarse pixel
// x reads fine pixels 2x - 2 .. 2x + 2, so the region maps to ceil((x0 - 2) / 2) ..
// floor((x1 + 2) / 2). With wrap a region within two columns of either edge reaches the whole
// coarse width. Empty stays empty.
inline IntRect ReduceLevelRegion(const IntRect& r, int fineWidth, int /*fineHeight*/,
                                 int coarseWidth, int coarseHeight, bool wrap) {
  if (r.x1 < r.x0 || r.y1 < r.y0) return NoRegion();
  IntRect c;
  c.y0 = std::max(0, (r.y0 - 1) / 2);
  c.y1 = std::min(coarseHeight - 1, (r.y1 + 2) / 2);
  if (wrap && (r.x0 < 2 || r.x1 > fineWidth - 3)) {
    c.x0 = 0;
    c.x1 = coarseWidth - 1;
  } else {
    c.x0 = std::max(0, (r.x0 - 1) / 2);
    c.x1 = std::min(coarseWidth - 1, (r.x1 + 2) / 2);
  }
  return ClampRegion(c, coarseWidth, coarseHeight);
}

}  // namespace VQ::Render

// Adds one photo whose level 0 is in set A, as AccumulatePhotoPyramid does. N <= 1 adds
// nothing. Band buffers too small for their rows (see above) throw vigra::PreconditionViolation.
// blendRegion: the level-0 rectangle outside which the blend mask is zero as well (region
// itself when the mask may be anything inside it), taken as zero there without being read (it
// need not lie inside region). The blend levels and the sums are walked only where it reaches,
// so a photo that adds a few pixels touches the sums around them alone; the image levels still
// take the whole region, so the sums are those of the whole photo's Laplacian.
template <class RgbLevel, class MaskLevel, class AccumLevel, class WeightLevel>
void UpdatePyramidStripwise(
    RgbLevel& imageA, RgbLevel& imageB,
    vigra::BasicImage<typename RgbLevel::value_type>& coarseImageBand,
    vigra::BasicImage<typename RgbLevel::value_type>& fineImageBand, MaskLevel& coverageA,
    MaskLevel& coverageB, MaskLevel& blendA, MaskLevel& blendB,
    vigra::BasicImage<typename MaskLevel::value_type>& coarseMaskBand,
    vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
    std::vector<AccumLevel>& accumulators, std::vector<WeightLevel>& weights,
    vigra::BasicImage<typename AccumLevel::value_type>& accumulatorBand,
    vigra::BasicImage<typename WeightLevel::value_type>& weightBand, int levels,
    const uint32_t* widths, const uint32_t* heights, bool wrap, const IntRect& region,
    const IntRect& blendRegion);

// One level of a mask pyramid: fine (fw x fh, non-zero only inside fineRegion) reduced into
// coarse (cw x ch), band by band. fineAt and coarseAt: where the two images keep their levels.
template <class MaskLevel>
void DownsampleMaskStep(const MaskLevel& fine, MaskLevel& coarse,
                        vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
                        vigra::BasicImage<typename MaskLevel::value_type>& coarseMaskBand,
                        int fineWidth, int fineHeight, int coarseWidth, int coarseHeight,
                        bool wrap, const IntRect& fineRegion,
                        const VQ::Render::Shift& fineAt = {},
                        const VQ::Render::Shift& coarseAt = {});

// One level of the image pyramid and its coverage, band by band; a coverage lies where its
// image does.
template <class RgbLevel, class MaskLevel>
void DownsampleImageStep(const RgbLevel& fine, RgbLevel& coarse, const MaskLevel& fineCoverage,
                         MaskLevel& coarseCoverage,
                         vigra::BasicImage<typename RgbLevel::value_type>& fineImageBand,
                         vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
                         vigra::BasicImage<typename RgbLevel::value_type>& coarseImageBand,
                         vigra::BasicImage<typename MaskLevel::value_type>& coarseMaskBand,
                         int fineWidth, int fineHeight, int coarseWidth, int coarseHeight,
                         bool wrap, const IntRect& fineRegion,
                         const VQ::Render::Shift& fineAt = {},
                         const VQ::Render::Shift& coarseAt = {});

// Adds the Laplacian of the fine level, weighted by the fine blend mask, into the fine level's
// accumulator and weight, band by band: the fine bands take their rows from the fine image
// band, the coarse band holds the coarse rows their expansion reads. The fine image is zero
// outside fineRegion, the blend mask outside blendRegion too.
template <class RgbLevel, class MaskLevel, class AccumLevel, class WeightLevel>
void AddLaplacianLayerStep(const RgbLevel& coarse, const RgbLevel& fine,
                           vigra::BasicImage<typename RgbLevel::value_type>& coarseImageBand,
                           vigra::BasicImage<typename RgbLevel::value_type>& fineImageBand,
                           const MaskLevel& fineBlend,
                           vigra::BasicImage<typename MaskLevel::value_type>& fineMaskBand,
                           WeightLevel& fineWeight, AccumLevel& fineAccumulator,
                           vigra::BasicImage<typename WeightLevel::value_type>& weightBand,
                           vigra::BasicImage<typename AccumLevel::value_type>& accumulatorBand,
                           int coarseWidth, int coarseHeight, int fineWidth, int fineHeight,
                           bool wrap, const IntRect& fineRegion, const IntRect& blendRegion,
                           const VQ::Render::Shift& coarseAt = {},
                           const VQ::Render::Shift& fineAt = {},
                           const VQ::Render::Shift& blendAt = {});

// The reduce steps of one kind of level images, and the update with its Laplacian step for
// one kind of level images and one kind of accumulation pyramid.
#define VQ_STRIP_REDUCE_INSTANCES(EXT, RGBL, MASKL)                                            \
  EXT template void DownsampleMaskStep<MASKL>(                                                 \
      const MASKL&, MASKL&, vigra::BasicImage<MASKL::value_type>&,                             \
      vigra::BasicImage<MASKL::value_type>&, int, int, int, int, bool, const IntRect&,         \
      const VQ::Render::Shift&, const VQ::Render::Shift&);                                     \
  EXT template void DownsampleImageStep<RGBL, MASKL>(                                          \
      const RGBL&, RGBL&, const MASKL&, MASKL&, vigra::BasicImage<RGBL::value_type>&,          \
      vigra::BasicImage<MASKL::value_type>&, vigra::BasicImage<RGBL::value_type>&,             \
      vigra::BasicImage<MASKL::value_type>&, int, int, int, int, bool, const IntRect&,         \
      const VQ::Render::Shift&, const VQ::Render::Shift&);
#define VQ_STRIP_UPDATE_INSTANCES(EXT, RGBL, MASKL, ACCL, WL)                                  \
  EXT template void UpdatePyramidStripwise<RGBL, MASKL, ACCL, WL>(                             \
      RGBL&, RGBL&, vigra::BasicImage<RGBL::value_type>&, vigra::BasicImage<RGBL::value_type>&, \
      MASKL&, MASKL&, MASKL&, MASKL&, vigra::BasicImage<MASKL::value_type>&,                   \
      vigra::BasicImage<MASKL::value_type>&, std::vector<ACCL>&, std::vector<WL>&,             \
      vigra::BasicImage<ACCL::value_type>&, vigra::BasicImage<WL::value_type>&, int,           \
      const uint32_t*, const uint32_t*, bool, const IntRect&, const IntRect&);                 \
  EXT template void AddLaplacianLayerStep<RGBL, MASKL, ACCL, WL>(                              \
      const RGBL&, const RGBL&, vigra::BasicImage<RGBL::value_type>&,                          \
      vigra::BasicImage<RGBL::value_type>&, const MASKL&, vigra::BasicImage<MASKL::value_type>&, \
      WL&, ACCL&, vigra::BasicImage<WL::value_type>&, vigra::BasicImage<ACCL::value_type>&,    \
      int, int, int, int, bool, const IntRect&, const IntRect&, const VQ::Render::Shift&,      \
      const VQ::Render::Shift&, const VQ::Render::Shift&);

// Level images and accumulation pyramids of one sample depth, cached or in memory.
#define VQ_CACHED_LEVEL_IMAGES(T)                                                              \
  vigra::CachedFileImage<vigra::RGBValue<T>>, vigra::CachedFileImage<T>
#define VQ_MEMORY_LEVEL_IMAGES(T) vigra::BasicImage<vigra::RGBValue<T>>, vigra::BasicImage<T>
#define VQ_CACHED_ACCUMULATORS(T)                                                              \
  vigra::CachedFileImage<VQ::Render::AccumRgbOf<T>>, vigra::CachedFileImage<VQ::Render::WeightOf<T>>
#define VQ_MEMORY_ACCUMULATORS(T)                                                              \
  vigra::BasicImage<VQ::Render::AccumRgbOf<T>>, vigra::BasicImage<VQ::Render::WeightOf<T>>

// Macro arguments with commas go through one more expansion.
#define VQ_STRIP_REDUCE_INSTANCES_OF(EXT, LEVELS) VQ_STRIP_REDUCE_INSTANCES(EXT, LEVELS)
#define VQ_STRIP_UPDATE_INSTANCES_OF(EXT, LEVELS, ACCUMULATORS)                                \
  VQ_STRIP_UPDATE_INSTANCES(EXT, LEVELS, ACCUMULATORS)

// Cached levels and pyramids (8 and 16 bit), in-memory ones (8 bit), and in-memory levels
// feeding a cached pyramid (the pole views of the strip-wise render).
#define VQ_STRIP_STEP_INSTANCES_8(EXT)                                                         \
  VQ_STRIP_REDUCE_INSTANCES_OF(EXT, VQ_CACHED_LEVEL_IMAGES(vigra::UInt8))                      \
  VQ_STRIP_REDUCE_INSTANCES_OF(EXT, VQ_MEMORY_LEVEL_IMAGES(vigra::UInt8))                      \
  VQ_STRIP_UPDATE_INSTANCES_OF(EXT, VQ_CACHED_LEVEL_IMAGES(vigra::UInt8),                      \
                               VQ_CACHED_ACCUMULATORS(vigra::UInt8))                           \
  VQ_STRIP_UPDATE_INSTANCES_OF(EXT, VQ_MEMORY_LEVEL_IMAGES(vigra::UInt8),                      \
                               VQ_MEMORY_ACCUMULATORS(vigra::UInt8))                           \
  VQ_STRIP_UPDATE_INSTANCES_OF(EXT, VQ_MEMORY_LEVEL_IMAGES(vigra::UInt8),                      \
                               VQ_CACHED_ACCUMULATORS(vigra::UInt8))
#define VQ_STRIP_STEP_INSTANCES_16(EXT)                                                        \
  VQ_STRIP_REDUCE_INSTANCES_OF(EXT, VQ_CACHED_LEVEL_IMAGES(vigra::UInt16))                     \
  VQ_STRIP_REDUCE_INSTANCES_OF(EXT, VQ_MEMORY_LEVEL_IMAGES(vigra::UInt16))                     \
  VQ_STRIP_UPDATE_INSTANCES_OF(EXT, VQ_CACHED_LEVEL_IMAGES(vigra::UInt16),                     \
                               VQ_CACHED_ACCUMULATORS(vigra::UInt16))                          \
  VQ_STRIP_UPDATE_INSTANCES_OF(EXT, VQ_MEMORY_LEVEL_IMAGES(vigra::UInt16),                     \
                               VQ_CACHED_ACCUMULATORS(vigra::UInt16))

VQ_STRIP_STEP_INSTANCES_8(extern)
VQ_STRIP_STEP_INSTANCES_16(extern)
