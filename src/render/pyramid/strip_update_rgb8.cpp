// Strip-wise pyramid update of 8-bit renders: cached and in-memory levels.
#include "render/pyramid/strip_update_impl.h"

VQ_STRIP_UPDATE_INSTANCES_OF(, VQ_CACHED_LEVELS(vigra::UInt8))
VQ_STRIP_UPDATE_INSTANCES_OF(, VQ_MEMORY_LEVELS(vigra::UInt8))
