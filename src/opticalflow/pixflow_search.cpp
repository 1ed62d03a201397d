// The flow seeded by a coarse-level patch search ("pixflow_search_20").
#include "opticalflow/pixflow_impl.h"

namespace surround360::optical_flow {

template class PixFlow<0, 20>;

}  // namespace surround360::optical_flow
