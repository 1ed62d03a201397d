/*
 * Picks the executor for one rendering mode and blend mode, and works out how much progress a CPU
 * executor adds per photo. The choice is made in two steps, first by mode and then by feather or
 * multi-band, and all eight classes receive the same director, outputs and listener. Nothing is
 * initialized here: the caller does that on the returned object and moves on to another mode when
 * it gets null.
 */
#include "render/executors/pano_executor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/feather/cpu_bw_feather_executor.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/gpu/gpu_executors.h"

namespace VigraPanoRender {

// Gives 9 for 7 photos (60 / 7 = 8.57, rounded up) and 3 for 20; for 30 the quotient is 2, which
// the floor raises to 3. Zero photos must be answered before the division, since the infinite
// quotient could not be converted to int.
int CpuProgressStep(unsigned int imageCount) {
  if (imageCount == 1) return 75;
  if (imageCount == 0) return 3;
  const float share = std::ceil(60.0f / static_cast<float>(imageCount));
  return std::max(3, static_cast<int>(share));
}

template <class T>
PanoExecutorPtr<T> CreatePanoCreationExecutor(int mode, PanoDirector<T>& director) {
  const bool feather = director.outputParams->blendMode != 0;
  CachedPanoImage<T>* image = director.panoImage;
  CachedPanoAlpha<T>* alpha = director.panoAlpha;
  GpuDeviceInfo* gpu = director.renderGpu;
  switch (mode) {
    case kRenderModeCpuWhole:
      if (feather)
        return std::make_unique<CachedCPUNBFBPanoCreationExecutor<T>>(&director, image, alpha,
                                                                      director.renderListener);
      return std::make_unique<CachedCPUNBPanoCreationExecutor<T>>(&director, image, alpha,
                                                                  director.renderListener);
    case kRenderModeCpuStrips:
      if (feather)
        return std::make_unique<CachedCPUBWFBPanoCreationExecutor<T>>(&director, image, alpha,
                                                                      director.renderListener);
      return std::make_unique<CachedCPUBWPanoCreationExecutor<T>>(&director, image, alpha,
                                                                  director.renderListener);
    case kRenderModeGpuWhole:
      // Tested before either GPU class is built, so both blend modes are covered by the one check.
      if (!gpu) return nullptr;  // the GPU executors need a device to ask for
      if (feather)
        return std::make_unique<GPUNBFBPanoCreationExecutor<T>>(&director, image, alpha,
                                                                director.renderListener, gpu);
      return std::make_unique<GPUNBPanoCreationExecutor<T>>(&director, image, alpha,
                                                            director.renderListener, gpu);
    case kRenderModeGpuStrips:
      if (!gpu) return nullptr;
      if (feather)
        return std::make_unique<GPUBWFBPanoCreationExecutor<T>>(&director, image, alpha,
                                                                director.renderListener, gpu);
      return std::make_unique<GPUBWPanoCreationExecutor<T>>(&director, image, alpha,
                                                            director.renderListener, gpu);
    default:
      return nullptr;
  }
}

// These match the extern declarations in the header; callers link against them because the
// template body is visible only here.
template PanoExecutorPtr<vigra::UInt8> CreatePanoCreationExecutor(int, PanoDirector<vigra::UInt8>&);
template PanoExecutorPtr<vigra::UInt16> CreatePanoCreationExecutor(int,
                                                                   PanoDirector<vigra::UInt16>&);

}  // namespace VigraPanoRender
