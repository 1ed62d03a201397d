// Strip-wise pyramid update of 16-bit renders.
#include "render/pyramid/strip_update_impl.h"

VQ_STRIP_STEP_INSTANCES_16()
