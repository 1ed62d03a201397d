// Strip-wise pyramid update of 16-bit renders: cached levels.
#include "render/pyramid/strip_update_impl.h"

VQ_STRIP_UPDATE_INSTANCES_OF(, VQ_CACHED_LEVELS(vigra::UInt16))
