// Photo projection of 8-bit renders.
#include "render/projection/projection_impl.h"

VQ_PROJECTION_INSTANCES(, vigra::UInt8)
