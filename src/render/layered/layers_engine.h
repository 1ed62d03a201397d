#pragma once
// The layered render: photos already rendered one per panorama-sized layer (image and
// coverage alpha, all of the size of layer 0) are blended by multi-band pyramids into one
// panorama. Each layer owns the part of the panorama its mosaic mask gives it: the caller's
// masks, or masks computed at the 800-pixel working size. The engine plans the pyramid and
// hands the job to its layer executors: the GPU whole-image one when a GPU is requested, then
// the CPU whole-image one, then the CPU strip-wise one. An executor that fails to initialize
// is replaced by the next; one that fails to execute (other than by cancellation) too, after
// the output is cleared. Lines printed: "\t Do seam success...\n" and "\t seam success.\n"
// around the mask computation, "GPU_NB prior\n" or "CPU_NB prior\n" before the attempts.
//
// Cancellation ("LAYER-PanoRender cancelled!", std::runtime_error) passes through, as do
// allocation failures and image preconditions of the mask steps.
//
// Threads: one engine is used by the render job's thread; the steps parallelise inside.
#include <cstddef>
#include <optional>
#include <vector>

#include <vigra/sized_int.hxx>

#include "oclgpubaseitem/gpu_device_info.h"
#include "render/executors/layers_executor_factory.h"
#include "render/executors/pano_executor.h"
#include "render/records/render_listeners.h"
#include "render/records/render_records.h"

template <class T>
class LayersPanoRenderEngine {
 public:
  using Listener = zedadudazev::PanoRender::LayersPanoRenderProgressListener;
  using Factory = VigraPanoRender::LayersExecutorFactory<T>;

  // None of the pointers is owned; masks and listener may be null. Given masks (a non-empty
  // list) are copied now, each at the size of the first: a smaller one raises
  // vigra::PreconditionViolation ("srcImageRange(): ROI rectangle outside image.").
  LayersPanoRenderEngine(std::vector<RenderImage<T>>* layers, RenderImage<T>* output,
                         const std::vector<MaskImageRef<T>>* masks, Listener* listener,
                         GpuDeviceInfo* gpu);
  LayersPanoRenderEngine(const LayersPanoRenderEngine&) = delete;
  LayersPanoRenderEngine& operator=(const LayersPanoRenderEngine&) = delete;

  // Computes the mosaic masks when none were given and plans the pyramid. False for fewer than
  // two layers, and (with an error line) for a mask list that is neither empty nor one mask
  // per layer.
  bool Initialize();
  // The result of the executor that finished; false when none did. The factory defaults to
  // CreateLayersPanoCreationExecutor; it is not asked for the GPU executor without a GPU
  // request.
  bool RenderWithFallback(const Factory& factory = {});
  // The kind of the executor whose execute succeeded in the last RenderWithFallback; empty
  // when none did.
  std::optional<VigraPanoRender::LayerExecutorKind> BlendedBy() const { return blendedBy_; }
  // Frees the masks and the level tables; the layers and the output belong to the caller.
  void Release();
  // Moves layer i's pixels to its swap files and gives their memory back; the next read brings
  // them in again, unchanged. For an executor whose own copy of the layers takes host memory.
  // Only while no other thread uses the layer; a failed write throws and leaves the pixels in
  // memory.
  void ParkLayer(std::size_t i);

  // Read access for the executors.
  std::size_t LayerCount() const { return layers_ ? layers_->size() : 0; }
  const RenderImage<T>& Layer(std::size_t i) const { return (*layers_)[i]; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int HalfWidth() const { return halfWidth_; }
  int HalfHeight() const { return halfHeight_; }
  int PyramidLevels() const { return pyramidLevels_; }
  // pyramidLevels + 1 entries; level 0 is the layer size.
  const int* LevelWidths() const { return levelWidths_.data(); }
  const int* LevelHeights() const { return levelHeights_.data(); }
  const std::vector<MaskImageRef<T>>& MosaicMasks() const { return mosaicMasks_; }
  // Layer i's mosaic mask; the 1 x 1 mask of value 0 while the engine holds none.
  const MaskImageRef<T>& MosaicMaskOf(std::size_t i) const;
  VigraPanoRender::CachedPanoImage<T>* PanoImage() const { return panoImage_; }
  VigraPanoRender::CachedPanoAlpha<T>* PanoAlpha() const { return panoAlpha_; }
  Listener* ProgressListener() const { return listener_; }
  GpuDeviceInfo* Gpu() const { return gpu_; }

 private:
  void ComputeMasks();
  void ClearOutput();

  std::vector<RenderImage<T>>* layers_;
  std::vector<MaskImageRef<T>> mosaicMasks_;
  std::vector<int> levelWidths_, levelHeights_;
  int pyramidLevels_ = 0;
  int width_ = 0, height_ = 0;
  int halfWidth_ = 0, halfHeight_ = 0;
  MaskImageRef<T> emptyMask_;
  VigraPanoRender::CachedPanoImage<T>* panoImage_;
  VigraPanoRender::CachedPanoAlpha<T>* panoAlpha_;
  GpuDeviceInfo* gpu_;
  Listener* listener_;
  std::optional<VigraPanoRender::LayerExecutorKind> blendedBy_;
};

extern template class LayersPanoRenderEngine<vigra::UInt8>;
extern template class LayersPanoRenderEngine<vigra::UInt16>;
