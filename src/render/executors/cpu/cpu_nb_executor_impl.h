#pragma once
// Bodies of cpu_nb_executor.h; included only by cpu_nb_executor_rgb8.cpp and _rgb16.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

#include <vigra/error.hxx>

#include "platform/memory.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/pixels/region_copy.h"
#include "render/pixels/rounding.h"
#include "render/projection/zenith_nadir.h"
#include "render/pyramid/pyramid.h"
#include "render/records/render_records.h"

namespace VigraPanoRender::cpu_nb_detail {

inline IntRect WholeRect(int w, int h) { return IntRect{0, 0, w - 1, h - 1}; }

inline uint64_t Pixels(int64_t w, int64_t h) {
  return w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
}

inline uint64_t LevelPixels(const int* w, const int* h, int levels) {
  uint64_t sum = 0;
  for (int k = 0; w && h && k < levels; ++k) sum += Pixels(w[k], h[k]);
  return sum;
}

}  // namespace VigraPanoRender::cpu_nb_detail

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
CPUNBPanoCreationExecutor<ImageType, AlphaType>::CPUNBPanoCreationExecutor(
    Director* director, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener)
    : Base(director, panoImage, panoAlpha), listener(listener) {}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::Report(int percent) {
  NotifyProgress(listener, percent);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::CheckCancel() {
  CheckRenderCancelled(listener);
}

template <class ImageType, class AlphaType>
uint64_t CPUNBPanoCreationExecutor<ImageType, AlphaType>::RequiredBytes() const {
  using cpu_nb_detail::LevelPixels;
  using cpu_nb_detail::Pixels;
  const Director& d = *this->director;
  const uint64_t s = sizeof(T);
  int pw = 0, ph = 0;
  LargestPhotoSize(d, pw, ph);
  const int w = d.cropWidth, h = d.cropHeight;
  // Blend mask and coverage, plus the larger of the per-photo pair (RGB + mask) and the
  // finish's RGB image.
  uint64_t bytes = 4 * s * Pixels(pw, ph) + 6 * s * Pixels(w, h) +
                   5 * s * Pixels((w + 1) / 2, (h + 1) / 2) +
                   8 * s * LevelPixels(d.levelWidths.get(), d.levelHeights.get(), d.pyramidLevels);
  if (!d.isCropped && d.panoType == 0 && (d.needVirtualZenith || d.needVirtualNadir)) {
    const int v = d.virtualViewWidth;
    bytes += 7 * s * Pixels(v, v) + 5 * s * Pixels(v / 2, v / 2) +
             16 * s * LevelPixels(d.virtualLevelWidths.get(), d.virtualLevelHeights.get(),
                                  d.virtualPyramidLevels);
  }
  return bytes;
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  Director& d = *this->director;
  try {
    progress = 20;
    CheckCancel();
    const int w = d.cropWidth, h = d.cropHeight;
    if (this->panoImage->width() != w || this->panoImage->height() != h)
      this->panoImage->Resize(w, h, Rgb(T(0), T(0), T(0)));
    if (this->panoAlpha->width() != w || this->panoAlpha->height() != h)
      this->panoAlpha->Resize(w, h, T(0));
    progress = 21;
    Report(21);
    CheckCancel();

    CopyLevelSizes(d.levelWidths.get(), d.levelHeights.get(), d.pyramidLevels + 1, levelWidths,
                   levelHeights);
    const bool virtualView =
        !d.isCropped && d.panoType == 0 && (d.needVirtualZenith || d.needVirtualNadir);
    if (virtualView)
      CopyLevelSizes(d.virtualLevelWidths.get(), d.virtualLevelHeights.get(),
                     d.virtualPyramidLevels + 1, virtualLevelWidths, virtualLevelHeights);
    // The plan admitted this mode by its estimate; on an overcommitting system a failed
    // allocation only shows once the pages are touched, so the real need is checked here.
    const uint64_t need = RequiredBytes();
    const uint64_t avail = VQ::Platform::QueryMemoryStatus().availVirtual;
    if (need > avail)
      throw std::runtime_error("not enough memory for the whole-image render (" +
                               std::to_string(need >> 20) + " MB needed, " +
                               std::to_string(avail >> 20) + " MB available)");

    // Photos of any size are read whole, so the photo buffers take the largest one.
    int pw = 0, ph = 0;
    LargestPhotoSize(d, pw, ph);
    const Rgb black(T(0), T(0), T(0));
    srcImage.resize(pw, ph, black);
    srcAlpha.resize(pw, ph, T(0));
    blendMask.resize(w, h, T(0));
    coverageMask.resize(w, h, T(0));
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    halfBlendMask.resize(hw, hh, T(0));
    halfImage.resize(hw, hh, black);
    halfMask.resize(hw, hh, T(0));
    CheckCancel();
    progress = 23;
    Report(23);
    CheckCancel();

    SizeAccumulationPyramid(pyramid, pyramidWeights, d.pyramidLevels, levelWidths, levelHeights);

    if (!d.isCropped && d.panoType == 0) {
      if (virtualView) {
        view.Allocate(d.virtualViewWidth, d.virtualViewHeight);
        SizeAccumulationPyramid(zenithPyramid, zenithWeights, d.virtualPyramidLevels,
                                virtualLevelWidths, virtualLevelHeights);
        SizeAccumulationPyramid(nadirPyramid, nadirWeights, d.virtualPyramidLevels,
                                virtualLevelWidths, virtualLevelHeights);
      }
      CheckCancel();
      progress += 2;
      CheckCancel();
    }
    return true;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return false;
  }
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::execute() {
  Director& d = *this->director;
  try {
    const unsigned int n = d.imageCount;
    progressStep = CpuProgressStep(n);
    RunPhotoSteps(listener, n, progress, progressStep,
                  [this](int i) { return ProjectAndBlendImage(i); });
    if (n == 1) return true;

    CheckCancel();
    BlendUnassignedPixels();
    CheckCancel();
    const int levels = d.pyramidLevels;
    NormalizeAccumulatedPyramid(pyramid, pyramidWeights, levels, levelWidths.data(),
                                levelHeights.data());
    CheckCancel();
    Report(std::max(90, static_cast<int>(progress)));

    const int w = d.cropWidth, h = d.cropHeight;
    RgbImage pano(w, h, Rgb(T(0), T(0), T(0)));
    ReconstructPyramid(pyramid, pano, coverageMask, levels, levelWidths.data(),
                       levelHeights.data(), d.wrapsAround);
    CheckCancel();
    Report(std::max(95, static_cast<int>(progress)));

    if (!zenithPyramid.empty()) {
      if (d.needVirtualZenith) FinishVirtualView(true, pano);
      if (d.needVirtualNadir) FinishVirtualView(false, pano);
    }

    CheckCancel();
    const IntRect all = cpu_nb_detail::WholeRect(w, h);
    CopyImageRectToCached(pano, *this->panoImage, all, all);
    CheckCancel();
    CopyImageRectToCached(coverageMask, *this->panoAlpha, all, all);
    Report(100);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::AccumulateVirtualView(
    bool zenith, const RgbImage& projected, const Mask& projectedMask) {
  Director& d = *this->director;
  d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
  CheckCancel();
  ExtractZenithNadirPatch(projected, projectedMask, blendMask, view.image, view.mask,
                          view.blendMask, view.Coverage(zenith), d.virtualToPano,
                          d.virtualViewParams, d.equirectParams);
  CheckCancel();
  AccumulatePhotoPyramid(view.image, view.halfImage, view.mask, view.halfMask, view.blendMask,
                         view.halfBlendMask, zenith ? zenithPyramid : nadirPyramid,
                         zenith ? zenithWeights : nadirWeights, d.virtualPyramidLevels,
                         virtualLevelWidths.data(), virtualLevelHeights.data(), false);
  CheckCancel();
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::FinishVirtualView(bool zenith,
                                                                        RgbImage& pano) {
  Director& d = *this->director;
  std::vector<AccumImage>& levels = zenith ? zenithPyramid : nadirPyramid;
  CheckCancel();
  NormalizeAccumulatedPyramid(levels, zenith ? zenithWeights : nadirWeights,
                              d.virtualPyramidLevels, virtualLevelWidths.data(),
                              virtualLevelHeights.data());
  CheckCancel();
  view.image.init(Rgb(T(0), T(0), T(0)));
  ReconstructPyramid(levels, view.image, view.Coverage(zenith), d.virtualPyramidLevels,
                     virtualLevelWidths.data(), virtualLevelHeights.data(), false);
  CheckCancel();
  d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
  CreateVirtualZenithNadir(view.image, pano, d.virtualViewParams, d.equirectParams,
                           d.panoToVirtual, d.virtualViewQuarterFov, d.virtualBandRows, zenith);
  CheckCancel();
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::PhotoBox(int i, int& x0, int& y0, int& x1,
                                                                int& y1) const {
  IntRect box;
  const bool overlaps = PhotoBoxInWindow(*this->director, i, box);
  x0 = box.x0;
  y0 = box.y0;
  x1 = box.x1 + 1;
  y1 = box.y1 + 1;
  return overlaps;
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::ProjectPhoto(int i, RgbImage& projected,
                                                                    Mask& projectedMask,
                                                                    bool report) {
  projected.init(Rgb(T(0), T(0), T(0)));
  projectedMask.init(T(0));
  IntRect box;
  return ProjectPhotoIntoWindow(*this->director, i, listener, srcImage, srcAlpha, projected,
                                projectedMask, box, report);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::BlendProjected(RgbImage& projected,
                                                                      Mask& projectedMask,
                                                                      bool report) {
  Director& d = *this->director;
  if (!zenithPyramid.empty()) {
    if (d.needVirtualZenith) AccumulateVirtualView(true, projected, projectedMask);
    if (d.needVirtualNadir) AccumulateVirtualView(false, projected, projectedMask);
  }
  if (listener && report) {
    Report(static_cast<int>(progress + (2 * progressStep) / 3));
    CheckCancel();
  }
  // The pyramid overwrites the level-0 buffers: they are its work sets.
  AccumulatePhotoPyramid(projected, halfImage, projectedMask, halfMask, blendMask, halfBlendMask, pyramid,
                         pyramidWeights, d.pyramidLevels, levelWidths.data(),
                         levelHeights.data(), d.wrapsAround);
  CheckCancel();
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::ProjectAndBlendImage(int i) {
  Director& d = *this->director;
  CheckCancel();
  std::printf("[CPU NON-BLOCK-WISE] proj and blend img%d\n", i);
  const int w = d.cropWidth, h = d.cropHeight;
  RgbImage projected(w, h, Rgb(T(0), T(0), T(0)));
  Mask projectedMask(w, h, T(0));
  if (!ProjectPhoto(i, projected, projectedMask, true)) return true;

  const unsigned int n = d.imageCount;
  Report(static_cast<int>(n < 2 ? progress + progressStep : progress + progressStep / 3));
  if (n == 1) {
    CheckCancel();
    const IntRect all = cpu_nb_detail::WholeRect(w, h);
    CopyImageRectToCached(projected, *this->panoImage, all, all);
    CheckCancel();
    CopyImageRectToCached(projectedMask, *this->panoAlpha, all, all);
    CheckCancel();
    return true;
  }

  CheckCancel();
  CreateMask(i);
  CheckCancel();
  UpdateMasks(projectedMask);
  CheckCancel();
  BlendProjected(projected, projectedMask, true);
  return true;
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::BlendUnassignedPixels() {
  Director& d = *this->director;
  const int w = coverageMask.width(), h = coverageMask.height();
  auto unassignedIn = [&](int x0, int y0, int x1, int y1) {
    long long count = 0;
    for (int y = y0; y < y1; ++y) count += CountUnassignedRow(coverageMask[y] + x0, x1 - x0);
    return count;
  };
  long long left = unassignedIn(0, 0, w, h);
  if (left == 0) return;

  RgbImage projected(w, h, Rgb(T(0), T(0), T(0)));
  Mask projectedMask(w, h, T(0));
  for (unsigned int i = 0; i < d.imageCount && left > 0; ++i) {
    CheckCancel();
    int x0, y0, x1, y1;
    if (!PhotoBox(static_cast<int>(i), x0, y0, x1, y1) || x1 <= x0 || y1 <= y0 ||
        unassignedIn(x0, y0, x1, y1) == 0)
      continue;
    if (!ProjectPhoto(static_cast<int>(i), projected, projectedMask, false)) continue;
    long long taken = 0;
#pragma omp parallel for schedule(static) reduction(+ : taken)
    for (int y = 0; y < h; ++y)
      taken += TakeUnassignedRow(projectedMask[y], blendMask[y], coverageMask[y], w);
    if (taken == 0) continue;
    std::printf("[CPU NON-BLOCK-WISE] img%u blends %lld unassigned pixels\n", i, taken);
    BlendProjected(projected, projectedMask, false);  // progress already at the loop's end
    left -= taken;
  }
  if (left == 0) return;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) ClearUnassignedRow(coverageMask[y], w);
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::CreateMask(int i) {
  Director& d = *this->director;
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  Mask working(std::max(wm, 1), std::max(hm, 1), T(0));
  d.GetZoomedSeamMask(i, working);
  ResizeMaskWindowLinear(working, blendMask.upperLeft(), blendMask.width(), blendMask.height(),
                         d.outWidth, d.outHeight, d.cropLeft, d.cropTop);
  return true;
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::UpdateMasks(const Mask& projectedMask) {
  const int w = blendMask.width(), h = blendMask.height();
  vigra_precondition(projectedMask.width() >= w && projectedMask.height() >= h &&
                         coverageMask.width() >= w && coverageMask.height() >= h,
                     "UpdateMasks(): masks smaller than the render area.");
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) UpdateMaskRow(projectedMask[y], blendMask[y], coverageMask[y], w);
  return true;
}

}  // namespace VigraPanoRender
