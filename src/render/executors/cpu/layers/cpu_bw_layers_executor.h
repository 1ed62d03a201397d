#pragma once
// CPU strip-wise layer executor, the layered render's last resort: it blends layers of any size
// with the pixels of the whole-image layer executor, keeping every layer-sized image, mask and
// pyramid level in cached (disk-backed) images and only strips of rows in memory. Each layer is
// copied into temporary cached images (the pyramid overwrites its level-0 images), its blend
// mask built from its mosaic mask and cut to its alpha, and its pyramid added band by band over
// the box where its alpha is set; after the last layer the pyramid is normalised and collapsed
// band by band straight into the output, always wrapping around horizontally. The output alpha
// is full where some layer's blend mask is set and its alpha full.
//
// Strips: block lines = min(H, floor(F / (3 W))), F the strip budget (30 MiB, half of it for
// 16-bit samples), at least 1; up lines = min(H, 2 x block lines + 5). Memory beyond the cached
// images' budget: while layers are added the W x block lines and W x up lines strips (about ten
// times the strip budget: the up lines hold accumulators), then the W x block lines strips and
// the collapse's band buffers.
//
// Progress: 21 and 23 from initialize, then per layer the running percent (from 25) and, inside
// the layer, that percent plus one step and plus two thirds of a step; then at least 90, at
// least 95 and 100. Nothing is caught: a cancellation ("LAYER-PanoRender cancelled!"), an
// allocation failure or an image precondition leaves initialize or execute as an exception.
//
// Threads: as every executor (pano_executor.h); OpenMP loops run over in-memory strips only.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "panocoordstrans/panocoordstrans.h"
#include "render/executors/layers_executor_factory.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class CPUBWLayersPanoCreationExecutor : public LayersPanoCreationExecutor<ImageType, AlphaType> {
 public:
  using Base = LayersPanoCreationExecutor<ImageType, AlphaType>;
  using T = typename Base::Sample;
  using Engine = typename Base::Engine;
  using Listener = zedadudazev::PanoRender::LayersPanoRenderProgressListener;
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;
  using CachedRgb = vigra::CachedFileImage<Rgb>;
  using CachedMask = vigra::CachedFileImage<T>;
  using CachedAccum = vigra::CachedFileImage<Accum>;
  using CachedWeight = vigra::CachedFileImage<Weight>;
  using RgbStrip = vigra::BasicImage<Rgb>;
  using MaskStrip = vigra::BasicImage<T>;
  using AccumStrip = vigra::BasicImage<Accum>;
  using WeightStrip = vigra::BasicImage<Weight>;

  static constexpr int kBlockMB = 30;

  CPUBWLayersPanoCreationExecutor(Engine* engine, ImageType* panoImage, AlphaType* panoAlpha,
                                  Listener* listener);

  bool initialize() override;
  bool execute() override;

  // Adds layer i into the pyramid and marks its coverage in the output alpha. True; failures
  // are exceptions.
  bool BlendLayer(int i);

  // Another strip budget than kBlockMB MiB, before initialize (tests force many strips).
  void SetBlockMB(int megabytes) { blockMB = megabytes; }

  // Read access for tests and diagnostics.
  int Progress() const { return progress; }
  int ProgressStep() const { return progressStep; }
  int BlockMB() const { return blockMB; }
  int BlockLines() const { return blockLines; }
  int UpLines() const { return upLines; }
  const std::vector<CachedAccum>& Pyramid() const { return pyramid; }

 private:
  void Report(int percent);
  void CheckCancel();
  // Layer i into the two temporaries; returns the box where its alpha is set (empty: none).
  IntRect CopyLayer(int i, CachedRgb& image, CachedMask& alpha);
  // blendMask := layer i's mosaic mask at the layer size, over the box.
  void CreateBlendMask(int i, const IntRect& box);
  // The blend mask cut to the alpha, the output alpha marked, over the box.
  void UpdateBlendMask(const CachedMask& alpha, const IntRect& box);

  Listener* listener;
  int progressStep = 0;
  int progress = 0;
  int blockMB = kBlockMB;
  int blockLines = 0;
  int upLines = 0;

  CachedMask blendMask;
  CachedRgb halfImage;
  CachedMask halfMask;
  CachedMask halfBlendMask;
  std::vector<CachedAccum> pyramid;
  std::vector<CachedWeight> pyramidWeights;
  RgbStrip stripImage;
  MaskStrip stripMask;
  MaskStrip maskStrip;  // the third mask band of the mask update
  RgbStrip upStripImage;
  MaskStrip upStripMask;
  AccumStrip upStripLevel;
  WeightStrip upStripWeights;

  // The engine's level sizes in the form the pyramid operations take.
  std::vector<uint32_t> levelWidths, levelHeights;
};

template <class T>
using CachedCPUBWLayersPanoCreationExecutor =
    CPUBWLayersPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;

}  // namespace VigraPanoRender

extern template class VigraPanoRender::CPUBWLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>, VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
extern template class VigraPanoRender::CPUBWLayersPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
