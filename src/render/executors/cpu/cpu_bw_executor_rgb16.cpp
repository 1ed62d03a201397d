// The CPU strip-wise multi-band executor for 16-bit renders.
#include "render/executors/cpu/cpu_bw_executor_impl.h"

template class VigraPanoRender::CPUBWPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
