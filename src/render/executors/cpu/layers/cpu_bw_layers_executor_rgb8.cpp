// The CPU strip-wise layer executor for 8-bit layered renders.
#include "render/executors/cpu/layers/cpu_bw_layers_executor_impl.h"

template class VigraPanoRender::CPUBWLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
