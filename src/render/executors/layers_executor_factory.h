#pragma once
// The layer executors that the layered engine tries, by kind: the GPU whole-image one, the CPU
// whole-image one and the CPU strip-wise one, each built with the engine's outputs, listener
// and (GPU) GPU request.
//
// Threads: the render job's thread, like the executors.
#include <functional>
#include <memory>

#include <vigra/sized_int.hxx>

#include "render/executors/pano_executor.h"

namespace VigraPanoRender {

enum class LayerExecutorKind { kGpuWhole, kCpuWhole, kCpuStrips };

template <class T>
using CachedLayersExecutor = LayersPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;
template <class T>
using LayersExecutorPtr = std::unique_ptr<CachedLayersExecutor<T>>;
// Builds the executor of one kind; null counts as one whose initialize failed.
template <class T>
using LayersExecutorFactory =
    std::function<LayersExecutorPtr<T>(LayerExecutorKind kind, LayersPanoRenderEngine<T>& engine)>;

template <class T>
LayersExecutorPtr<T> CreateLayersPanoCreationExecutor(LayerExecutorKind kind,
                                                      LayersPanoRenderEngine<T>& engine);

}  // namespace VigraPanoRender

extern template VigraPanoRender::LayersExecutorPtr<vigra::UInt8>
VigraPanoRender::CreateLayersPanoCreationExecutor(VigraPanoRender::LayerExecutorKind,
                                                  LayersPanoRenderEngine<vigra::UInt8>&);
extern template VigraPanoRender::LayersExecutorPtr<vigra::UInt16>
VigraPanoRender::CreateLayersPanoCreationExecutor(VigraPanoRender::LayerExecutorKind,
                                                  LayersPanoRenderEngine<vigra::UInt16>&);
