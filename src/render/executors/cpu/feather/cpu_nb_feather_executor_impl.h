/*
 * Blends the photos with every buffer held in memory at full render size. initialize checks the
 * memory need and allocates; execute then runs ProjectAndBlendImage for each photo and finally
 * divides the sums into the outputs. For each photo the order is fixed: clear the old projection,
 * project, build the weights, adjust the masks, accumulate. photoBox links these steps, as it
 * bounds what the later ones may read, while written remembers what the next photo has to clear.
 * Exceptions inside initialize and execute become a false result.
 */
#pragma once
// Bodies of cpu_nb_feather_executor.h; included only by cpu_nb_feather_executor_rgb8.cpp and
// _rgb16.cpp.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include <vigra/error.hxx>

#include "platform/clock.h"
#include "platform/memory.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/pixels/band_copy.h"
#include "render/pixels/region_copy.h"
#include "render/pyramid/pyramid.h"
#include "render/records/render_records.h"

namespace VigraPanoRender::cpu_nbfb_detail {

inline float MsSince(int64_t startMs) {
  return static_cast<float>(VQ::Platform::SystemClock().NowMilliseconds() - startMs);
}
inline int64_t NowMs() { return VQ::Platform::SystemClock().NowMilliseconds(); }

// Widens before multiplying, since 50000 x 50000 is 2,500,000,000 and exceeds a 32-bit int. An
// empty or negative size counts as 0 and cannot wrap to a huge number.
inline uint64_t Pixels(int64_t w, int64_t h) {
  return w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
}

}  // namespace VigraPanoRender::cpu_nbfb_detail

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::CPUNBFBPanoCreationExecutor(
    Director* director, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener)
    : Base(director, panoImage, panoAlpha), listener(listener) {}

template <class ImageType, class AlphaType>
void CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::Report(int percent) {
  NotifyProgress(listener, percent);
}

template <class ImageType, class AlphaType>
void CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::CheckCancel() {
  CheckRenderCancelled(listener);
}

template <class ImageType, class AlphaType>
uint64_t CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::RequiredBytes() const {
  using cpu_nbfb_detail::Pixels;
  const Director& d = *this->director;
  const uint64_t s = sizeof(T);
  int pw = 0, ph = 0;
  LargestPhotoSize(d, pw, ph);
  // Per render pixel: weights, coverage, weight sum and colour sums held throughout, plus the
  // larger of the projection (RGB + mask, freed before the finish) and the finish's RGB image.
  const uint64_t held = 2 * s + 4 * sizeof(Sum);
  // The photo term is srcImage plus srcAlpha, four samples a pixel. For 8-bit samples with 16-bit
  // sums, held is 2 + 8 = 10, so a render pixel takes 14 bytes and a photo pixel 4. A 10000 x 5000
  // render with 4000 x 3000 photos needs 700 + 48 = 748 million bytes. A new buffer in initialize
  // or execute has to be added here too.
  return 4 * s * Pixels(pw, ph) + (held + 4 * s) * Pixels(d.cropWidth, d.cropHeight);
}

template <class ImageType, class AlphaType>
bool CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  Director& d = *this->director;
  try {
    progress = 20;
    CheckCancel();
    const int w = d.cropWidth, h = d.cropHeight;
    const Rgb black(T(0), T(0), T(0));
    // An output that already has the render size is neither resized nor refilled here.
    if (this->panoImage->width() != w || this->panoImage->height() != h)
      this->panoImage->Resize(w, h, black);
    if (this->panoAlpha->width() != w || this->panoAlpha->height() != h)
      this->panoAlpha->Resize(w, h, T(0));
    progress = 21;
    Report(21);
    CheckCancel();

    // On an overcommitting system a failed allocation only shows once the pages are touched,
    // so the real need is checked before anything is allocated.
    const uint64_t need = RequiredBytes();
    const uint64_t avail = VQ::Platform::QueryMemoryStatus().availVirtual;
    // Thrown only to reach the catch below, which prints the text and answers false. The shift by
    // 20 turns bytes into whole megabytes, rounded down.
    if (need > avail)
      throw std::runtime_error("not enough memory for the whole-image feather render (" +
                               std::to_string(need >> 20) + " MB needed, " +
                               std::to_string(avail >> 20) + " MB available)");

    // Photos of any size are read whole, so the photo buffers take the largest one.
    int pw = 0, ph = 0;
    LargestPhotoSize(d, pw, ph);
    srcImage.resize(pw, ph, black);
    srcAlpha.resize(pw, ph, T(0));
    projected.resize(w, h, black);
    projectedMask.resize(w, h, T(0));
    // Marks the fresh projection as holding nothing. A rectangle left from an earlier, larger
    // render would make the next clear run outside the image.
    written = IntRect{0, 0, -1, -1};
    featherMask.resize(w, h, T(0));
    // Starts empty and gathers the full coverage of all photos, because UpdateMasks raises pixels
    // to full and never lowers them.
    coverageMask.resize(w, h, T(0));
    featherWeights.resize(w, h, Sum(0));
    featherSums.resize(w, h, vigra::RGBValue<Sum>(0, 0, 0));
    CheckCancel();
    progress += 2;
    CheckCancel();
    return true;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return false;
  }
}

