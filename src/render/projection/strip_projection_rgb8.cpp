// Strip projection of 8-bit renders.
#include "render/projection/strip_projection_impl.h"

VQ_STRIP_PROJECTION_INSTANCES(, vigra::UInt8)
VQ_STRIP_DRIVER_INSTANCES(, vigra::UInt8)
