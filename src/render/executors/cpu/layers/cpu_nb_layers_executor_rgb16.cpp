// The CPU whole-image layer executor for 16-bit layered renders.
#include "render/executors/cpu/layers/cpu_nb_layers_executor_impl.h"

template class VigraPanoRender::CPUNBLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
