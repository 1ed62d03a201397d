#pragma once
// Band-wise collapse of a normalised accumulation pyramid whose levels are too large for
// memory: level by level, each band of fine rows and the coarse rows its expansion reads are
// copied into two in-memory band buffers, reconstructed there and written back (at level 0
// into the output image, under the output mask). Pixel for pixel the result of
// ReconstructPyramid.
//
// Band height B: a fine band of B rows reads coarse rows max(0, (y0 - 2) / 2) ..
// min(h' - 1, (y1 + 2) / 2), at most B / 2 + 5 of them. Memory beyond the pyramid: the two
// accumulator buffers (w_0 x B and w_1 x (B / 2 + 5)) and the caller's output and mask bands
// (at least w_0 x B each).
//
// Progress: an in-place text on standard output ("RECONS_PYRAMID_%2d:", then per level
// "CPU-B RECONS" and the coarse rows of the band), erased again at the end.
//
// Threads: the calling thread; the band kernel shares the rows of a band among OpenMP threads.
// Instances: cached 8-bit and 16-bit levels with cached or in-memory outputs, in-memory 8-bit.
#include <cstdint>
#include <vector>

#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

// Collapses levels N - 1 .. 0 into the output image where the output mask is set (black
// elsewhere); levels 1 .. N - 2 become Gaussian levels. B < 1 or bands smaller than B rows
// throw vigra::PreconditionViolation.
template <class AccumLevel, class OutImage, class OutMask>
void ReconstructPyramidBandwise(std::vector<AccumLevel>& levels, OutImage& output,
                                vigra::BasicImage<typename OutImage::value_type>& outputBand,
                                const OutMask& outputMask,
                                vigra::BasicImage<typename OutMask::value_type>& maskBand,
                                int levelCount, const uint32_t* widths, const uint32_t* heights,
                                bool wrap, int bandRows);

// NormalizeAccumulatedPyramid and ReconstructPyramidBandwise in one pass over the levels: each
// band is divided by its weights as it is read, so every level is read and written once instead
// of twice. The same output; the weights are only read, and level 0 keeps its sums. Memory: one
// weight band of w_0 x B besides the collapse's buffers. With `releasePassed`, for a caller that
// reads none of them afterwards, each level and weight level is emptied (1 x 1) as soon as the
// collapse has passed it, so that the output fills while only levels 0 and 1 and the weights of
// level 0 are held.
template <class AccumLevel, class WeightLevel, class OutImage, class OutMask>
void NormalizeAndReconstructPyramidBandwise(
    std::vector<AccumLevel>& levels, std::vector<WeightLevel>& weights, OutImage& output,
    vigra::BasicImage<typename OutImage::value_type>& outputBand, const OutMask& outputMask,
    vigra::BasicImage<typename OutMask::value_type>& maskBand, int levelCount,
    const uint32_t* widths, const uint32_t* heights, bool wrap, int bandRows,
    bool releasePassed = false);

// One collapse step from level n + 1 (coarse) to level n (fine), in bands of the fine buffer's
// height.
template <class AccumLevel, class OutImage, class OutMask>
void ReconstructLevelBandwise(const AccumLevel& coarse, AccumLevel& fine,
                              vigra::BasicImage<typename AccumLevel::value_type>& coarseBuffer,
                              vigra::BasicImage<typename AccumLevel::value_type>& fineBuffer,
                              OutImage& output,
                              vigra::BasicImage<typename OutImage::value_type>& outputBand,
                              const OutMask& outputMask,
                              vigra::BasicImage<typename OutMask::value_type>& maskBand,
                              int coarseWidth, int coarseHeight, int fineWidth, int fineHeight,
                              int level, bool wrap);

#define VQ_BAND_RECONSTRUCT_INSTANCES(EXT, ACCL, WL, OUTI, OUTM)                               \
  EXT template void NormalizeAndReconstructPyramidBandwise<ACCL, WL, OUTI, OUTM>(              \
      std::vector<ACCL>&, std::vector<WL>&, OUTI&, vigra::BasicImage<OUTI::value_type>&,       \
      const OUTM&, vigra::BasicImage<OUTM::value_type>&, int, const uint32_t*,                 \
      const uint32_t*, bool, int, bool);                                                       \
  EXT template void ReconstructPyramidBandwise<ACCL, OUTI, OUTM>(                              \
      std::vector<ACCL>&, OUTI&, vigra::BasicImage<OUTI::value_type>&, const OUTM&,            \
      vigra::BasicImage<OUTM::value_type>&, int, const uint32_t*, const uint32_t*, bool, int); \
  EXT template void ReconstructLevelBandwise<ACCL, OUTI, OUTM>(                                \
      const ACCL&, ACCL&, vigra::BasicImage<ACCL::value_type>&,                                \
      vigra::BasicImage<ACCL::value_type>&, OUTI&, vigra::BasicImage<OUTI::value_type>&,       \
      const OUTM&, vigra::BasicImage<OUTM::value_type>&, int, int, int, int, int, bool);

#define VQ_CACHED_COLLAPSE(T)                                                                  \
  vigra::CachedFileImage<VQ::Render::AccumRgbOf<T>>,                                           \
      vigra::CachedFileImage<VQ::Render::WeightOf<T>>,                                         \
      vigra::CachedFileImage<vigra::RGBValue<T>>, vigra::CachedFileImage<T>
#define VQ_MEMORY_COLLAPSE(T)                                                                  \
  vigra::BasicImage<VQ::Render::AccumRgbOf<T>>, vigra::BasicImage<VQ::Render::WeightOf<T>>,    \
      vigra::BasicImage<vigra::RGBValue<T>>, vigra::BasicImage<T>
// A cached pyramid collapsed into an in-memory image (the pole views of the strip-wise render).
#define VQ_CACHED_INTO_MEMORY_COLLAPSE(T)                                                      \
  vigra::CachedFileImage<VQ::Render::AccumRgbOf<T>>,                                           \
      vigra::CachedFileImage<VQ::Render::WeightOf<T>>, vigra::BasicImage<vigra::RGBValue<T>>,  \
      vigra::BasicImage<T>
#define VQ_BAND_RECONSTRUCT_INSTANCES_OF(EXT, KINDS) VQ_BAND_RECONSTRUCT_INSTANCES(EXT, KINDS)

#define VQ_BAND_RECONSTRUCT_INSTANCES_8(EXT)                                                   \
  VQ_BAND_RECONSTRUCT_INSTANCES_OF(EXT, VQ_CACHED_COLLAPSE(vigra::UInt8))                      \
  VQ_BAND_RECONSTRUCT_INSTANCES_OF(EXT, VQ_MEMORY_COLLAPSE(vigra::UInt8))                      \
  VQ_BAND_RECONSTRUCT_INSTANCES_OF(EXT, VQ_CACHED_INTO_MEMORY_COLLAPSE(vigra::UInt8))
#define VQ_BAND_RECONSTRUCT_INSTANCES_16(EXT)                                                  \
  VQ_BAND_RECONSTRUCT_INSTANCES_OF(EXT, VQ_CACHED_COLLAPSE(vigra::UInt16))                     \
  VQ_BAND_RECONSTRUCT_INSTANCES_OF(EXT, VQ_CACHED_INTO_MEMORY_COLLAPSE(vigra::UInt16))

VQ_BAND_RECONSTRUCT_INSTANCES_8(extern)
VQ_BAND_RECONSTRUCT_INSTANCES_16(extern)
