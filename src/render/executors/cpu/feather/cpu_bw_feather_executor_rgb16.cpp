// The CPU strip-wise feather executor for 16-bit renders.
#include "render/executors/cpu/feather/cpu_bw_feather_executor_impl.h"

template class VigraPanoRender::CPUBWFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
