// Band-wise collapse of 16-bit renders: cached pyramids.
#include "render/pyramid/band_reconstruct_impl.h"

VQ_BAND_RECONSTRUCT_INSTANCES_OF(, VQ_CACHED_COLLAPSE(vigra::UInt16))