template <class ImageType, class AlphaType>
bool CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::execute() {
  using cpu_nbfb_detail::MsSince;
  using cpu_nbfb_detail::NowMs;
  Director& d = *this->director;
  try {
    const unsigned int n = d.imageCount;
    progressStep = CpuProgressStep(n);
    if (!RunPhotoSteps(listener, n, progress, progressStep,
                       [this](int i) { return ProjectAndBlendImage(i); }))
      return false;
    // ProjectAndBlendImage has already copied a single photo to the outputs; the sums are unused.
    if (n == 1) return true;

    CheckCancel();
    CheckCancel();
    Report(std::max(90, LoopReport(progress)));
    const int w = d.cropWidth, h = d.cropHeight;
    // Freed before pano is allocated, as RequiredBytes counts only the larger of the two. Another
    // execute therefore needs initialize first.
    projected.resize(0, 0);
    projectedMask.resize(0, 0);
    RgbImage pano(w, h, Rgb(T(0), T(0), T(0)));
    const int64_t start = NowMs();
    NormalizeFeatherAccum(featherWeights, featherSums, pano, coverageMask, w, h);
    featherMs += MsSince(start);
    CheckCancel();
    Report(std::max(95, LoopReport(progress)));
    CheckCancel();

    const IntRect all{0, 0, w - 1, h - 1};
    CopyImageRectToCached(pano, *this->panoImage, all, all);
    CheckCancel();
    CopyImageRectToCached(coverageMask, *this->panoAlpha, all, all);
    Report(100);
    std::printf("**feather blending time: proj(%1.2f),mask(%1.2f),feather(%1.2f)ms**\n", projMs,
                maskMs, featherMs);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

template <class ImageType, class AlphaType>
bool CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::ProjectAndBlendImage(int i) {
  using cpu_nbfb_detail::MsSince;
  using cpu_nbfb_detail::NowMs;
  Director& d = *this->director;
  CheckCancel();
  std::printf("[CPU NON-BLOCK-WISE *Feather Blending*] proj and blend img%d\n", i);
  const int w = d.cropWidth, h = d.cropHeight;
  int64_t start = NowMs();
  // Old pixels left here would be taken for part of the next photo. The rectangle includes its
  // last column and row while vigra's lower right corner does not, hence the + 1: columns 10 to 19
  // need a corner at 20.
  if (!VQ::Render::EmptyRect(written)) {
    const vigra::Diff2D ul(written.x0, written.y0), lr(written.x1 + 1, written.y1 + 1);
    ClearImageParallel<Rgb>(projected.upperLeft() + ul, projected.upperLeft() + lr);
    ClearImageParallel<T>(projectedMask.upperLeft() + ul, projectedMask.upperLeft() + lr);
    written = IntRect{0, 0, -1, -1};
  }
  // A photo that misses the window is no failure: nothing is added, and written stays empty, so
  // the next photo has nothing to clear.
  if (!ProjectPhotoIntoWindow(d, i, listener, srcImage, srcAlpha, projected, projectedMask,
                              photoBox, true))
    return true;
  written = photoBox;
  projMs += MsSince(start);

  const unsigned int n = d.imageCount;
  // With masks and accumulation still to come, only a third of the step is reported: progress 23
  // and step 30 give 33. A single photo needs just the copy below and takes the whole step.
  Report(static_cast<int>(n < 2 ? progress + progressStep : progress + progressStep / 3));
  // The whole window is copied, not just the box, so the area around the photo comes out black and
  // transparent.
  if (n == 1) {
    CheckCancel();
    const IntRect all{0, 0, w - 1, h - 1};
    CopyImageRectToCached(projected, *this->panoImage, all, all);
    CheckCancel();
    CopyImageRectToCached(projectedMask, *this->panoAlpha, all, all);
    CheckCancel();
    return true;
  }

  start = NowMs();
  CheckCancel();
  if (!BuildFeatherMask(i)) {
    std::printf("[CPU NON-BLOCK-WISE *Feather Blending*] no feather weights for img%d\n", i);
    return false;
  }
  CheckCancel();
  // Has to follow both the projection, which sets photoBox, and BuildFeatherMask, whose stretching
  // would overwrite the weights zeroed here.
  UpdateMasks(projectedMask);
  maskMs += MsSince(start);
  CheckCancel();
  Report(LoopReport(progress + (2 * progressStep) / 3));
  CheckCancel();

  start = NowMs();
  // Limited to the photo's box, because outside it featherMask may still hold weights of an
  // earlier photo.
  FeatherAccumulate(projected, projectedMask, featherMask, featherWeights, featherSums,
                    photoBox.x0, photoBox.y0, photoBox.x1, photoBox.y1);
  featherMs += MsSince(start);
  CheckCancel();
  return true;
}

template <class ImageType, class AlphaType>
bool CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::BuildFeatherMask(int i) {
  Director& d = *this->director;
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  Mask working(std::max(wm, 1), std::max(hm, 1), T(0));
  if (!d.GetFeatherMask(i, working)) return false;
  // Only the photo's box is read afterwards; UpdateMasks clears the rest.
  IntRect box;
  // With no box to fill, featherMask keeps its old content and the answer is still true; false is
  // kept for a missing feather mask.
  if (!PhotoBoxInWindow(d, i, box) || box.x1 < box.x0 || box.y1 < box.y0) return true;
  // The target is placed in window coordinates, the source in full panorama coordinates: with
  // cropLeft 200 and box.x0 50, mask column 50 shows panorama column 250.
  ResizeMaskWindowLinear(working, featherMask.upperLeft() + vigra::Diff2D(box.x0, box.y0),
                         box.x1 - box.x0 + 1, box.y1 - box.y0 + 1, d.outWidth, d.outHeight,
                         d.cropLeft + box.x0, d.cropTop + box.y0);
  return true;
}

// The parameter hides the member of the same name. A mask that is too small throws, which execute
// turns into false.
template <class ImageType, class AlphaType>
bool CPUNBFBPanoCreationExecutor<ImageType, AlphaType>::UpdateMasks(const Mask& projectedMask) {
  const int w = featherMask.width(), h = featherMask.height();
  vigra_precondition(projectedMask.width() >= w && projectedMask.height() >= h &&
                         coverageMask.width() >= w && coverageMask.height() >= h,
                     "UpdateMasks(): masks smaller than the render area.");
  const IntRect& box = photoBox;
  const int x0 = std::max(box.x0, 0), x1 = std::min(box.x1, w - 1);
  const int y0 = std::max(box.y0, 0), y1 = std::min(box.y1, h - 1);
  const T full = VQ::Render::FullValue<T>();
#pragma omp parallel for schedule(static)
  // Each thread writes only its own rows, so no locking is needed.
  for (int y = y0; y <= y1; ++y) {
    const T* m = projectedMask[y];
    T* f = featherMask[y];
    T* c = coverageMask[y];
    for (int x = x0; x <= x1; ++x) {
      // Partly covered pixels match neither test and keep both their weight and their coverage.
      if (m[x] == 0) f[x] = T(0);
      if (m[x] == full) c[x] = full;
    }
  }
  return true;
}

}  // namespace VigraPanoRender
