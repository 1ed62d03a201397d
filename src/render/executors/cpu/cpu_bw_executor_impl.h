#pragma once
// Bodies of cpu_bw_executor.h; included only by cpu_bw_executor_rgb8.cpp and _rgb16.cpp.
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/threads.h"
#include "render/director/strip_rows.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/pixels/band_copy.h"
#include "render/pixels/region_copy.h"
#include "render/projection/strip_projection.h"
#include "render/projection/zenith_nadir.h"
#include "render/pyramid/band_reconstruct.h"
#include "render/pyramid/strip_update.h"
#include "render/records/console_text.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

namespace cpu_bw_detail {

// The in-place "[PROJ][%6d-%6d]" text is 21 characters wide, "[CREATE MASK]..." 16.
constexpr int kProjText = 21;
constexpr int kMaskText = 16;

// Bands of rows of a box: f(first row, row count).
template <class F>
void ForEachBand(const IntRect& box, int bandRows, F&& f) {
  for (int y = box.y0; y <= box.y1; y += bandRows) f(y, std::min(bandRows, box.y1 - y + 1));
}

// Grows `box` by the samples of row y (w samples from column x0) for which `hit` holds.
template <class T, class Hit>
void GrowToHits(const T* row, int w, int x0, int y, IntRect& box, Hit&& hit) {
  int first = 0;
  while (first < w && !hit(row[first])) ++first;
  if (first == w) return;
  int last = w - 1;
  while (!hit(row[last])) --last;
  if (VQ::Render::EmptyRect(box)) {
    box = IntRect{x0 + first, y, x0 + last, y};
    return;
  }
  box.x0 = std::min(box.x0, x0 + first);
  box.x1 = std::max(box.x1, x0 + last);
  box.y0 = std::min(box.y0, y);
  box.y1 = std::max(box.y1, y);
}

template <class T>
void GrowToNonZero(const T* row, int w, int x0, int y, IntRect& box) {
  GrowToHits(row, w, x0, y, box, [](T v) { return v != 0; });
}

template <class T>
void GrowToMatches(const T* row, int w, int x0, int y, T value, IntRect& box) {
  GrowToHits(row, w, x0, y, box, [value](T v) { return v == value; });
}

// Column runs closer than this are merged into one copy (fewer, wider copies).
constexpr int kRunGap = 512;

// The level-0 box whose pixels decide a level-k Gaussian value inside `r`: each reduce reads
// the fine samples 2c - 2 .. 2c + 2 of coarse sample c, so level k reaches 2^(k+1) - 2 level-0
// samples beyond 2^k times its own.
inline void AddGaussianCone(const IntRect& r, int k, long long& x0, long long& y0,
                            long long& x1, long long& y1) {
  const long long scale = 1LL << k, reach = (2LL << k) - 2;
  x0 = std::min(x0, r.x0 * scale - reach);
  y0 = std::min(y0, r.y0 * scale - reach);
  x1 = std::max(x1, r.x1 * scale + reach);
  y1 = std::max(y1, r.y1 * scale + reach);
}

// The coarse samples the expansion of fine box `r` reads (a sample more on each side than its
// three taps reach).
inline IntRect ExpansionReach(const IntRect& r) {
  auto floorHalf = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  return IntRect{floorHalf(r.x0 - 2) - 1, floorHalf(r.y0 - 2) - 1, floorHalf(r.x1 + 2) + 1,
                 floorHalf(r.y1 + 2) + 1};
}

}  // namespace cpu_bw_detail

template <class ImageType, class AlphaType>
CPUBWPanoCreationExecutor<ImageType, AlphaType>::CPUBWPanoCreationExecutor(
    Director* director, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener)
    : Base(director, panoImage, panoAlpha), listener(listener), blockMB(director->cpuBlockMB) {}

template <class ImageType, class AlphaType>
CPUBWPanoCreationExecutor<ImageType, AlphaType>::CPUBWPanoCreationExecutor(
    Director* director, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener,
    int stripBudgetMB, const char* label)
    : Base(director, panoImage, panoAlpha),
      listener(listener),
      label(label),
      blockMB(stripBudgetMB),
      stripRowCap(std::numeric_limits<int>::max()),
      projectAhead(false) {}

