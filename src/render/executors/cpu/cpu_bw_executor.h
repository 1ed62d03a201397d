#pragma once
// CPU strip-wise multi-band executor (render mode 1), the mode every memory plan keeps last: it
// renders a panorama of any size with the same pixels as the whole-image executor, but every
// render-sized image, mask and pyramid level lives in a cached (disk-backed) image and only
// strips of rows are in memory. Each photo is projected strip by strip, its pyramid is built and
// added band by band, and after the last photo the pyramid is collapsed band by band straight
// into the output. Virtual zenith and nadir views are blended like the whole-image executor
// does it; their pyramids are cached, the views themselves (far smaller than the panorama) in
// memory. Photos with an exclusion alpha or a tilt are the exception to equal pixels: the strip
// projection tests the alpha at the truncated photo position and has no half-turned second
// mapping (strip_projection.h), so a one-pixel rim of an excluded area, or what only the second
// mapping of a tilted photo reaches, comes out differently.
//
// Strips: block lines = min(H, floor(F / (3 W))) with F the strip budget (blockMB MiB, half of it
// for 16-bit samples), at least 1, and at most the plan's most rows (kMaxPlannedStripRows) when
// the render projects on the host; up lines = min(H, 2 x block lines + 5). Memory held beyond the
// cached images' budget: W x block lines and W x up lines strips, the projection ahead's strips
// (below), the pole strips, one band of photo rows and the collapse's band buffers. Work per
// photo is limited to its bounding box; a photo that takes over unassigned pixels is projected and
// added only over the part of its box that decides what those pixels add.
//
// Nothing is caught: a cancellation ("PanoRender cancelled!"), an allocation failure or an image
// precondition leaves initialize or execute as an exception.
//
// Threads: as every executor (pano_executor.h); OpenMP loops run over in-memory strips only.
// With two threads or more, the next photo is projected on a thread of its own (its loops on
// as many threads as the render's) while the current one is added: the projection is mostly
// serial tile copies, and so is the pyramid update, so each leaves the other's team its cores
// most of the time. Only the render thread talks to the listener: the
// projection ahead stops when the render leaves, and a cancellation is seen by the render
// thread. That projection has strips of its own (image and mask, W x the budget's block lines
// before the cap) and its targets are cached images like the current photo's.
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <vector>

