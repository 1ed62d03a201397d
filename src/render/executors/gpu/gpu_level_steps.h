#pragma once
// The whole-level kernel steps that the GPU layer executor runs level by level: each treats a
// whole four-channel level in device memory as one strip (tops 0), runs on queue 0 of the
// environment without events, and is true only when the kernel was enqueued (a result of
// exactly 0.0).
//
// Threads: the render job's thread.
#include <CL/cl.h>

#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"

namespace VigraPanoRender {

// The wrapper set to run next on queue 0 of `env`, without events.
template <class K>
K& OnFirstQueue(OCLGPUEnv& env, K& kernel) {
  kernel.SetCommandQueue(env.GetCommandQueue(0));
  kernel.SetEvents(nullptr, 0, nullptr);
  return kernel;
}

bool DownSampleMaskLevel(OCLGPUEnv& env, GaussianDownSampleMaskBlockWiseKernel& kernel, cl_mem src,
                         cl_mem dst, cl_uint srcPitch, cl_uint dstPitch, cl_uint srcWidth,
                         cl_uint srcHeight, cl_uint dstWidth, cl_uint dstHeight, bool wrap);
bool DownSampleImageLevel(OCLGPUEnv& env, GaussianDownSampleImageBlockWiseKernel4& kernel,
                          cl_mem src, cl_mem dst, cl_uint srcPitch, cl_uint dstPitch,
                          cl_uint srcWidth, cl_uint srcHeight, cl_uint dstWidth,
                          cl_uint dstHeight, bool wrap);
// accumulator += (fine - expand(coarse)) x blend, the weight in the fourth component.
bool AddLaplacianLevel(OCLGPUEnv& env, AddLaplacianLayerToPyramidBlockWiseKernel4& kernel,
                       cl_mem coarse, cl_mem fine, cl_mem blend, cl_mem accum, cl_uint coarseWidth,
                       cl_uint coarseHeight, cl_uint fineWidth, cl_uint fineHeight,
                       cl_uint coarsePitch, cl_uint finePitch, cl_uint accumPitch, bool wrap);
// The coarsest level weighted by its blend mask into the top accumulator level.
bool AddGaussianTopLevel(OCLGPUEnv& env, AddGaussianLayerToPyramidKernel& kernel, cl_mem image,
                         cl_mem blend, cl_mem accum, cl_int width, cl_int height,
                         cl_int imagePitch, cl_int accumWidth);

}  // namespace VigraPanoRender
