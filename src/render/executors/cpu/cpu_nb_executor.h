#pragma once
// CPU whole-image multi-band executor (render mode 0): every photo is projected into a
// render-sized in-memory image, its Laplacian pyramid is added, weighted by its blend mask, into
// one accumulation pyramid, and after the last photo the pyramid is normalised and collapsed
// into the output. When the director asks for a virtual zenith or nadir, each photo is also
// resampled into a square view of the pole, blended there by pyramids of their own, and the
// view replaces the panorama rows around the pole at the end.
//
// Everything of render size stays in memory; initialize checks that it fits and any exception
// (allocation, cancellation, image precondition) makes initialize or execute answer false, so
// the mode loop falls back to its next mode. Photos of different sizes are read at their own
// size: the photo buffers take the largest photo.
//
// Threads: as every executor (pano_executor.h); the per-pixel loops are OpenMP loops over rows
// of in-memory images. Cached images (photos, outputs) are touched only on the calling thread.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/executors/cpu/executor_buffers.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/executors/pano_executor.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class CPUNBPanoCreationExecutor : public PanoCreationExecutor<ImageType, AlphaType> {
 public:
  using Base = PanoCreationExecutor<ImageType, AlphaType>;
  using T = typename Base::Sample;
  using Director = typename Base::Director;
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  using Rgb = vigra::RGBValue<T>;
  using RgbImage = vigra::BasicImage<Rgb>;
  using Mask = vigra::BasicImage<T>;
  using AccumImage = vigra::BasicImage<VQ::Render::AccumRgbOf<T>>;
  using WeightImage = vigra::BasicImage<VQ::Render::WeightOf<T>>;

  CPUNBPanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha,
                            Listener* listener);

  bool initialize() override;
  bool execute() override;

  // Projects photo i and adds it into the pyramids (a single photo goes straight into the
  // outputs). True, also for a photo that misses the render area; failures are exceptions.
  bool ProjectAndBlendImage(int i);
  // blendMask := photo i's seam mask, stretched to the full panorama and cut to the window.
  bool CreateMask(int i);
  // Cuts blendMask to the projected coverage and marks fully covered pixels in coverageMask;
  // a pixel the photo covers fully without blending it is marked kUnassigned until a photo
  // takes it.
  bool UpdateMasks(const Mask& projectedMask);
  // Seams are cut at the working scale, so along a photo's edge a working pixel can go to a
  // photo that does not reach all the full-size pixels under it while a neighbour does. Each
  // such pixel is blended from the first photo that covers it; none stays empty. The photo is
  // projected and added to the pyramid over a box around the pixels it takes, wide enough at
  // every level that the pyramid gets what a whole-window pass would give it. A photo goes into
  // the pole views whole, and only when a view meets a pixel it takes.
  void BlendUnassignedPixels();
  // Hand-over boxes on (the default) or off (the whole window for every photo: the reference
  // the boxes must equal).
  void SetHandOverInBoxes(bool on) { handOverInBoxes = on; }
  // The level-0 boxes of the last hand-over (ends inclusive), one per photo that took pixels.
  const std::vector<IntRect>& HandOverBoxes() const { return handOverBoxes; }

  static constexpr T kUnassigned = kUnassignedCoverage<T>;

  // Bytes the buffers of initialize and the temporaries of execute need at most.
  uint64_t RequiredBytes() const;

  // Read access for tests and diagnostics.
  int Progress() const { return static_cast<int>(progress); }
  int ProgressStep() const { return progressStep; }
  const Mask& CoverageMask() const { return coverageMask; }
  const Mask& BlendMask() const { return blendMask; }
  bool HasVirtualViewBuffers() const { return !zenithPyramid.empty(); }

 private:
  void Report(int percent);
  void CheckCancel();
  void AccumulateVirtualView(bool zenith, const RgbImage& projected, const Mask& projectedMask);
  void FinishVirtualView(bool zenith, RgbImage& pano);
  // Photo i's box in render coordinates, right and bottom exclusive; false when the photo
  // misses the render window.
  bool PhotoBox(int i, int& x0, int& y0, int& x1, int& y1) const;
  // Photo i projected into the render window, with its exposure gain: false when the photo
  // misses the window. Both images are cleared first.
  bool ProjectPhoto(int i, RgbImage& projected, Mask& projectedMask, bool report);
  // Adds the projected photo, weighted by blendMask, to the pyramids and pole views; the
  // pyramid overwrites all three level-0 images. `report` sends the photo's progress step.
  void BlendProjected(RgbImage& projected, Mask& projectedMask, bool report);
  // The hand-over of photo i over a box around the unassigned pixels of its box `photoBox`
  // (inclusive, not empty); the pixels it took.
  long long HandOverInBox(int i, const IntRect& photoBox, RgbImage& projected,
                          Mask& projectedMask);

  Listener* listener;
  bool handOverInBoxes = true;
  std::vector<IntRect> handOverBoxes;
  int progressStep = 0;
  unsigned int progress = 0;

  RgbImage srcImage;
  Mask srcAlpha;
  RgbImage halfImage;
  Mask halfMask;
  Mask blendMask;
  Mask halfBlendMask;
  Mask coverageMask;
  std::vector<AccumImage> pyramid;
  std::vector<WeightImage> pyramidWeights;
  PoleViewImages<T> view;
  std::vector<AccumImage> zenithPyramid, nadirPyramid;
  std::vector<WeightImage> zenithWeights, nadirWeights;

  // Level sizes in the form the pyramid operations take.
  std::vector<uint32_t> levelWidths, levelHeights;
  std::vector<uint32_t> virtualLevelWidths, virtualLevelHeights;
};

template <class T>
using CachedCPUNBPanoCreationExecutor =
    CPUNBPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;

}  // namespace VigraPanoRender

extern template class VigraPanoRender::CPUNBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>, VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
extern template class VigraPanoRender::CPUNBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
