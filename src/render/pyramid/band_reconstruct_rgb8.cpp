// Band-wise collapse of 8-bit renders: cached and in-memory pyramids.
#include "render/pyramid/band_reconstruct_impl.h"

VQ_BAND_RECONSTRUCT_INSTANCES_OF(, VQ_CACHED_COLLAPSE(vigra::UInt8))
VQ_BAND_RECONSTRUCT_INSTANCES_OF(, VQ_MEMORY_COLLAPSE(vigra::UInt8))
