/*
 * Runs one pyramid kernel over a complete level on queue 0 and turns the wrapper's result into a
 * bool. Sizes and pitches pass through unchanged. True does not mean that the kernel has finished,
 * so a caller finishes the queue before it uses the result on the host.
 */
#include "render/executors/gpu/gpu_level_steps.h"

namespace VigraPanoRender {

bool DownSampleMaskLevel(OCLGPUEnv& env, GaussianDownSampleMaskBlockWiseKernel& kernel, cl_mem src,
                         cl_mem dst, cl_uint srcPitch, cl_uint dstPitch, cl_uint srcWidth,
                         cl_uint srcHeight, cl_uint dstWidth, cl_uint dstHeight, bool wrap) {
  // Run takes the sizes before the pitches, the reverse of this function's parameters; all are
  // cl_uint, so a swapped pair would still compile.
  return OnFirstQueue(env, kernel).Run(src, dst, srcWidth, srcHeight, dstWidth, dstHeight,
                                       srcPitch, dstPitch, 0, 0, wrap) == 0.0f;
}

bool DownSampleImageLevel(OCLGPUEnv& env, GaussianDownSampleImageBlockWiseKernel4& kernel,
                          cl_mem src, cl_mem dst, cl_uint srcPitch, cl_uint dstPitch,
                          cl_uint srcWidth, cl_uint srcHeight, cl_uint dstWidth,
                          cl_uint dstHeight, bool wrap) {
  return OnFirstQueue(env, kernel).Run(src, dst, srcWidth, srcHeight, dstWidth, dstHeight,
                                       srcPitch, dstPitch, 0, 0, wrap) == 0.0f;
}

bool AddLaplacianLevel(OCLGPUEnv& env, AddLaplacianLayerToPyramidBlockWiseKernel4& kernel,
                       cl_mem coarse, cl_mem fine, cl_mem blend, cl_mem accum, cl_uint coarseWidth,
                       cl_uint coarseHeight, cl_uint fineWidth, cl_uint fineHeight,
                       cl_uint coarsePitch, cl_uint finePitch, cl_uint accumPitch, bool wrap) {
  // Here the coarse size leads, unlike in the downsampling calls, where the finer source does.
  return OnFirstQueue(env, kernel).Run(coarse, fine, blend, accum, coarseWidth, coarseHeight,
                                       fineWidth, fineHeight, coarsePitch, finePitch, accumPitch,
                                       0, 0, wrap) == 0.0f;
}

bool AddGaussianTopLevel(OCLGPUEnv& env, AddGaussianLayerToPyramidKernel& kernel, cl_mem image,
                         cl_mem blend, cl_mem accum, cl_int width, cl_int height,
                         cl_int imagePitch, cl_int accumWidth) {
  // This kernel takes no strip tops and no wrap flag, and its sizes are signed.
  return OnFirstQueue(env, kernel).Run(image, blend, accum, width, height, imagePitch,
                                       accumWidth) == 0.0f;
}

}  // namespace VigraPanoRender