#include <vigra/basicimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "platform/threads.h"
#include "render/executors/cpu/executor_buffers.h"
#include "render/director/strip_rows.h"
#include "render/executors/pano_executor.h"
#include "render/pixels/render_pixels.h"
#include "render/projection/strip_projection.h"
#include "render/pyramid/pyramid.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class CPUBWPanoCreationExecutor : public PanoCreationExecutor<ImageType, AlphaType> {
 public:
  using Base = PanoCreationExecutor<ImageType, AlphaType>;
  using T = typename Base::Sample;
  using Director = typename Base::Director;
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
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

  // The strip budget is the director's CPU block size.
  CPUBWPanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha,
                            Listener* listener);
  // Waits for a projection still running ahead.
  ~CPUBWPanoCreationExecutor() override;

  bool initialize() override;
  bool execute() override;

  // Projects photo i strip by strip and adds it into the pyramids (a single photo goes straight
  // into the outputs). True, also for a photo that misses the render area.
  bool ProjectAndBlendImage(int i);
  // seamMask := photo i's working-scale seam mask.
  bool CreateMask(int i);
  // blendMask := the seam mask stretched to the full panorama and cut to the projected
  // coverage, and the output alpha marked, over the box of the photo projected last; band by
  // band, so the stretched values go straight into the cut.
  bool UpdateMasks(const CachedMask& projectedMask);
  // Sizes the pole view's strips from the strip budget (not halved for 16-bit samples).
  bool AllocatePoleStrips();
  // Pixels the working-scale seams left to no photo are blended from the first photo that
  // covers them, as the whole-image executor does.
  void BlendUnassignedPixels();

  // Strip rows for a budget of blockMB MiB over a width x height render of bytesPerSample-byte
  // samples: {block lines, up lines}.
  static void StripRows(int64_t blockMB, int width, int height, unsigned bytesPerSample,
                        int& blockLines, int& upLines);

  // Strips as tall as the budget gives, past the plan's most rows (before initialize).
  void LiftStripRowCap() { stripRowCap = std::numeric_limits<int>::max(); }

  // Read access for tests and diagnostics.
  int Progress() const { return static_cast<int>(progress); }
  int ProgressStep() const { return progressStep; }
  int BlockMB() const { return blockMB; }
  int BlockLines() const { return blockLines; }
  int UpLines() const { return upLines; }
  int PoleBlockLines() const { return virtualBlockLines; }
  int PoleUpLines() const { return virtualUpLines; }
  bool HasVirtualViewBuffers() const { return !zenithPyramid.empty(); }
  const std::vector<CachedAccum>& Pyramid() const { return pyramid; }

 protected:
  // A render that runs the strip projection and the main pyramid elsewhere (on a device): its
  // own strip budget and the word its console lines start with ("GPU").
  CPUBWPanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha,
                            Listener* listener, int stripBudgetMB, const char* label);
  // The steps such a render takes over; here their host forms. A replacement that fails
  // throws, and its owner turns that into a failed render.
  // Photo i's strip `strip` (full-panorama rows and columns, inside the photo's box `box`, which
  // is in window coordinates) into the targets.
  virtual void ProjectStrip(int i, CachedRgb& image, CachedMask& mask, const IntRect& strip,
                            const IntRect& box, bool hasAlpha, float gain);
  // The projected photo, weighted by blendMask, added into the main pyramid; the level-0
  // images are overwritten.
  virtual void UpdateMainPyramid(CachedRgb& projected, CachedMask& projectedMask,
                                 const IntRect& box);
  // The main pyramid normalised and collapsed into the output.
  virtual void CollapseMainPyramid();
  // The pole view (view image, mask and blend mask extracted for this photo) added into the
  // zenith or nadir pyramid; the view's level-0 images are overwritten.
  virtual void UpdateViewPyramid(bool zenith);
  // The zenith or nadir pyramid normalised and collapsed into the view image, under the
  // view's coverage of that pole.
  virtual void CollapseViewPyramid(bool zenith);

  void Report(int percent);
  void CheckCancel();
  // Photo i's pixels (or every photo's) to their swap files, their blocks given back: the
  // photos are read one at a time, each while it is projected.
  void SwapOutPhoto(int i);
  // The blend mask and the half-size level images hold one photo's layers only, so they are
  // emptied once it is added: their blocks serve the next photo instead of keeping every
  // photo's box in memory. Nothing reads them outside the box of the photo being added.
  void DropPhotoLayers();
  // Photo i strip by strip into the targets (output-sized), with its exposure gain; false when
  // the photo misses the render window. `box` receives its box (inclusive); with `part` only
  // the box's pixels inside it are projected. With `through` the strips go through its
  // buffers, on the host.
  struct Ahead;
  bool ProjectStrips(int i, CachedRgb& image, CachedMask& mask, IntRect& box, bool announce,
                     const IntRect* part = nullptr, Ahead* through = nullptr);
  // Photo i's projection into fresh targets: the one started ahead for it, or its own now.
  // Then photo i + 1's starts ahead, when this render projects on the host.
  bool TakeProjection(int i, CachedRgb& image, CachedMask& mask);
  // Stops a projection running ahead and waits for its thread; what it met is dropped.
  void FinishAhead() noexcept;
  // The host projection of one strip through the given strip buffers.
  void ProjectStripThrough(int i, CachedRgb& image, CachedMask& mask, const IntRect& strip,
                           const IntRect& box, bool hasAlpha, float gain, RgbStrip& bufferImage,
                           MaskStrip& bufferMask, PhotoBand<Rgb, T>& band);
  // Adds the projected photo, weighted by blendMask, to the pole views and the pyramid; the
  // pyramid overwrites the level-0 images. `report` sends the photo's two-thirds progress.
  void BlendProjected(CachedRgb& projected, CachedMask& projectedMask, const IntRect& box,
                      bool report);
  void AccumulateVirtualView(bool zenith, const CachedRgb& projected,
                             const CachedMask& projectedMask);
  void FinishVirtualView(bool zenith);
  // Unassigned output pixels inside the box; `where` receives their box.
  long long CountUnassigned(const IntRect& box, IntRect& where);
  // f(run) for each run of the box's rows that holds unassigned pixels (the box's columns).
  template <class F>
  void ForEachUnassignedRowRun(const IntRect& box, F&& f) const;
  // Unassigned output pixels inside `where` that the projected mask covers fully.
  long long CountTakable(const CachedMask& mask, const IntRect& where);
  // The non-zero box of each blend level of a hand-over photo whose blend mask is zero
  // outside `taken`, built as the pyramid update builds them, up to the last level that is
  // not all zero (level 0: `taken`).
  std::vector<IntRect> HandOverBlendSupports(const IntRect& taken);
  // The part of photo box `box` that decides every sum the hand-over photo adds with its
  // blend mask inside `taken`; `box` itself when a pole view reads the taken pixels.
  IntRect HandOverRegion(const IntRect& box, const IntRect& taken);

  Listener* listener;
  const char* label = "CPU";
  int progressStep = 0;
  unsigned int progress = 0;
  int blockMB = 0;
  int blockLines = 0;
  int upLines = 0;
  int aheadLines = 0;  // rows of the projection ahead's strips
  // The most rows a main strip is given (the plan's most; none for a render on a device).
  int stripRowCap = static_cast<int>(VQ::Render::kMaxPlannedStripRows);
  long long unassigned = 0;  // output alpha pixels marked unassigned
  // The same per panorama row: the hand-over reads only the rows that hold any.
  std::vector<long long> unassignedInRow;
  IntRect photoBox{0, 0, -1, -1};  // of the photo projected last
  // Where the blend mask of the photo being added is not 0 (inside its box); the hand-over's
  // few pixels make it far smaller than the box.
  IntRect blendBox{0, 0, -1, -1};

  MaskStrip seamMask;  // working scale, from CreateMask to UpdateMasks
  CachedMask blendMask;
  CachedRgb halfImage;
  CachedMask halfMask;
  CachedMask halfBlendMask;
  std::vector<CachedAccum> pyramid;
  std::vector<CachedWeight> pyramidWeights;
  std::vector<CachedAccum> zenithPyramid, nadirPyramid;
  std::vector<CachedWeight> zenithWeights, nadirWeights;
  // In memory, so that the extraction's scattered reads meet only the three panorama layers in
  // the cache.
  PoleViewImages<T> view;
  // The panorama rows each pole view reads (zenith, nadir), found at its first photo.
  struct PoleRows {
    bool known = false;
    int first = std::numeric_limits<int>::max();
    int last = -1;
  };
  PoleRows poleRows[2];

  RgbStrip stripImage;
  MaskStrip stripMask;
  // The photo rows of the host's strips, kept from photo to photo until the hand-over ends.
  PhotoBand<Rgb, T> hostBand;
  MaskStrip maskStrip;  // the third mask band of the mask steps
  RgbStrip upStripImage;
  MaskStrip upStripMask;
  AccumStrip upStripLevel;
  WeightStrip upStripWeights;

  // False for a render whose strip projection runs elsewhere (the protected constructor).
  bool projectAhead = true;
  struct Ahead {
    int photo = -1;
    bool overlaps = false;
    IntRect box{0, 0, -1, -1};
    CachedRgb image;
    CachedMask mask;
    RgbStrip stripImage;
    MaskStrip stripMask;
    PhotoBand<Rgb, T> band;  // from photo to photo, as the strips are
    std::atomic<bool> stop{false};
    std::future<void> done;
    // Last, so that its thread ends before the members it uses go.
    VQ::Platform::SerialWorker worker;
  };

  int virtualBlockLines = 0;
  int virtualUpLines = 0;
  RgbStrip virtualStripImage;
  MaskStrip virtualStripMask;
  AccumStrip virtualUpStripLevel;
  WeightStrip virtualUpStripWeights;
  RgbStrip virtualUpStripImage;
  MaskStrip virtualUpStripMask;

  // Level sizes in the form the pyramid operations take.
  std::vector<uint32_t> levelWidths, levelHeights;
  std::vector<uint32_t> virtualLevelWidths, virtualLevelHeights;

  // Last, so that it goes first: its thread uses the members above.
  Ahead ahead;
};

template <class T>
using CachedCPUBWPanoCreationExecutor =
    CPUBWPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;

}  // namespace VigraPanoRender

extern template class VigraPanoRender::CPUBWPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>, VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
extern template class VigraPanoRender::CPUBWPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
