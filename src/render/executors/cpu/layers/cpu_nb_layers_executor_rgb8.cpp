// The CPU whole-image layer executor for 8-bit layered renders.
#include "render/executors/cpu/layers/cpu_nb_layers_executor_impl.h"

template class VigraPanoRender::CPUNBLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
