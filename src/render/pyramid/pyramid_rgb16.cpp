// Pyramid operations of 16-bit renders.
#include "render/pyramid/pyramid_impl.h"

VQ_PYRAMID_INSTANCES(, vigra::UInt16)
VQ_FEATHER_NORMALIZE_INSTANCE(, vigra::UInt16, vigra::UInt32)
VQ_FEATHER_NORMALIZE_INSTANCE(, vigra::UInt16, vigra::UInt64)
