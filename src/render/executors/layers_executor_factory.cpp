/*
 * Turns a LayerExecutorKind into a concrete layer executor wired to the engine's output image,
 * alpha and listener, plus the GPU request for the GPU kind. RenderWithFallback in the layered
 * engine calls it when it was given no factory of its own, then runs initialize and execute on
 * what it gets. Nothing is rendered or initialized here.
 */
#include "render/executors/layers_executor_factory.h"

#include "render/executors/cpu/layers/cpu_bw_layers_executor.h"
#include "render/executors/cpu/layers/cpu_nb_layers_executor.h"
#include "render/executors/gpu/gpu_layers_executor.h"
#include "render/layered/layers_engine.h"

namespace VigraPanoRender {

template <class T>
LayersExecutorPtr<T> CreateLayersPanoCreationExecutor(LayerExecutorKind kind,
                                                      LayersPanoRenderEngine<T>& engine) {
  CachedPanoImage<T>* image = engine.PanoImage();
  CachedPanoAlpha<T>* alpha = engine.PanoAlpha();
  switch (kind) {
    case LayerExecutorKind::kGpuWhole:
      return std::make_unique<GPUNBLayersPanoCreationExecutor<T>>(
          &engine, image, alpha, engine.ProgressListener(), engine.Gpu());
    case LayerExecutorKind::kCpuWhole:
      return std::make_unique<CachedCPUNBLayersPanoCreationExecutor<T>>(
          &engine, image, alpha, engine.ProgressListener());
    case LayerExecutorKind::kCpuStrips:
      return std::make_unique<CachedCPUBWLayersPanoCreationExecutor<T>>(
          &engine, image, alpha, engine.ProgressListener());
  }
  // Reached only by a value outside the three enumerators; the engine treats the null like a
  // failed initialize.
  return nullptr;
}

// The header declares these two instances extern, so another sample type needs a line in both
// places.
template LayersExecutorPtr<vigra::UInt8> CreateLayersPanoCreationExecutor(
    LayerExecutorKind, LayersPanoRenderEngine<vigra::UInt8>&);
template LayersExecutorPtr<vigra::UInt16> CreateLayersPanoCreationExecutor(
    LayerExecutorKind, LayersPanoRenderEngine<vigra::UInt16>&);

}  // namespace VigraPanoRender
