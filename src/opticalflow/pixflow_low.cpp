// The flow without coarse-level search ("pixflow_low").
#include "opticalflow/pixflow_impl.h"

namespace surround360::optical_flow {

template class PixFlow<0, 0>;

}  // namespace surround360::optical_flow