template <class ImageType, class AlphaType>
CPUBWPanoCreationExecutor<ImageType, AlphaType>::~CPUBWPanoCreationExecutor() {
  FinishAhead();
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::FinishAhead() noexcept {
  if (!ahead.done.valid()) return;
  ahead.stop = true;
  try {
    ahead.done.get();
  } catch (...) {
    // The render is leaving already; what the projection ahead met no longer counts.
  }
  ahead.stop = false;
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::Report(int percent) {
  NotifyProgress(listener, percent);
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::CheckCancel() {
  CheckRenderCancelled(listener);
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::StripRows(int64_t blockMB, int width,
                                                                int height,
                                                                unsigned bytesPerSample,
                                                                int& blockLines, int& upLines) {
  const uint64_t h = static_cast<uint64_t>(std::max(height, 1));
  const uint64_t rows = VQ::Render::StripRowsForBudget(
      VQ::Render::StripBudgetBytes(blockMB, bytesPerSample),
      static_cast<uint64_t>(std::max(width, 0)), h);
  // A strip of at least one row, whatever the budget: the strip loops advance by it.
  blockLines = static_cast<int>(std::max<uint64_t>(1, rows));
  upLines = static_cast<int>(std::min<uint64_t>(h, 2 * static_cast<uint64_t>(blockLines) + 5));
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  using VQ::Render::ConsoleColour;
  Director& d = *this->director;
  progress = 20;
  CheckCancel();
  const int w = d.cropWidth, h = d.cropHeight;
  const Rgb black(T(0), T(0), T(0));
  // The output alpha collects the coverage, so it starts all 0 even when the size is right.
  this->panoImage->Resize(w, h, black);
  this->panoAlpha->Resize(w, h, T(0));
  progress = 21;
  Report(21);
  CheckCancel();

  StripRows(blockMB, w, h, sizeof(T), blockLines, upLines);
  // The projection ahead keeps the budget's strips: each strip costs it serial work (its
  // photo rows, its tile copies) that shorter ones would repeat.
  aheadLines = blockLines;
  // The plan's budget grows in 5 MiB steps, so a narrow render gets strips far taller than the
  // plan's most rows: memory beside the pyramid that buys no speed.
  if (blockLines > stripRowCap) {
    blockLines = stripRowCap;
    upLines = std::min(h, 2 * blockLines + 5);
  }
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightGreen);
  std::printf("[%s BLOCK-WISE INFO]:block_lines = %d,up_lines = %d\n", label, blockLines,
              upLines);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
  stripImage.resize(w, blockLines, black);
  stripMask.resize(w, blockLines, T(0));
  maskStrip.resize(w, blockLines, T(0));
  // The pyramid update's sum bands hold as many rows as its coarse bands, the block lines.
  SizeStripUsingRows(upStripLevel, w, upLines, blockLines, Accum(0, 0, 0));
  SizeStripUsingRows(upStripWeights, w, upLines, blockLines, Weight(0));
  upStripImage.resize(w, upLines, black);
  upStripMask.resize(w, upLines, T(0));
  blendMask.Resize(w, h, T(0));
  unassignedInRow.assign(static_cast<std::size_t>(h), 0);
  // The photos are read one at a time from here on: until then their pixels wait in their
  // swap files and their memory serves the pyramid.
  if (d.imageCount >= 2) SwapOutAllPhotos(d);
  const int hw = (w + 1) / 2, hh = (h + 1) / 2;
  halfBlendMask.Resize(hw, hh, T(0));
  halfImage.Resize(hw, hh, black);
  halfMask.Resize(hw, hh, T(0));
  unassigned = 0;
  CheckCancel();
  progress = 23;
  Report(23);
  CheckCancel();

  CopyLevelSizes(d.levelWidths.get(), d.levelHeights.get(), d.pyramidLevels + 1, levelWidths,
                 levelHeights);
  SizeAccumulationPyramid(pyramid, pyramidWeights, d.pyramidLevels, levelWidths, levelHeights);
  if (d.isCropped || d.panoType != 0) return true;

  if (d.needVirtualZenith || d.needVirtualNadir) {
    CopyLevelSizes(d.virtualLevelWidths.get(), d.virtualLevelHeights.get(),
                   d.virtualPyramidLevels + 1, virtualLevelWidths, virtualLevelHeights);
    view.Allocate(d.virtualViewWidth, d.virtualViewHeight);
    SizeAccumulationPyramid(zenithPyramid, zenithWeights, d.virtualPyramidLevels,
                            virtualLevelWidths, virtualLevelHeights);
    SizeAccumulationPyramid(nadirPyramid, nadirWeights, d.virtualPyramidLevels,
                            virtualLevelWidths, virtualLevelHeights);
    AllocatePoleStrips();
  }
  CheckCancel();
  progress += 2;
  CheckCancel();
  return true;
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::SwapOutPhoto(int i) {
  RenderImage<T>& photo = (*this->director->images)[static_cast<std::size_t>(i)];
  vigra::cf_detail::LeaveLastTile();
  photo.image.SwapOut();
  photo.alpha.SwapOut();
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::DropPhotoLayers() {
  const Director& d = *this->director;
  // Emptied, not shrunk: the next photo finds it at its size, reading as 0. The half-size
  // working set keeps its tiles: the pyramid update puts the next photo's levels at the same
  // corner and never reads outside what it wrote.
  blendMask.Resize(d.cropWidth, d.cropHeight, T(0));
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::AllocatePoleStrips() {
  const Director& d = *this->director;
  const int v = d.virtualViewWidth;
  // The pole strips take the whole budget in every sample depth.
  StripRows(blockMB, v, v, 1, virtualBlockLines, virtualUpLines);
  const Rgb black(T(0), T(0), T(0));
  virtualStripImage.resize(v, virtualBlockLines, black);
  virtualStripMask.resize(v, virtualBlockLines, T(0));
  virtualUpStripLevel.resize(v, virtualUpLines, Accum(0, 0, 0));
  virtualUpStripWeights.resize(v, virtualUpLines, Weight(0));
  virtualUpStripImage.resize(v, virtualUpLines, black);
  virtualUpStripMask.resize(v, virtualUpLines, T(0));
  return true;
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::execute() {
  const VQ::Render::ConsoleLineEnd endLine;  // after the in-place progress texts
  Director& d = *this->director;
  const unsigned int n = d.imageCount;
  // However the render leaves, no projection ahead outlives it.
  struct AheadGuard {
    CPUBWPanoCreationExecutor* e;
    ~AheadGuard() { e->FinishAhead(); }
  } aheadGuard{this};
  progressStep = CpuProgressStep(n);
  if (!RunPhotoSteps(listener, n, progress, progressStep,
                     [this](int i) { return ProjectAndBlendImage(i); }))
    return false;
  if (n == 1) return true;
  // Every photo is projected: the projection ahead's strips go before the hand-over and the
  // collapse take their buffers.
  FinishAhead();
  ahead.stripImage.resize(0, 0);
  ahead.stripMask.resize(0, 0);
  ahead.band.Release();

  CheckCancel();
  BlendUnassignedPixels();
  // Nothing is projected after the hand-over.
  hostBand.Release();
  CheckCancel();
  // The normalisation is done band by band as the collapse reads the levels: one pass over
  // the cached pyramid instead of two, the same pixels.
  CheckCancel();
  Report(std::max(90, LoopReport(progress)));
  CollapseMainPyramid();
  CheckCancel();
  Report(std::max(95, LoopReport(progress)));
  if (!zenithPyramid.empty()) {
    if (d.needVirtualZenith) FinishVirtualView(true);
    if (d.needVirtualNadir) FinishVirtualView(false);
  }
  Report(100);
  return true;
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::CollapseMainPyramid() {
  const Director& d = *this->director;
  // The blend masks and the half-size scratch are done with: their blocks serve the output.
  const Rgb black(T(0), T(0), T(0));
  blendMask.Resize(1, 1, T(0));
  halfBlendMask.Resize(1, 1, T(0));
  halfImage.Resize(1, 1, black);
  halfMask.Resize(1, 1, T(0));
  // The collapse takes its bands in stripImage and stripMask; the up-line strips go.
  upStripLevel.resize(0, 0);
  upStripWeights.resize(0, 0);
  upStripImage.resize(0, 0);
  upStripMask.resize(0, 0);
  // Nothing reads the pyramid after its collapse: each level goes once the collapse is past it,
  // so the output fills while only the two finest are held.
  NormalizeAndReconstructPyramidBandwise(pyramid, pyramidWeights, *this->panoImage, stripImage,
                                         *this->panoAlpha, stripMask, d.pyramidLevels,
                                         levelWidths.data(), levelHeights.data(), d.wrapsAround,
                                         blockLines, true);
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::ProjectStrip(int i, CachedRgb& image,
                                                                    CachedMask& mask,
                                                                    const IntRect& strip,
                                                                    const IntRect& box,
                                                                    bool hasAlpha, float gain) {
  ProjectStripThrough(i, image, mask, strip, box, hasAlpha, gain, stripImage, stripMask,
                      hostBand);
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::ProjectStripThrough(
    int i, CachedRgb& image, CachedMask& mask, const IntRect& strip, const IntRect& box,
    bool hasAlpha, float gain, RgbStrip& stripImage, MaskStrip& stripMask,
    PhotoBand<Rgb, T>& band) {
  Director& d = *this->director;
  const RenderImage<T>& photo = (*d.images)[i];
  const CropInfo crop = d.GetCropInfo();
  if (!ProjectStripIntoBuffers(photo.image, photo.alpha, stripImage, stripMask, strip,
                               d.panoTransforms[i], d.rotatedImageParams[i], d.panoParams, crop,
                               box, hasAlpha, gain, gain, gain, &band))
    return;
  // The targets are 0 wherever nothing is pasted, so only the column runs the photo reaches go
  // in: a photo across the wrap seam has a box as wide as the panorama, and pasting it whole
  // would fill the targets' tiles between its two parts with zeros.
  const int rows = strip.y1 - strip.y0 + 1;
  const int c0 = strip.x0 - crop.left, c1 = strip.x1 - crop.left;
  const int y0 = strip.y0 - crop.top;
  const int gap = cpu_bw_detail::kRunGap;
  VQ::Render::ForEachCoveredRun(stripMask, c0, c1, rows, gap, [&](int a, int b) {
    const IntRect from{a, 0, b, rows - 1}, to{a, y0, b, y0 + rows - 1};
    CopyImageRectToCached(stripImage, image, from, to);
    CopyImageRectToCached(stripMask, mask, from, to);
  });
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::UpdateMainPyramid(
    CachedRgb& projected, CachedMask& projectedMask, const IntRect& box) {
  const Director& d = *this->director;
  UpdatePyramidStripwise(projected, halfImage, stripImage, upStripImage, projectedMask, halfMask,
                         blendMask, halfBlendMask, stripMask, upStripMask, pyramid, pyramidWeights,
                         upStripLevel, upStripWeights, d.pyramidLevels, levelWidths.data(),
                         levelHeights.data(), d.wrapsAround, box, blendBox);
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::ProjectStrips(int i, CachedRgb& image,
                                                                     CachedMask& mask,
                                                                     IntRect& box, bool announce,
                                                                     const IntRect* part,
                                                                     Ahead* through) {
  using cpu_bw_detail::kProjText;
  Director& d = *this->director;
  // Ahead, the render thread sees the cancellations; this one only learns to stop.
  auto check = [this, through] {
    if (!through) CheckCancel();
    else if (through->stop.load(std::memory_order_relaxed))
      throw std::runtime_error("projection ahead stopped");
  };
  const bool overlaps = PhotoBoxInWindow(d, i, box);
  check();
  if (!overlaps) return false;
  const float gain = PhotoExposureGain(d, i, announce);
  if (announce) std::printf("[PROJ][%6d-%6d]", 0, 0);
  IntRect work = box;
  if (part)
    work = IntRect{std::max(box.x0, part->x0), std::max(box.y0, part->y0),
                   std::min(box.x1, part->x1), std::min(box.y1, part->y1)};
  if (!VQ::Render::EmptyRect(work)) {
    const bool hasAlpha = d.GetUseMask(i);
    const CropInfo crop = d.GetCropInfo();
    // Strips of block lines rows from the box's first row; the last one ends at its last row.
    // Only the box's columns are projected and pasted: the targets are 0 elsewhere.
    const int top = work.y0 + crop.top, bottom = work.y1 + crop.top;
    const int lines = through ? through->stripImage.height() : blockLines;
    for (int s0 = top; s0 <= bottom; s0 += lines) {
      const int s1 = std::min(s0 + lines - 1, bottom);
      check();
      if (announce) {
        VQ::Render::EraseConsoleText(kProjText);
        std::printf("[PROJ][%6d-%6d]", s0, s1);
      }
      const IntRect strip{crop.left + work.x0, s0, crop.left + work.x1, s1};
      if (through)
        ProjectStripThrough(i, image, mask, strip, box, hasAlpha, gain, through->stripImage,
                            through->stripMask, through->band);
      else
        ProjectStrip(i, image, mask, strip, box, hasAlpha, gain);
      check();
    }
  }
  if (announce) VQ::Render::EraseConsoleText(kProjText);
  return true;
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::ProjectAndBlendImage(int i) {
  using cpu_bw_detail::kMaskText;
  Director& d = *this->director;
  CheckCancel();
  std::printf("[%s BLOCK-WISE] proj and blend img%d\n", label, i);
  const unsigned int n = d.imageCount;
  bool projected = false;
  if (n == 1) {
    projected = ProjectStrips(i, *this->panoImage, *this->panoAlpha, photoBox, true);
    if (projected) Report(static_cast<int>(progress + progressStep));
    return true;
  }
  CachedRgb image;
  CachedMask mask;
  projected = TakeProjection(i, image, mask);
  if (!projected) return true;
  Report(LoopReport(progress + progressStep / 3));

  CheckCancel();
  std::printf("[CREATE MASK]...");
  CreateMask(i);
  CheckCancel();
  VQ::Render::EraseConsoleText(kMaskText);
  std::printf("[UPDATE MASK]...");
  UpdateMasks(mask);
  CheckCancel();
  VQ::Render::EraseConsoleText(kMaskText);
  blendBox = photoBox;
  BlendProjected(image, mask, photoBox, true);
  DropPhotoLayers();
  return true;
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::TakeProjection(int i, CachedRgb& image,
                                                                      CachedMask& mask) {
  Director& d = *this->director;
  const int w = d.cropWidth, h = d.cropHeight;
  bool projected = false;
  if (ahead.done.valid() && ahead.photo != i) {
    ahead.done.get();  // not this photo's: only waited for
    ahead.done = std::future<void>();
  }
  if (ahead.done.valid()) {
    ahead.done.get();  // what it met (a cancellation) leaves here
    // The gains line the projection would have printed; its in-place strip texts are left.
    projected = ahead.overlaps;
    if (projected) PhotoExposureGain(d, i, true);
    photoBox = ahead.box;
    image = std::move(ahead.image);
    mask = std::move(ahead.mask);
  } else {
    image.Resize(w, h, Rgb(T(0), T(0), T(0)));
    mask.Resize(w, h, T(0));
    projected = ProjectStrips(i, image, mask, photoBox, true);
    // Read again only by the hand-over, from its swap file.
    SwapOutPhoto(i);
  }
  const int threads = omp_get_max_threads();
  const int next = i + 1;
  if (!projectAhead || threads < 2 || next >= static_cast<int>(d.imageCount)) return projected;
  // Strips of the budget's rows, however short the render's own (initialize).
  const int lines = aheadLines;
  if (ahead.stripImage.width() != w || ahead.stripImage.height() != lines) {
    ahead.stripImage.resize(w, lines, Rgb(T(0), T(0), T(0)));
    ahead.stripMask.resize(w, lines, T(0));
  }
  ahead.photo = next;
  ahead.image = CachedRgb(w, h, Rgb(T(0), T(0), T(0)));
  ahead.mask = CachedMask(w, h, T(0));
  ahead.done = ahead.worker.Run([this, next, threads] {
    VQ::Platform::AdoptProcessThreadCount();
    omp_set_num_threads(threads);
    try {
      ahead.overlaps = ProjectStrips(next, ahead.image, ahead.mask, ahead.box, false, nullptr,
                                     &ahead);
      SwapOutPhoto(next);
    } catch (...) {
      vigra::cf_detail::LeaveLastTile();
      throw;
    }
    vigra::cf_detail::LeaveLastTile();
  });
  return projected;
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::CreateMask(int i) {
  Director& d = *this->director;
  IntRect box;
  if (!PhotoBoxInWindow(d, i, box) || VQ::Render::EmptyRect(box)) return true;
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  seamMask.resize(std::max(wm, 1), std::max(hm, 1), T(0));
  d.GetZoomedSeamMask(i, seamMask);
  return true;
}

template <class ImageType, class AlphaType>
bool CPUBWPanoCreationExecutor<ImageType, AlphaType>::UpdateMasks(const CachedMask& projectedMask) {
  const Director& d = *this->director;
  const IntRect& box = photoBox;
  if (VQ::Render::EmptyRect(box)) return true;
  vigra_precondition(seamMask.width() > 0 && seamMask.height() > 0,
                     "UpdateMasks(): no seam mask; CreateMask comes first.");
  const int bw = box.x1 - box.x0 + 1;
  const auto columns = StretchColumns(seamMask.width(), d.outWidth, d.cropLeft + box.x0, bw);
  cpu_bw_detail::ForEachBand(box, blockLines, [&](int y, int rows) {
    const IntRect band{0, 0, bw - 1, rows - 1}, rect{box.x0, y, box.x1, y + rows - 1};
    CopyCachedRectToImage(projectedMask, stripMask, rect, band);
    CopyCachedRectToImage(*this->panoAlpha, maskStrip, rect, band);
    long long change = 0;
    long long* inRow = unassignedInRow.data() + y;
    // Each row's blend values are stretched from the seam mask and cut at once: blendMask
    // holds nothing of this photo before its cut.
#pragma omp parallel for schedule(static) reduction(+ : change)
    for (int r = 0; r < rows; ++r) {
      StretchMaskRow(seamMask, columns, d.outHeight, d.cropTop + y + r, upStripMask[r]);
      const long long c = UpdateMaskRow(stripMask[r], upStripMask[r], maskStrip[r], bw);
      inRow[r] += c;
      change += c;
    }
    unassigned += change;
    // Only the runs the cut blend values reach go in: blendMask is 0 elsewhere
    // (DropPhotoLayers).
    const int gap = cpu_bw_detail::kRunGap;
    VQ::Render::ForEachCoveredRun(upStripMask, 0, bw - 1, rows, gap, [&](int a, int b) {
      CopyImageRectToCached(upStripMask, blendMask, IntRect{a, 0, b, rows - 1},
                            IntRect{box.x0 + a, y, box.x0 + b, y + rows - 1});
    });
    CopyImageRectToCached(maskStrip, *this->panoAlpha, band, rect);
  });
  seamMask.resize(0, 0);
  return true;
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::BlendProjected(CachedRgb& projected,
                                                                      CachedMask& projectedMask,
                                                                      const IntRect& box,
                                                                      bool report) {
  Director& d = *this->director;
  if (!zenithPyramid.empty()) {
    if (d.needVirtualZenith) AccumulateVirtualView(true, projected, projectedMask);
    if (d.needVirtualNadir) AccumulateVirtualView(false, projected, projectedMask);
  }
  if (listener && report) Report(LoopReport(progress + (2 * progressStep) / 3));
  CheckCancel();
  // The pyramid overwrites the level-0 images: they are its working set A.
  UpdateMainPyramid(projected, projectedMask, box);
  CheckCancel();
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::AccumulateVirtualView(
    bool zenith, const CachedRgb& projected, const CachedMask& projectedMask) {
  Director& d = *this->director;
  d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
  CheckCancel();
  // Where the photo's blend mask is 0 it adds nothing to the view's pyramid (every blend
  // level is 0 there, and the claim stays as it is), so a photo whose blend mask keeps off
  // the rows the view reads is not extracted. The collapse writes every view pixel, so what
  // an earlier photo left in the view layers is never seen.
  PoleRows& rows = poleRows[zenith ? 0 : 1];
  if (!rows.known) {
    std::vector<int64_t> at;
    MapViewToPano(d.virtualToPano, d.virtualViewParams, d.equirectParams, at);
    const int64_t pw = std::max<int64_t>(1, static_cast<int64_t>(d.equirectParams.width));
    for (const int64_t p : at) {
      if (p < 0) continue;
      const int row = static_cast<int>(p / pw);
      rows.first = std::min(rows.first, row);
      rows.last = std::max(rows.last, row);
    }
    rows.known = true;
  }
  if (VQ::Render::EmptyRect(blendBox) || blendBox.y1 < rows.first || blendBox.y0 > rows.last)
    return;
  ExtractZenithNadirPatch(projected, projectedMask, blendMask, view.image, view.mask,
                          view.blendMask, view.Coverage(zenith), d.virtualToPano,
                          d.virtualViewParams, d.equirectParams);
  CheckCancel();
  UpdateViewPyramid(zenith);
  CheckCancel();
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::UpdateViewPyramid(bool zenith) {
  const Director& d = *this->director;
  UpdatePyramidStripwise(view.image, view.halfImage, virtualStripImage, virtualUpStripImage,
                         view.mask, view.halfMask, view.blendMask, view.halfBlendMask,
                         virtualStripMask, virtualUpStripMask,
                         zenith ? zenithPyramid : nadirPyramid,
                         zenith ? zenithWeights : nadirWeights, virtualUpStripLevel,
                         virtualUpStripWeights, d.virtualPyramidLevels, virtualLevelWidths.data(),
                         virtualLevelHeights.data(), false,
                         VQ::Render::WholeLevel(d.virtualViewWidth, d.virtualViewHeight),
                         VQ::Render::WholeLevel(d.virtualViewWidth, d.virtualViewHeight));
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::CollapseViewPyramid(bool zenith) {
  const Director& d = *this->director;
  NormalizeAndReconstructPyramidBandwise(
      zenith ? zenithPyramid : nadirPyramid, zenith ? zenithWeights : nadirWeights, view.image,
      virtualStripImage, view.Coverage(zenith), virtualStripMask, d.virtualPyramidLevels,
      virtualLevelWidths.data(), virtualLevelHeights.data(), false, virtualBlockLines);
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::FinishVirtualView(bool zenith) {
  Director& d = *this->director;
  CheckCancel();
  CollapseViewPyramid(zenith);
  CheckCancel();
  d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
  // Band by band through the strip, whose rows the blend shares out among the threads; on
  // the cached panorama itself it would run on this thread alone.
  int first = 0, last = -1;
  VirtualZenithNadirRows(d.equirectParams, d.virtualViewQuarterFov, d.virtualBandRows, zenith,
                         first, last);
  const int w = stripImage.width();
  cpu_bw_detail::ForEachBand(IntRect{0, first, w - 1, last}, blockLines, [&](int top, int rows) {
    const IntRect band{0, 0, w - 1, rows - 1}, rect{0, top, w - 1, top + rows - 1};
    CopyCachedRectToImage(*this->panoImage, stripImage, rect, band);
    CreateVirtualZenithNadirInRows<T>(view.image, stripImage, top, d.virtualViewParams,
                                      d.equirectParams, d.panoToVirtual,
                                      d.virtualViewQuarterFov, d.virtualBandRows, zenith);
    CopyImageRectToCached(stripImage, *this->panoImage, band, rect);
    CheckCancel();
  });
}

template <class ImageType, class AlphaType>
template <class F>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::ForEachUnassignedRowRun(const IntRect& box,
                                                                              F&& f) const {
  const int last = std::min(box.y1, static_cast<int>(unassignedInRow.size()) - 1);
  for (int y = std::max(box.y0, 0); y <= last;) {
    if (unassignedInRow[static_cast<std::size_t>(y)] == 0) {
      ++y;
      continue;
    }
    int end = y;
    while (end < last && unassignedInRow[static_cast<std::size_t>(end) + 1] != 0) ++end;
    f(IntRect{box.x0, y, box.x1, end});
    y = end + 1;
  }
}

template <class ImageType, class AlphaType>
long long CPUBWPanoCreationExecutor<ImageType, AlphaType>::CountUnassigned(const IntRect& box,
                                                                          IntRect& where) {
  where = VQ::Render::NoRegion();
  if (VQ::Render::EmptyRect(box)) return 0;
  const int bw = box.x1 - box.x0 + 1;
  long long count = 0;
  ForEachUnassignedRowRun(box, [&](const IntRect& run) {
    cpu_bw_detail::ForEachBand(run, blockLines, [&](int y, int rows) {
      CopyCachedRectToImage(*this->panoAlpha, maskStrip,
                            IntRect{box.x0, y, box.x1, y + rows - 1},
                            IntRect{0, 0, bw - 1, rows - 1});
      for (int r = 0; r < rows; ++r) {
        const long long n = CountUnassignedRow(maskStrip[r], bw);
        if (n == 0) continue;
        count += n;
        cpu_bw_detail::GrowToMatches(maskStrip[r], bw, box.x0, y + r,
                                     kUnassignedCoverage<T>, where);
      }
    });
  });
  return count;
}

template <class ImageType, class AlphaType>
long long CPUBWPanoCreationExecutor<ImageType, AlphaType>::CountTakable(const CachedMask& mask,
                                                                        const IntRect& where) {
  if (VQ::Render::EmptyRect(where)) return 0;
  const int bw = where.x1 - where.x0 + 1;
  const T full = VQ::Render::FullValue<T>();
  long long count = 0;
  cpu_bw_detail::ForEachBand(where, blockLines, [&](int y, int rows) {
    const IntRect band{0, 0, bw - 1, rows - 1}, rect{where.x0, y, where.x1, y + rows - 1};
    CopyCachedRectToImage(mask, stripMask, rect, band);
    CopyCachedRectToImage(*this->panoAlpha, maskStrip, rect, band);
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < bw; ++x)
        count += maskStrip[r][x] == kUnassignedCoverage<T> && stripMask[r][x] == full;
  });
  return count;
}

template <class ImageType, class AlphaType>
std::vector<IntRect> CPUBWPanoCreationExecutor<ImageType, AlphaType>::HandOverBlendSupports(
    const IntRect& taken) {
  const Director& d = *this->director;
  std::vector<IntRect> support{taken};
  if (d.pyramidLevels < 2 || VQ::Render::EmptyRect(taken)) return support;
  // Two scratch levels, alternately fine and coarse; they take blocks only where written.
  const int w1 = static_cast<int>(levelWidths[1]), h1 = static_cast<int>(levelHeights[1]);
  CachedMask scratch[2] = {CachedMask(w1, h1, T(0)), CachedMask(w1, h1, T(0))};
  const CachedMask* fine = &blendMask;
  for (int k = 1; k < d.pyramidLevels; ++k) {
    const int fw = static_cast<int>(levelWidths[k - 1]);
    const int fh = static_cast<int>(levelHeights[k - 1]);
    const int cw = static_cast<int>(levelWidths[k]), ch = static_cast<int>(levelHeights[k]);
    CachedMask& coarse = scratch[k % 2];
    // Outside the support the fine level is zero, as the pyramid update takes it.
    DownsampleMaskStep(*fine, coarse, upStripMask, stripMask, fw, fh, cw, ch, d.wrapsAround,
                       support[static_cast<std::size_t>(k) - 1]);
    const IntRect reach = VQ::Render::ReduceLevelRegion(support[static_cast<std::size_t>(k) - 1],
                                                        fw, fh, cw, ch, d.wrapsAround);
    if (VQ::Render::EmptyRect(reach)) break;
    MaskStrip part(reach.x1 - reach.x0 + 1, reach.y1 - reach.y0 + 1);
    CopyCachedRectToImage(coarse, part, reach,
                          IntRect{0, 0, reach.x1 - reach.x0, reach.y1 - reach.y0});
    const IntRect nonZero = NonZeroBox(part, reach.x0, reach.y0);
    if (VQ::Render::EmptyRect(nonZero)) break;
    support.push_back(nonZero);
    fine = &coarse;
  }
  return support;
}

template <class ImageType, class AlphaType>
IntRect CPUBWPanoCreationExecutor<ImageType, AlphaType>::HandOverRegion(const IntRect& box,
                                                                        const IntRect& taken) {
  const Director& d = *this->director;
  if (!zenithPyramid.empty()) {
    // A pole view that reads a taken pixel takes the photo wherever it reaches.
    const bool need[2] = {d.needVirtualZenith, d.needVirtualNadir};
    for (int z = 0; z < 2; ++z) {
      if (!need[z]) continue;
      const PoleRows& rows = poleRows[z];
      if (!rows.known || (taken.y1 >= rows.first && taken.y0 <= rows.last)) return box;
    }
  }
  const std::vector<IntRect> support = HandOverBlendSupports(taken);
  // A level whose blend is zero adds nothing, and neither does any level above it. Level k
  // adds its Gaussian value and the expansion of level k + 1 where its blend is not zero;
  // every pixel those values read lies in the photo box and in the cones gathered here, so
  // outside them the photo may be taken as zero.
  long long x0 = taken.x0, y0 = taken.y0, x1 = taken.x1, y1 = taken.y1;
  for (std::size_t k = 0; k < support.size(); ++k) {
    cpu_bw_detail::AddGaussianCone(support[k], static_cast<int>(k), x0, y0, x1, y1);
    if (static_cast<int>(k) + 1 < d.pyramidLevels)
      cpu_bw_detail::AddGaussianCone(cpu_bw_detail::ExpansionReach(support[k]),
                                     static_cast<int>(k) + 1, x0, y0, x1, y1);
  }
  const int w = d.cropWidth;
  // Across the wrap the taps meet the other edge's columns: all of the box's columns count.
  if (d.wrapsAround && (x0 < 0 || x1 > w - 1)) {
    x0 = box.x0;
    x1 = box.x1;
  }
  const IntRect r{static_cast<int>(std::max<long long>(x0, box.x0)),
                  static_cast<int>(std::max<long long>(y0, box.y0)),
                  static_cast<int>(std::min<long long>(x1, box.x1)),
                  static_cast<int>(std::min<long long>(y1, box.y1))};
  return r;
}

template <class ImageType, class AlphaType>
void CPUBWPanoCreationExecutor<ImageType, AlphaType>::BlendUnassignedPixels() {
  Director& d = *this->director;
  if (unassigned == 0) return;
  const int w = d.cropWidth, h = d.cropHeight;
  CachedRgb image;
  CachedMask mask;
  for (unsigned int i = 0; i < d.imageCount && unassigned > 0; ++i) {
    CheckCancel();
    IntRect box, where;
    if (!PhotoBoxInWindow(d, static_cast<int>(i), box) || VQ::Render::EmptyRect(box) ||
        CountUnassigned(box, where) == 0)
      continue;
    // Most photos whose box holds such pixels cover none of them: projecting the pixels' own
    // box first finds that out without projecting the whole photo. The unassigned pixels all
    // lie in that box, so which of them the photo takes is settled there.
    image.Resize(w, h, Rgb(T(0), T(0), T(0)));
    mask.Resize(w, h, T(0));
    bool met = ProjectStrips(static_cast<int>(i), image, mask, box, false, &where);
    if (met && CountTakable(mask, where) == 0) met = false;
    if (!met) {
      SwapOutPhoto(static_cast<int>(i));
      continue;
    }
    const int bw = where.x1 - where.x0 + 1;
    long long taken = 0;
    // The taken pixels' box: the only part of the blend mask that is not 0.
    IntRect takenBox = VQ::Render::NoRegion();
    cpu_bw_detail::ForEachBand(where, blockLines, [&](int y, int rows) {
      const IntRect band{0, 0, bw - 1, rows - 1}, rect{where.x0, y, where.x1, y + rows - 1};
      CopyCachedRectToImage(mask, stripMask, rect, band);
      CopyCachedRectToImage(*this->panoAlpha, maskStrip, rect, band);
      long long* inRow = unassignedInRow.data() + y;
#pragma omp parallel for schedule(static) reduction(+ : taken)
      for (int r = 0; r < rows; ++r) {
        const long long t = TakeUnassignedRow(stripMask[r], upStripMask[r], maskStrip[r], bw);
        inRow[r] -= t;
        taken += t;
      }
      for (int r = 0; r < rows; ++r)
        cpu_bw_detail::GrowToNonZero(upStripMask[r], bw, where.x0, y + r, takenBox);
      CopyImageRectToCached(upStripMask, blendMask, band, rect);
      CopyImageRectToCached(maskStrip, *this->panoAlpha, band, rect);
    });
    if (taken == 0) {
      SwapOutPhoto(static_cast<int>(i));
      continue;
    }
    // The pyramid needs the photo only where its pixels decide what the taken ones add.
    const IntRect region = HandOverRegion(box, takenBox);
    image.Resize(w, h, Rgb(T(0), T(0), T(0)));
    mask.Resize(w, h, T(0));
    ProjectStrips(static_cast<int>(i), image, mask, box, false, &region);
    SwapOutPhoto(static_cast<int>(i));
    std::printf("[CPU BLOCK-WISE] img%u blends %lld unassigned pixels\n", i, taken);
    blendBox = takenBox;
    BlendProjected(image, mask, region, false);  // progress already at the loop's end
    DropPhotoLayers();
    unassigned -= taken;
  }
  if (unassigned == 0) return;
  // Left: pixels no photo covers fully after all; they lie in some photo's box.
  for (unsigned int i = 0; i < d.imageCount; ++i) {
    IntRect box;
    if (!PhotoBoxInWindow(d, static_cast<int>(i), box) || VQ::Render::EmptyRect(box)) continue;
    const int bw = box.x1 - box.x0 + 1;
    ForEachUnassignedRowRun(box, [&](const IntRect& run) {
      cpu_bw_detail::ForEachBand(run, blockLines, [&](int y, int rows) {
        const IntRect band{0, 0, bw - 1, rows - 1}, rect{box.x0, y, box.x1, y + rows - 1};
        CopyCachedRectToImage(*this->panoAlpha, maskStrip, rect, band);
        for (int r = 0; r < rows; ++r) ClearUnassignedRow(maskStrip[r], bw);
        CopyImageRectToCached(maskStrip, *this->panoAlpha, band, rect);
      });
    });
  }
  std::fill(unassignedInRow.begin(), unassignedInRow.end(), 0);
  unassigned = 0;
}

}  // namespace VigraPanoRender
