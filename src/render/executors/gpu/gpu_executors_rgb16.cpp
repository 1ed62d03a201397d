/*
 * Instantiates the strip projector, the executor base and the four panorama executors for 16-bit
 * samples, so that their template bodies are compiled here; a further class template of this
 * family needs its own line.
 */
#include "render/executors/gpu/gpu_executors_impl.h"
#include "render/executors/gpu/gpu_bwfb_executor_impl.h"
#include "render/executors/gpu/gpu_strip_projector_impl.h"
#include "render/executors/gpu/gpu_nb_executor_impl.h"
#include "render/executors/gpu/gpu_nbfb_executor_impl.h"

template class VigraPanoRender::GpuStripProjector<vigra::UInt16>;
template class VigraPanoRender::GpuExecutorBase<vigra::UInt16>;
template class VigraPanoRender::GPUNBPanoCreationExecutor<vigra::UInt16>;
template class VigraPanoRender::GPUNBFBPanoCreationExecutor<vigra::UInt16>;
template class VigraPanoRender::GPUBWPanoCreationExecutor<vigra::UInt16>;
template class VigraPanoRender::GPUBWFBPanoCreationExecutor<vigra::UInt16>;
