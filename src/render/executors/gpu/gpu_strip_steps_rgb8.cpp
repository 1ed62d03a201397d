/*
 * Instantiates the strip-wise GPU steps for 8-bit samples.
 */
#include "render/executors/gpu/gpu_strip_steps_impl.h"

template class VigraPanoRender::GpuStripSteps<vigra::UInt8>;
