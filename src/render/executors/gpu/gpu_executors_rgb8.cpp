/*
 * Instantiates the strip projector, the executor base and the four panorama executors for 8-bit
 * samples; the list matches the 16-bit one, and a class added to one depth has to be added to
 * both.
 */
#include "render/executors/gpu/gpu_executors_impl.h"
#include "render/executors/gpu/gpu_bwfb_executor_impl.h"
#include "render/executors/gpu/gpu_strip_projector_impl.h"
#include "render/executors/gpu/gpu_nb_executor_impl.h"
#include "render/executors/gpu/gpu_nbfb_executor_impl.h"

template class VigraPanoRender::GpuStripProjector<vigra::UInt8>;
template class VigraPanoRender::GpuExecutorBase<vigra::UInt8>;
template class VigraPanoRender::GPUNBPanoCreationExecutor<vigra::UInt8>;
template class VigraPanoRender::GPUNBFBPanoCreationExecutor<vigra::UInt8>;
template class VigraPanoRender::GPUBWPanoCreationExecutor<vigra::UInt8>;
template class VigraPanoRender::GPUBWFBPanoCreationExecutor<vigra::UInt8>;
