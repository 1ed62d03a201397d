// The CPU whole-image feather executor for 16-bit renders.
#include "render/executors/cpu/feather/cpu_nb_feather_executor_impl.h"

template class VigraPanoRender::CPUNBFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
