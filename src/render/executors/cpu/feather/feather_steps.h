#pragma once
// The weighted accumulation that both CPU feather executors run on a projected photo, so that
// the whole-image and the strip-wise render give the same pixels, and the sum types it adds
// into.
//
// Sums: unsigned 16-bit for 8-bit samples, unsigned 32-bit for 16-bit ones. The director's
// weights at a pixel add up to about the full value, so a sum of sample x weight fits; where
// five or more photos meet, the stretched weights can add up to a little more, and the sums
// then stop at their type's maximum instead of wrapping round.
//
// Threads: OpenMP threads over the rows of in-memory images.
#include <type_traits>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

namespace VigraPanoRender {

template <class T>
using FeatherSumOf = std::conditional_t<sizeof(T) == 1, vigra::UInt16, vigra::UInt32>;

// Adds one projected photo (colour `projected`, coverage `projectedMask`) into the weight sum
// and the colour sums over columns x0..x1 and rows y0..y1 (inclusive, clamped to the sum
// images; all five images share coordinates): where the coverage is set, every channel sum
// gains sample x weight and the weight sum gains the weight. A pixel the photo covers fully
// counts with a weight of at least 1, so it always reaches the output.
template <class T, class S>
void FeatherAccumulate(const vigra::BasicImage<vigra::RGBValue<T>>& projected,
                       const vigra::BasicImage<T>& projectedMask,
                       const vigra::BasicImage<T>& weight, vigra::BasicImage<S>& weightSum,
                       vigra::BasicImage<vigra::RGBValue<S>>& accumulator, int x0, int y0, int x1,
                       int y1);

}  // namespace VigraPanoRender

#define VQ_FEATHER_ACCUMULATE_INSTANCE(EXT, T, S)                                              \
  EXT template void VigraPanoRender::FeatherAccumulate<T, S>(                                  \
      const vigra::BasicImage<vigra::RGBValue<T>>&, const vigra::BasicImage<T>&,               \
      const vigra::BasicImage<T>&, vigra::BasicImage<S>&,                                      \
      vigra::BasicImage<vigra::RGBValue<S>>&, int, int, int, int);
VQ_FEATHER_ACCUMULATE_INSTANCE(extern, vigra::UInt8, vigra::UInt16)
VQ_FEATHER_ACCUMULATE_INSTANCE(extern, vigra::UInt16, vigra::UInt32)
