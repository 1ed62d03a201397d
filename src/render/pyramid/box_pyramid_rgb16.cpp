// The box pyramid kernels of 16-bit renders.
#include "render/pyramid/box_pyramid_impl.h"

VQ_BOX_PYRAMID_INSTANCES(, vigra::UInt16)
