// The box pyramid kernels of 8-bit renders.
#include "render/pyramid/box_pyramid_impl.h"

VQ_BOX_PYRAMID_INSTANCES(, vigra::UInt8)
