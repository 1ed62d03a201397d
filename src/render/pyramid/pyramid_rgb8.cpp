// Pyramid operations of 8-bit renders.
#include "render/pyramid/pyramid_impl.h"

VQ_PYRAMID_INSTANCES(, vigra::UInt8)
VQ_FEATHER_NORMALIZE_INSTANCE(, vigra::UInt8, vigra::UInt16)
VQ_FEATHER_NORMALIZE_INSTANCE(, vigra::UInt8, vigra::UInt32)
