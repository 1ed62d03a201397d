// Band-wise collapse of 16-bit renders.
#include "render/pyramid/band_reconstruct_impl.h"

VQ_BAND_RECONSTRUCT_INSTANCES_16()
