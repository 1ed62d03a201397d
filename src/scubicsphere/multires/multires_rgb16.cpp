// The multi-resolution tiler for RGB pixels of 16-bit channels.
#include "scubicsphere/multires/block_ring_impl.h"
#include "scubicsphere/multires/cached_resample_impl.h"
#include "scubicsphere/multires/multires_tiled_impl.h"

namespace VQ::SCubicSphere {
// The template bodies sit in the _impl.h headers, so these explicit instantiations emit their code
// for this pixel type here.
template struct BlockGraph<vigra::RGBValue<unsigned short>>;
template class BlockRing<vigra::RGBValue<unsigned short>>;
template vigra::RGBValue<unsigned short> SampleBicubicCF(
    const CachedFaceRange<vigra::RGBValue<unsigned short>>&, double, double);
template void resizeImageSplineInterpolation(const CachedFaceRange<vigra::RGBValue<unsigned short>>&,
                                             vigra::BasicImage<vigra::RGBValue<unsigned short>>&);
}  // namespace VQ::SCubicSphere

// Supplies the definition promised by the extern template declaration in multires_tiled.h, without
// which users of the class would not link.
template class Cubic2MultiResTiled<vigra::RGBValue<unsigned short>>;
