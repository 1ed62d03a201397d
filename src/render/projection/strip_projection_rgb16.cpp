// Strip projection of 16-bit renders.
#include "render/projection/strip_projection_impl.h"

VQ_STRIP_PROJECTION_INSTANCES(, vigra::UInt16)
VQ_STRIP_DRIVER_INSTANCES(, vigra::UInt16)
