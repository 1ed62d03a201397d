// The GPU layer executor for 16-bit layered renders.
#include "render/executors/gpu/gpu_layers_executor_impl.h"

template class VigraPanoRender::GPUNBLayersPanoCreationExecutor<vigra::UInt16>;
