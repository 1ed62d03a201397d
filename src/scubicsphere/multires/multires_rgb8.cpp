// The multi-resolution tiler for RGB pixels of 8-bit channels.
#include "scubicsphere/multires/block_ring_impl.h"
#include "scubicsphere/multires/cached_resample_impl.h"
#include "scubicsphere/multires/multires_tiled_impl.h"

namespace VQ::SCubicSphere {
// Explicit instantiations: users that see only the declarations link against the 8-bit code
// emitted at this place.
template struct BlockGraph<vigra::RGBValue<unsigned char>>;
template class BlockRing<vigra::RGBValue<unsigned char>>;
template vigra::RGBValue<unsigned char> SampleBicubicCF(
    const CachedFaceRange<vigra::RGBValue<unsigned char>>&, double, double);
template void resizeImageSplineInterpolation(const CachedFaceRange<vigra::RGBValue<unsigned char>>&,
                                             vigra::BasicImage<vigra::RGBValue<unsigned char>>&);
}  // namespace VQ::SCubicSphere

// Stands outside the namespace because the class is declared at global scope; it matches the
// extern template declaration that stops implicit instantiation elsewhere.
template class Cubic2MultiResTiled<vigra::RGBValue<unsigned char>>;
