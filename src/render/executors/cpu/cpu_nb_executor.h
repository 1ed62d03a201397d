#pragma once
// CPU whole-image multi-band executor (render mode 0): every photo's Laplacian pyramid is
// added, weighted by its blend mask, into one accumulation pyramid of render size, and after
// the last photo the pyramid is normalised and collapsed into the output. The photos are
// projected and turned into pyramids side by side, each over boxes of its own (the pixels it
// covers and what its levels reach from there, see box_pyramid.h), as many at once as a few
// photos' memory holds, the largest first; their sums are the ones photos added one after
// another over the whole window give. When the director asks for a virtual zenith or nadir,
// each photo is also resampled into a square view of the pole, blended there by pyramids of
// their own in photo order, and the view replaces the panorama rows around the pole at the end.
//
// Memory: the accumulation pyramid and the coverage are of render size and in memory;
// initialize checks that they fit. Side by side, the photos wait in their cached images' swap
// files from initialize on and are read one at a time; with the output description's
// releasePhotos their pixels are freed once the last photo is blended. Each weight level goes
// once it is normalised, each level once the one below is collapsed, and the panorama goes to
// the output a band of rows at a time. Any exception (allocation, cancellation, image
// precondition) makes initialize or execute answer false, so the mode loop falls back to its
// next mode (not after the photos were freed). Photos of different sizes are read at their own
// size.
//
// Threads: as every executor (pano_executor.h); photos run on the OpenMP threads side by side
// (each photo's cached image read by the thread that works on it), and the threads without a
// photo share out the rows of those running (platform/shared_rows.h); other per-pixel loops
// are OpenMP loops over rows of in-memory images. The listener and the outputs are touched
// only on the calling thread. Results do not depend on the thread count.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/executors/cpu/executor_buffers.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/executors/pano_executor.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/box_pyramid.h"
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
  // Photos side by side over boxes of their own (the default), or one after another over the
  // whole window (the reference the boxes must equal).
  void SetPhotosSideBySide(bool on) { sideBySide = on; }
  // The most photos that ran side by side in the last execute (0 when they ran one by one).
  int MostPhotosSideBySide() const { return mostSideBySide; }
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
  // The pole view collapsed and blended into the panorama rows that `rows` holds from `top` on.
  void FinishVirtualView(bool zenith, RgbImage& rows, int top);
  // Frees the photos' pixels (the caller reads them no more).
  void ReleasePhotos();
  // The normalised pyramid collapsed into the outputs, with the pole views.
  void WriteCollapsedPyramid();
  // Photo i's box in render coordinates, right and bottom exclusive; false when the photo
  // misses the render window.
  bool PhotoBox(int i, int& x0, int& y0, int& x1, int& y1) const;
  // Photo i projected into the render window, with its exposure gain: false when the photo
  // misses the window. Both images are cleared first; `box` (when given) receives the photo's
  // box (inclusive), outside which both stay clear.
  bool ProjectPhoto(int i, RgbImage& projected, Mask& projectedMask, bool report,
                    IntRect* box = nullptr);
  // Adds the projected photo, weighted by blendMask, to the pyramids and pole views; the
  // pyramid overwrites all three level-0 images. `report` sends the photo's progress step.
  void BlendProjected(RgbImage& projected, Mask& projectedMask, bool report);
  // The hand-over of photo i over a box around the unassigned pixels of its box `photoBox`
  // (inclusive, not empty); the pixels it took.
  long long HandOverInBox(int i, const IntRect& photoBox, RgbImage& projected,
                          Mask& projectedMask);
  // The whole-window buffers of the photo-by-photo path and of the hand-over; a single photo
  // (copied straight into the outputs) takes only the photo buffers.
  void AllocateWindowBuffers();

  // ---- Photos side by side ----
  using BoxLevel = VQ::Render::BoxLevel<T>;
  // Where photo i lands: the box of the pixels it covers (level-0 columns and rows), found
  // before any photo is blended so that the photos' memory is known.
  struct PhotoPlan {
    bool meetsWindow = false;  // its box meets the render window (it reports its steps)
    VQ::Render::ColumnSpan columns;
    int firstRow = 0, rows = 0;  // rows 0: it covers nothing
    uint64_t bytes = 0;          // what blending it holds at most
  };
  // A pole view's samples of one photo, blended into the view in photo order.
  struct ViewPatch {
    RgbImage image;
    Mask coverage, blend;  // blend: where the photo's blend mask is set, before the claims
  };
  struct PhotoPart {
    BoxLevel top;        // its top pyramid level, added in photo order
    ViewPatch views[2];  // zenith, nadir; empty when the photo does not reach the view
    void Release() {
      top.columns.count = top.rows = 0;
      top.image.resize(0, 0);
      top.coverage.resize(0, 0);
      top.blend.resize(0, 0);
      for (ViewPatch& v : views) {
        v.image.resize(0, 0);
        v.coverage.resize(0, 0);
        v.blend.resize(0, 0);
      }
    }
  };
  void BlendPhotosSideBySide();
  void PlanPhoto(int i, PhotoPlan& plan);
  // Level 0 of the photo's boxes, all 0.
  void AllocatePlanBox(const PhotoPlan& plan, BoxLevel& level0) const;
  // Photo i projected into level 0 of its boxes (image and coverage), at the flagged pixels
  // only with `where`; with `readSampled` (and `where`) the photo is read only where those
  // pixels sample it.
  void ProjectIntoBox(int i, BoxLevel& level0, const std::vector<char>* where,
                      bool readSampled = false);
  // The copy a photo of pw x ph is read into for its projection (image, and mask when it has
  // one), a spare one when it holds as many pixels; handed back once projected.
  struct PhotoCopy {
    RgbImage image;
    Mask alpha;
    uint64_t Bytes() const {
      return uint64_t(image.width()) * uint64_t(image.height()) * sizeof(Rgb) +
             uint64_t(alpha.width()) * uint64_t(alpha.height()) * sizeof(T);
    }
  };
  std::unique_ptr<PhotoCopy> TakePhotoCopy(int pw, int ph, bool hasMask);
  void GiveBackPhotoCopy(std::unique_ptr<PhotoCopy> copy);
  // The spare copies' memory goes back once the photos' loop is over.
  void DropSpareCopies();
  // The photo's levels from level0 on, their Laplacians added into the shared levels; the top
  // level is left in `top` (empty when the blend mask fades out below it). level0 is used up.
  void AddBoxPyramid(BoxLevel& level0, BoxLevel& top);
  void BlendPhotoInBoxes(int i, const PhotoPlan& plan, const Mask& seamMask, PhotoPart& part);
  // BlendUnassignedPixels over the photos' own boxes; `left` counts the pixels not taken.
  void HandOverSideBySide(long long& left);
  // The box columns (plan box indices) and rows of the `taken` pixels of photo i and of the
  // pole-view pixels in its box; empty (x1 < x0) when there are none.
  IntRect HandOverExtent(int i, const std::vector<std::pair<int, int>>& taken) const;
  // Photo i handing over the `taken` pixels; `box` receives its level-0 box.
  void HandOverPhoto(int i, const std::vector<std::pair<int, int>>& taken, PhotoPart& part,
                     IntRect& box);
  // The photo's coverage and blend mask into the output coverage, as UpdateMasks marks it.
  void MarkCoverage(const BoxLevel& level0);
  // The photo's samples of the pole views (through viewReads), when it reaches them.
  void TakeViewSamples(const BoxLevel& level0, PhotoPart& part);
  // One photo's samples into a pole view and its pyramid, in photo order.
  void AddViewPatch(bool zenith, ViewPatch& patch);
  // CheckCancel for the calling thread, which also stops the photos beside it.
  void CheckCancelOfPhotos();
  // The photo's own buffers: its image, alpha and the images of two box levels.
  uint64_t PhotoBytes(int i, uint64_t boxPixels) const;

  Listener* listener;
  bool handOverInBoxes = true;
  bool sideBySide = true;
  int mostSideBySide = 0;
  bool windowBuffers = false;
  // Side by side: the photos' plans and memory budget, the level sums shared by the photos, the
  // pole views' reading tables (where each view pixel reads the panorama), and the photos'
  // cancellation flag.
  std::vector<PhotoPlan> photoPlans;
  uint64_t sideBySideBudget = 0;
  std::vector<VQ::Render::SharedLevelSums<T>> sharedLevels;
  std::unique_ptr<std::mutex[]> coverageLocks;  // used when the pyramid has a single level
  std::vector<int64_t> viewReads[2];
  std::atomic<bool> cancelled{false};
  std::mutex cacheReads;  // photos' threads read the cached photos one at a time
  // Photo copies kept from one projection for the next, so that their pages are mapped and
  // cleared once rather than for every photo; at most kSpareCopyBytes of them wait, memory no
  // plan counts.
  static constexpr uint64_t kSpareCopyBytes = uint64_t(16) << 20;
  // Box images that wait between photos, memory no plan counts either.
  static constexpr uint64_t kRecycledBoxBytes = uint64_t(16) << 20;
  std::mutex spareCopiesLock;
  std::vector<std::unique_ptr<PhotoCopy>> spareCopies;
  uint64_t spareCopyBytes = 0;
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
