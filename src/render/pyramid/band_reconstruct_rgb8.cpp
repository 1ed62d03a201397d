// Band-wise collapse of 8-bit renders.
#include "render/pyramid/band_reconstruct_impl.h"

VQ_BAND_RECONSTRUCT_INSTANCES_8()
