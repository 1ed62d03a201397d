// The CPU strip-wise feather executor for 8-bit renders.
#include "render/executors/cpu/feather/cpu_bw_feather_executor_impl.h"

template class VigraPanoRender::CPUBWFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
