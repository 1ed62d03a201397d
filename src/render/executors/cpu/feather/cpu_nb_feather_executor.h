#pragma once
// CPU whole-image feather executor (render mode 0 with feather blending): every photo is
// projected into a render-sized in-memory image, multiplied by its feather weights (the
// director's working-size feather mask stretched to the panorama) and added into one weighted
// colour sum and one weight sum; after the last photo every pixel becomes sum / weight. No
// pyramids and no virtual zenith or nadir.
//
// Everything of render size stays in memory; initialize checks that it fits and any exception
// (allocation, cancellation, image precondition) makes initialize or execute answer false, so
// the mode loop falls back to its next mode. Photos of different sizes are read at their own
// size: the photo buffers take the largest photo.
//
// Output: the weighted mean where some weight reached a pixel, with full alpha; black and
// transparent elsewhere. A single photo is its plain projection.
//
// Threads: as every executor (pano_executor.h); the per-pixel loops are OpenMP loops over rows
// of in-memory images. Cached images (photos, outputs) are touched only on the calling thread.
#include <cstdint>

#include <vigra/basicimage.hxx>

#include "render/executors/cpu/feather/feather_steps.h"
#include "render/executors/pano_executor.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class CPUNBFBPanoCreationExecutor : public PanoCreationExecutor<ImageType, AlphaType> {
 public:
  using Base = PanoCreationExecutor<ImageType, AlphaType>;
  using T = typename Base::Sample;
  using Director = typename Base::Director;
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  using Rgb = vigra::RGBValue<T>;
  using RgbImage = vigra::BasicImage<Rgb>;
  using Mask = vigra::BasicImage<T>;
  using Sum = FeatherSumOf<T>;
  using SumImage = vigra::BasicImage<Sum>;
  using RgbSumImage = vigra::BasicImage<vigra::RGBValue<Sum>>;

  CPUNBFBPanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha,
                              Listener* listener);

  bool initialize() override;
  bool execute() override;

  // Projects photo i and adds it, weighted, into the sums (a single photo goes straight into
  // the outputs). True, also for a photo that misses the render area; false when the director
  // has no feather weights for it; other failures are exceptions.
  bool ProjectAndBlendImage(int i);
  // featherMask := photo i's feather weights over its box, from the working-size feather mask
  // stretched to the full panorama and cut at the crop window. False when the director has no
  // feather mask for the photo.
  bool BuildFeatherMask(int i);
  // Over the box of the photo projected last: where the projection does not reach, the weights
  // become 0; where it covers fully, the coverage mask becomes full. (Outside the box neither
  // is read for the photo.)
  bool UpdateMasks(const Mask& projectedMask);

  // Bytes the buffers of initialize and the temporaries of execute need at most.
  uint64_t RequiredBytes() const;

  // Read access for tests and diagnostics.
  int Progress() const { return static_cast<int>(progress); }
  int ProgressStep() const { return progressStep; }
  const Mask& FeatherMask() const { return featherMask; }
  const Mask& CoverageMask() const { return coverageMask; }
  const SumImage& FeatherWeights() const { return featherWeights; }
  const RgbSumImage& FeatherSums() const { return featherSums; }

 private:
  void Report(int percent);
  void CheckCancel();

  Listener* listener;
  int progressStep = 0;
  unsigned int progress = 0;

  RgbImage srcImage;
  Mask srcAlpha;
  // The current photo's projection. Only the photo's box is written, so between photos only the
  // previous photo's box is cleared.
  RgbImage projected;
  Mask projectedMask;
  Mask featherMask;
  Mask coverageMask;
  SumImage featherWeights;
  RgbSumImage featherSums;
  // Milliseconds spent projecting, building masks, and accumulating and normalising.
  float projMs = 0, featherMs = 0, maskMs = 0;
  IntRect photoBox{0, 0, -1, -1};  // of the photo projected last
  IntRect written{0, 0, -1, -1};   // what the projection holds: the last projected box
};

template <class T>
using CachedCPUNBFBPanoCreationExecutor =
    CPUNBFBPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;

}  // namespace VigraPanoRender

extern template class VigraPanoRender::CPUNBFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>, VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
extern template class VigraPanoRender::CPUNBFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
