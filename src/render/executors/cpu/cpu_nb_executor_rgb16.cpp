// The CPU whole-image multi-band executor for 16-bit renders.
#include "render/executors/cpu/cpu_nb_executor_impl.h"

template class VigraPanoRender::CPUNBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
