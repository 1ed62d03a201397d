#pragma once
// CPU whole-image layer executor: the layers of a layered render (already in panorama space)
// are blended by one in-memory accumulation pyramid. Each layer's blend mask is its mosaic mask
// at the layer size, cut to where the layer has pixels; after the last layer the pyramid is
// normalised and collapsed, always wrapping around horizontally, under the coverage: full
// where some layer's blend mask is set and its alpha full. That coverage is the output alpha,
// as the strip-wise layer executor makes it, so both give the same image and alpha.
//
// Progress: per layer the running percent (from 0; it advances by a third, two thirds and a
// whole step per layer, capped at 70), then 70, 90, 95, 100. Everything of layer size is in
// memory; initialize checks that it fits. Any exception (allocation, cancellation, a layer
// smaller than the first) makes initialize or execute answer false.
//
// Threads: as every executor (pano_executor.h); the per-pixel loops are OpenMP loops over rows
// of in-memory images, cached layers and outputs are touched on the calling thread only.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/executors/layers_executor_factory.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class CPUNBLayersPanoCreationExecutor : public LayersPanoCreationExecutor<ImageType, AlphaType> {
 public:
  using Base = LayersPanoCreationExecutor<ImageType, AlphaType>;
  using T = typename Base::Sample;
  using Engine = typename Base::Engine;
  using Listener = zedadudazev::PanoRender::LayersPanoRenderProgressListener;
  using Rgb = vigra::RGBValue<T>;
  using RgbImage = vigra::BasicImage<Rgb>;
  using Mask = vigra::BasicImage<T>;
  using AccumImage = vigra::BasicImage<VQ::Render::AccumRgbOf<T>>;
  using WeightImage = vigra::BasicImage<VQ::Render::WeightOf<T>>;

  CPUNBLayersPanoCreationExecutor(Engine* engine, ImageType* panoImage, AlphaType* panoAlpha,
                                  Listener* listener);

  bool initialize() override;
  bool execute() override;

  // blendMask := layer i's mosaic mask at the layer size. True.
  bool CreateBlendMask(int i);
  // Cuts blendMask to the layer's alpha and marks the coverage where the cut mask is set and the
  // alpha full. True.
  bool UpdateBlendMask(const Mask& layerAlpha);

  // Bytes the buffers of initialize and the temporaries of execute need at most.
  uint64_t RequiredBytes() const;

  // Read access for tests and diagnostics.
  int Progress() const { return progress; }
  int ProgressStep() const { return progressStep; }
  const Mask& CoverageMask() const { return coverageMask; }
  const Mask& BlendMask() const { return blendMask; }

 private:
  void Report(int percent);
  void CheckCancel();

  int progressStep = 0;
  int progress = 0;
  Mask coverageMask;
  RgbImage halfImage;
  Mask halfMask;
  Mask blendMask;
  Mask halfBlendMask;
  std::vector<AccumImage> pyramid;
  std::vector<WeightImage> pyramidWeights;
  Listener* listener;

  // The engine's level sizes in the form the pyramid operations take.
  std::vector<uint32_t> levelWidths, levelHeights;
};

template <class T>
using CachedCPUNBLayersPanoCreationExecutor =
    CPUNBLayersPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;

}  // namespace VigraPanoRender

extern template class VigraPanoRender::CPUNBLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>, VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
extern template class VigraPanoRender::CPUNBLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
