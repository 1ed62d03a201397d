#pragma once
// Bodies of cpu_nb_executor.h; included only by cpu_nb_executor_rgb8.cpp and _rgb16.cpp.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <new>
#include <stdexcept>

#include <vigra/error.hxx>
#include <wx/translation.h>

#include "cached_file_image/cfimage_manager.h"
#include "platform/memory.h"
#include "platform/shared_rows.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/pixels/band_copy.h"
#include "render/pixels/region_copy.h"
#include "render/pixels/rounding.h"
#include "render/projection/projection.h"
#include "render/projection/zenith_nadir.h"
#include "render/pyramid/pyramid.h"
#include "render/pyramid/pyramid_taps.h"
#include "render/records/render_records.h"

namespace VigraPanoRender::cpu_nb_detail {

inline IntRect WholeRect(int w, int h) { return IntRect{0, 0, w - 1, h - 1}; }

inline uint64_t Pixels(int64_t w, int64_t h) {
  return w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
}

// A cancellation seen by the calling thread, for the photos running beside it.
inline void StopIfCancelled(const std::atomic<bool>& cancelled) {
  if (cancelled.load(std::memory_order_relaxed))
    throw std::runtime_error(wxTRANSLATE("PanoRender cancelled!"));
}

// The pages of an image about to be freed go back side by side (platform/memory.h).
template <class Image>
void ReleaseImagePages(Image& image) {
  if (image.width() > 0 && image.height() > 0)
    VQ::Platform::ReleasePagesSideBySide(&image(0, 0), sizeof(image(0, 0)) *
                                                           std::size_t(image.width()) *
                                                           std::size_t(image.height()));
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
    // A single photo writes only its box, so its outputs start clear whatever their size.
    const bool fresh = d.imageCount < 2;
    if (fresh || this->panoImage->width() != w || this->panoImage->height() != h)
      this->panoImage->Resize(w, h, Rgb(T(0), T(0), T(0)));
    if (fresh || this->panoAlpha->width() != w || this->panoAlpha->height() != h)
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

    // Side by side each photo has buffers of its own; the whole-window ones serve the
    // photo-by-photo path and the hand-over.
    windowBuffers = false;
    if (!sideBySide || d.imageCount < 2) AllocateWindowBuffers();
    // The photos are read one at a time from here on: until then their pixels wait in their
    // swap files and their memory serves the pyramid.
    if (sideBySide && d.imageCount >= 2) SwapOutAllPhotos(d);
    // A single photo goes straight into the outputs: no coverage, pyramid or pole views.
    const bool blends = d.imageCount >= 2;
    if (blends) SizeImage(coverageMask, w, h, T(0));
    CheckCancel();
    progress = 23;
    Report(23);
    CheckCancel();

    if (blends)
      SizeAccumulationPyramid(pyramid, pyramidWeights, d.pyramidLevels, levelWidths,
                              levelHeights);

    if (!d.isCropped && d.panoType == 0) {
      if (virtualView && blends) {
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
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::AllocateWindowBuffers() {
  if (windowBuffers) return;
  Director& d = *this->director;
  const int w = d.cropWidth, h = d.cropHeight;
  // Photos of any size are read whole, so the photo buffers take the largest one.
  int pw = 0, ph = 0;
  LargestPhotoSize(d, pw, ph);
  const Rgb black(T(0), T(0), T(0));
  srcImage.resize(pw, ph, black);
  srcAlpha.resize(pw, ph, T(0));
  windowBuffers = true;
  if (d.imageCount < 2) return;
  blendMask.resize(w, h, T(0));
  const int hw = (w + 1) / 2, hh = (h + 1) / 2;
  halfBlendMask.resize(hw, hh, T(0));
  halfImage.resize(hw, hh, black);
  halfMask.resize(hw, hh, T(0));
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::execute() {
  Director& d = *this->director;
  try {
    const unsigned int n = d.imageCount;
    progressStep = CpuProgressStep(n);
    mostSideBySide = 0;
    cancelled = false;
    photoPlans.clear();
    sharedLevels.clear();
    if (n >= 2 && sideBySide) {
      BlendPhotosSideBySide();
    } else {
      AllocateWindowBuffers();
      RunPhotoSteps(listener, n, progress, progressStep,
                    [this](int i) { return ProjectAndBlendImage(i); });
      if (n == 1) return true;
    }

    CheckCancel();
    BlendUnassignedPixels();
    sharedLevels.clear();
    std::vector<PhotoPlan>().swap(photoPlans);
    for (std::vector<int64_t>& reads : viewReads) std::vector<int64_t>().swap(reads);
    // The photos are read no more: their blocks serve the panorama.
    if (d.outputParams->releasePhotos) ReleasePhotos();
    CheckCancel();
    const int levels = d.pyramidLevels;
    NormalizeAccumulatedPyramid(pyramid, pyramidWeights, levels, levelWidths.data(),
                                levelHeights.data());
    for (WeightImage& weights : pyramidWeights) cpu_nb_detail::ReleaseImagePages(weights);
    std::vector<WeightImage>().swap(pyramidWeights);
    CheckCancel();
    Report(std::max(90, LoopReport(progress)));
    WriteCollapsedPyramid();
    Report(100);
    return true;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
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
                                                                        RgbImage& rows,
                                                                        int top) {
  Director& d = *this->director;
  std::vector<AccumImage>& levels = zenith ? zenithPyramid : nadirPyramid;
  cpu_nb_detail::StopIfCancelled(cancelled);
  NormalizeAccumulatedPyramid(levels, zenith ? zenithWeights : nadirWeights,
                              d.virtualPyramidLevels, virtualLevelWidths.data(),
                              virtualLevelHeights.data());
  cpu_nb_detail::StopIfCancelled(cancelled);
  view.image.init(Rgb(T(0), T(0), T(0)));
  ReconstructPyramid(levels, view.image, view.Coverage(zenith), d.virtualPyramidLevels,
                     virtualLevelWidths.data(), virtualLevelHeights.data(), false);
  cpu_nb_detail::StopIfCancelled(cancelled);
  d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
  CreateVirtualZenithNadirInRows<T>(view.image, rows, top, d.virtualViewParams, d.equirectParams,
                                    d.panoToVirtual, d.virtualViewQuarterFov, d.virtualBandRows,
                                    zenith);
  cpu_nb_detail::StopIfCancelled(cancelled);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::ReleasePhotos() {
  Director& d = *this->director;
  d.photosReleased = true;
  for (RenderImage<T>& photo : *d.images) {
    photo.image.Resize(1, 1, Rgb(T(0), T(0), T(0)));
    photo.alpha.Resize(1, 1, T(0));
  }
}

// Levels N - 2 .. 1 become Gaussian levels in place, each level above freed once it is read;
// level 0 goes to the output a band of rows at a time, bands side by side, so that the panorama
// is never held in memory beside the cached output and its writes overlap the collapse. The
// rows a pole view changes are kept together, one piece per run of them, and the views blended
// into them before they are written.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::WriteCollapsedPyramid() {
  using cpu_nb_detail::WholeRect;
  Director& d = *this->director;
  const int levels = d.pyramidLevels;
  const int w = d.cropWidth, h = d.cropHeight;
  const bool wrap = d.wrapsAround;
  RgbImage unused;
  for (int n = levels - 2; n >= 1; --n) {
    ReconstructPyramidLevel(pyramid[n + 1], pyramid[n], unused, coverageMask,
                            static_cast<int>(levelWidths[n + 1]),
                            static_cast<int>(levelHeights[n + 1]), static_cast<int>(levelWidths[n]),
                            static_cast<int>(levelHeights[n]), n, wrap);
    pyramid[n + 1].resize(0, 0);
    CheckCancel();
  }
  Report(std::max(95, LoopReport(progress)));

  // The runs of rows the pole views change, in row order; each view with the runs it meets.
  struct ViewRows {
    int first, last;
    bool zenith, nadir;
  };
  std::vector<ViewRows> runs;
  if (!zenithPyramid.empty()) {
    for (int z = 0; z < 2; ++z) {
      const bool zenith = z == 0;
      if (!(zenith ? d.needVirtualZenith : d.needVirtualNadir)) continue;
      int first = 0, last = -1;
      VirtualZenithNadirRows(d.equirectParams, d.virtualViewQuarterFov, d.virtualBandRows,
                             zenith, first, last);
      first = std::max(first, 0);
      last = std::min(last, h - 1);
      if (first > last) continue;
      if (!runs.empty() && first <= runs.back().last + 1) {
        runs.back().last = std::max(runs.back().last, last);
        (zenith ? runs.back().zenith : runs.back().nadir) = true;
      } else {
        runs.push_back(ViewRows{first, last, zenith, !zenith});
      }
    }
  }

  // Output rows [y0, y0 + rows.height()) of level 0, black where nothing covers them.
  auto collapse = [&](RgbImage& rows, int y0) {
    const int n = rows.height();
    if (levels >= 2) {
      ReconstructBand<T>(pyramid[1].upperLeft(), pyramid[0].upperLeft() + vigra::Diff2D(0, y0),
                         rows.upperLeft(), coverageMask.upperLeft() + vigra::Diff2D(0, y0),
                         static_cast<int>(levelWidths[1]), static_cast<int>(levelHeights[1]), w,
                         n, 0, 0, y0, wrap);
    } else {
      // A single level has no level to collapse from (ReconstructPyramid writes nothing).
      rows.init(Rgb(T(0), T(0), T(0)));
    }
  };
  // The pieces of level 0 in row order: each run of pole-view rows whole, the other rows in
  // bands of about 4 MiB of output.
  struct Piece {
    int y0, rows, run;  // run: its index in `runs`, -1 for a plain band
  };
  const int bandRows = static_cast<int>(
      std::clamp<int64_t>((int64_t(4) << 20) / (int64_t(w) * int64_t(sizeof(Rgb))), 16, 1024));
  std::vector<Piece> pieces;
  std::size_t next = 0;
  for (int y = 0; y < h;) {
    if (next < runs.size() && y == runs[next].first) {
      pieces.push_back(Piece{y, runs[next].last - y + 1, static_cast<int>(next)});
      y = runs[next++].last + 1;
      continue;
    }
    const int end = std::min({h, y + bandRows, next < runs.size() ? runs[next].first : h});
    pieces.push_back(Piece{y, end - y, -1});
    y = end;
  }
  // Side by side: the pole pieces first, which take the longest, then the coverage (-1), then
  // the bands. The cached outputs are written one piece at a time; the pole views, which share
  // their buffers, are finished one at a time.
  std::vector<int> order;
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (pieces[k].run >= 0) order.push_back(static_cast<int>(k));
  order.push_back(-1);
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (pieces[k].run < 0) order.push_back(static_cast<int>(k));
  std::mutex outputWrites, views;
  auto piece = [&](int k) {
    const int p = order[static_cast<std::size_t>(k)];
    if (p < 0) {
      const IntRect all = WholeRect(w, h);
      CopyImageRectToCached(coverageMask, *this->panoAlpha, all, all);
      vigra::cf_detail::LeaveLastTile();
      return;
    }
    const Piece& at = pieces[static_cast<std::size_t>(p)];
    RgbImage rows(w, at.rows, vigra::SkipInitialization);
    collapse(rows, at.y0);
    // No other piece reads these rows of level 0: their pages go back now, beside the other
    // pieces' work, instead of all at once when the level is freed.
    if (levels >= 2) {
      AccumImage& fine = pyramid[0];
      VQ::Platform::ReleasePages(&fine(0, at.y0), sizeof(fine(0, 0)) * fine.width() * at.rows);
    }
    cpu_nb_detail::StopIfCancelled(cancelled);
    if (at.run >= 0) {
      std::lock_guard<std::mutex> lock(views);
      if (runs[static_cast<std::size_t>(at.run)].zenith) FinishVirtualView(true, rows, at.y0);
      if (runs[static_cast<std::size_t>(at.run)].nadir) FinishVirtualView(false, rows, at.y0);
    }
    std::lock_guard<std::mutex> lock(outputWrites);
    CopyImageRectToCached(rows, *this->panoImage, IntRect{0, 0, w - 1, at.rows - 1},
                          IntRect{0, at.y0, w - 1, at.y0 + at.rows - 1});
    vigra::cf_detail::LeaveLastTile();
  };
  const uint64_t rowBytes = uint64_t(w) * sizeof(Rgb);
  VQ::Platform::ForEachSharingRows(
      static_cast<int>(order.size()), piece,
      [&](int k) {
        const int p = order[static_cast<std::size_t>(k)];
        return p < 0 ? uint64_t(0) : rowBytes * uint64_t(pieces[static_cast<std::size_t>(p)].rows);
      },
      4 * rowBytes * uint64_t(bandRows), [this] { CheckCancelOfPhotos(); });
  // Level 0 went back band by band above.
  for (std::size_t k = levels >= 2 ? 1 : 0; k < pyramid.size(); ++k)
    cpu_nb_detail::ReleaseImagePages(pyramid[k]);
  std::vector<AccumImage>().swap(pyramid);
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
                                                                    bool report, IntRect* box) {
  projected.init(Rgb(T(0), T(0), T(0)));
  projectedMask.init(T(0));
  IntRect own;
  return ProjectPhotoIntoWindow(*this->director, i, listener, srcImage, srcAlpha, projected,
                                projectedMask, box ? *box : own, report);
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
    Report(LoopReport(progress + (2 * progressStep) / 3));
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
  IntRect box;
  if (!ProjectPhoto(i, projected, projectedMask, true, &box)) return true;

  const unsigned int n = d.imageCount;
  Report(static_cast<int>(n < 2 ? progress + progressStep : progress + progressStep / 3));
  if (n == 1) {
    // Only the box: the outputs were cleared by initialize, and their tiles outside it are
    // never written, so they take no memory (a layer holds its own photo's part alone).
    CheckCancel();
    if (!VQ::Render::EmptyRect(box)) {
      CopyImageRectToCached(projected, *this->panoImage, box, box);
      CheckCancel();
      CopyImageRectToCached(projectedMask, *this->panoAlpha, box, box);
    }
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
  handOverBoxes.clear();
  const int w = coverageMask.width(), h = coverageMask.height();
  auto unassignedIn = [&](int x0, int y0, int x1, int y1) {
    long long count = 0;
#pragma omp parallel for schedule(static) reduction(+ : count)
    for (int y = y0; y < y1; ++y) count += CountUnassignedRow(coverageMask[y] + x0, x1 - x0);
    return count;
  };
  long long left = unassignedIn(0, 0, w, h);
  if (left == 0) return;
  if (handOverInBoxes && !photoPlans.empty()) {
    HandOverSideBySide(left);
    if (left == 0) return;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) ClearUnassignedRow(coverageMask[y], w);
    return;
  }
  AllocateWindowBuffers();

  RgbImage projected(w, h, Rgb(T(0), T(0), T(0)));
  Mask projectedMask(w, h, T(0));
  // Outside the pixels a photo takes, its blend mask is zero in the boxes' pass.
  const bool inBoxes = handOverInBoxes;
  if (inBoxes) blendMask.init(T(0));
  for (unsigned int i = 0; i < d.imageCount && left > 0; ++i) {
    CheckCancel();
    int x0, y0, x1, y1;
    if (!PhotoBox(static_cast<int>(i), x0, y0, x1, y1) || x1 <= x0 || y1 <= y0 ||
        unassignedIn(x0, y0, x1, y1) == 0)
      continue;
    long long taken = 0;
    if (inBoxes) {
      taken = HandOverInBox(static_cast<int>(i), IntRect{x0, y0, x1 - 1, y1 - 1}, projected,
                            projectedMask);
      if (taken == 0) continue;
    } else {
      if (!ProjectPhoto(static_cast<int>(i), projected, projectedMask, false)) continue;
#pragma omp parallel for schedule(static) reduction(+ : taken)
      for (int y = 0; y < h; ++y)
        taken += TakeUnassignedRow(projectedMask[y], blendMask[y], coverageMask[y], w);
      if (taken == 0) continue;
      std::printf("[CPU NON-BLOCK-WISE] img%u blends %lld unassigned pixels\n", i, taken);
      BlendProjected(projected, projectedMask, false);  // progress already at the loop's end
      handOverBoxes.push_back(cpu_nb_detail::WholeRect(w, h));
    }
    left -= taken;
  }
  if (left == 0) return;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) ClearUnassignedRow(coverageMask[y], w);
}

namespace cpu_nb_detail {

// A level's part of a hand-over box: columns [x0, x1), rows [y0, y1).
struct LevelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
};

// ceil(v / 2^k) for v >= 0.
inline int CeilShift(int v, int k) {
  return static_cast<int>((static_cast<int64_t>(v) + (int64_t(1) << k) - 1) >> k);
}

}  // namespace cpu_nb_detail

// Level k of the box is the level-0 box scaled by 2^-k; its start is a multiple of 2^M at level
// 0, so each level's part starts at half the part above it and the pyramid kernels, run on the
// parts alone, use the taps a whole level would. Only near a part's cut edges (not the level's
// own, which the whole level has too) do they miss taps: the Gaussian values there are off by
// up to two samples in from the cut, the Laplacian values up to seven. The box is therefore grown
// until every blend sample that is not zero lies at least 6 samples (left, top) and 10 (right,
// bottom) inside the cuts at its level; then every sample the pyramid adds is the whole pass's
// own, and outside the box the blend mask, and so what is added, is zero. Levels whose blend
// mask is zero add nothing and are not built. Columns wrap only over the whole width: a box
// that needs the wrap takes the whole width.
template <class ImageType, class AlphaType>
long long CPUNBPanoCreationExecutor<ImageType, AlphaType>::HandOverInBox(int i,
                                                                         const IntRect& photoBox,
                                                                         RgbImage& projected,
                                                                         Mask& projectedMask) {
  using cpu_nb_detail::LevelBox;
  Director& d = *this->director;
  const int w = coverageMask.width(), h = coverageMask.height();
  const int levels = d.pyramidLevels;
  const bool wrap = d.wrapsAround;
  constexpr int kLead = 6, kTrail = 10;

  // The unassigned pixels of the photo's box, and the photo projected over their box.
  IntRect u{photoBox.x1 + 1, photoBox.y1 + 1, photoBox.x0 - 1, photoBox.y0 - 1};
  for (int y = photoBox.y0; y <= photoBox.y1; ++y) {
    const T* c = coverageMask[y];
    for (int x = photoBox.x0; x <= photoBox.x1; ++x) {
      if (c[x] != kUnassigned) continue;
      u.x0 = std::min(u.x0, x);
      u.x1 = std::max(u.x1, x);
      u.y0 = std::min(u.y0, y);
      u.y1 = std::max(u.y1, y);
    }
  }
  if (u.x1 < u.x0) return 0;
  if (!ProjectPhotoIntoRect(d, i, listener, srcImage, srcAlpha, projected, projectedMask, u, true))
    return 0;
  long long taken = 0;
  const int uw = u.x1 - u.x0 + 1;
  for (int y = u.y0; y <= u.y1; ++y)
    taken += TakeUnassignedRow(projectedMask[y] + u.x0, blendMask[y] + u.x0,
                               coverageMask[y] + u.x0, uw);
  if (taken == 0) return 0;
  {
    vigra::BasicImage<T> part(uw, u.y1 - u.y0 + 1);
    for (int y = u.y0; y <= u.y1; ++y)
      std::copy(blendMask[y] + u.x0, blendMask[y] + u.x1 + 1, part[y - u.y0]);
    const IntRect t = NonZeroBox(part, u.x0, u.y0);
    u = t;  // the taken pixels' box: the blend mask is zero around it
  }

  // The box: grown from the taken pixels until the blend pyramid built on it keeps its margins.
  int M = std::min(levels - 1, 4);
  IntRect want{u.x0 - kLead, u.y0 - kLead, u.x1 + kTrail, u.y1 + kTrail};  // inclusive
  std::vector<LevelBox> box;
  std::vector<Mask> blend;
  std::vector<IntRect> support;
  bool wholeWidth = false;
  int top = 0;  // the last level whose blend mask is not zero
  for (int round = 0;; ++round) {
    // A box that keeps growing ends as the whole window, which always fits.
    const bool wholeHeight = round > 40;
    if (wholeHeight) M = levels - 1;
    const int step = 1 << M;
    wholeWidth = wholeWidth || (wrap && (want.x0 < 0 || want.x1 >= w)) || wholeHeight;
    LevelBox b0;
    b0.x0 = wholeWidth ? 0 : std::max(0, want.x0) / step * step;
    b0.x1 = wholeWidth ? w : std::min(w, want.x1 + 1);
    b0.y0 = wholeHeight ? 0 : std::max(0, want.y0) / step * step;
    b0.y1 = wholeHeight ? h : std::min(h, want.y1 + 1);
    box.assign(static_cast<size_t>(M) + 1, LevelBox());
    blend = std::vector<Mask>(static_cast<size_t>(M) + 1);
    support.assign(static_cast<size_t>(M) + 1, IntRect{0, 0, -1, -1});
    for (int k = 0; k <= M; ++k) {
      LevelBox& b = box[k];
      b.x0 = b0.x0 >> k;
      b.y0 = b0.y0 >> k;
      b.x1 = std::min(static_cast<int>(levelWidths[k]), cpu_nb_detail::CeilShift(b0.x1, k));
      b.y1 = std::min(static_cast<int>(levelHeights[k]), cpu_nb_detail::CeilShift(b0.y1, k));
    }
    const bool wrapParts = wrap && wholeWidth;
    blend[0].resize(box[0].Width(), box[0].Height(), T(0));
    for (int y = u.y0; y <= u.y1; ++y)
      std::copy(blendMask[y] + u.x0, blendMask[y] + u.x1 + 1,
                blend[0][y - box[0].y0] + (u.x0 - box[0].x0));
    support[0] = IntRect{u.x0, u.y0, u.x1, u.y1};
    top = 0;
    for (int k = 1; k <= M; ++k) {
      blend[k].resize(box[k].Width(), box[k].Height(), T(0));
      const Mask& fine = blend[k - 1];
      GaussianDownSampleMaskStrip<T>(fine.upperLeft(), blend[k].upperLeft(), fine.width(),
                                     fine.height(), blend[k].width(), blend[k].height(), 0, 0,
                                     wrapParts);
      support[k] = NonZeroBox(blend[k], box[k].x0, box[k].y0);
      if (support[k].x1 < support[k].x0) break;
      top = k;
    }
    if (wholeWidth && wholeHeight) break;
    if (top == M && M < levels - 1) {
      M = std::min(levels - 1, M + 2);
      continue;
    }
    bool fits = true;
    IntRect grown = want;
    for (int k = 0; k <= top; ++k) {
      const LevelBox& b = box[k];
      const IntRect& s = support[k];
      const int lw = static_cast<int>(levelWidths[k]), lh = static_cast<int>(levelHeights[k]);
      const bool cutLeft = b.x0 > 0 || (wrap && !wholeWidth);
      const bool cutRight = b.x1 < lw || (wrap && !wholeWidth);
      if ((cutLeft && s.x0 - b.x0 < kLead) || (cutRight && b.x1 - 1 - s.x1 < kTrail) ||
          (b.y0 > 0 && s.y0 - b.y0 < kLead) || (b.y1 < lh && b.y1 - 1 - s.y1 < kTrail))
        fits = false;
      grown.x0 = std::min(grown.x0, (s.x0 - kLead) * (1 << k));
      grown.y0 = std::min(grown.y0, (s.y0 - kLead) * (1 << k));
      grown.x1 = std::max(grown.x1, (s.x1 + kTrail + 1) * (1 << k) - 1);
      grown.y1 = std::max(grown.y1, (s.y1 + kTrail + 1) * (1 << k) - 1);
    }
    if (fits) break;
    want = grown;
  }

  // A pole view takes from the photo only where it meets a pixel the photo takes; that photo
  // then goes into the views whole, as without boxes. A view that meets none is left as it is.
  if (!zenithPyramid.empty()) {
    bool meets = false;
    for (int z = 0; z < 2 && !meets; ++z) {
      const bool zenith = z == 0;
      if (!(zenith ? d.needVirtualZenith : d.needVirtualNadir)) continue;
      Mask& claim = view.Coverage(zenith);
      const Mask claimed(claim);
      d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
      // Outside the projected box the layers are stale, but the blend mask is zero there, and
      // the view blend depends only on it and the coverage inside the box.
      ExtractZenithNadirPatch(projected, projectedMask, blendMask, view.image, view.mask,
                              view.blendMask, claim, d.virtualToPano, d.virtualViewParams,
                              d.equirectParams);
      const int vw = static_cast<int>(d.virtualViewParams.width);
      const int vh = static_cast<int>(d.virtualViewParams.height);
      for (int y = 0; y < vh && !meets; ++y)
        meets = std::any_of(view.blendMask[y], view.blendMask[y] + vw,
                            [](T v) { return v != 0; });
      claim = claimed;
    }
    CheckCancel();
    if (meets) {
      ProjectPhotoIntoRect(d, i, listener, srcImage, srcAlpha, projected, projectedMask,
                           cpu_nb_detail::WholeRect(w, h), false);
      if (d.needVirtualZenith) AccumulateVirtualView(true, projected, projectedMask);
      if (d.needVirtualNadir) AccumulateVirtualView(false, projected, projectedMask);
    }
  }

  // The photo over the box, its Gaussian levels up to one past the last blended level, and
  // the Laplacian levels added where the blend mask is set.
  const LevelBox& b0 = box[0];
  const IntRect rect0{b0.x0, b0.y0, b0.x1 - 1, b0.y1 - 1};
  handOverBoxes.push_back(rect0);
  std::printf("[CPU NON-BLOCK-WISE] img%d blends %lld unassigned pixels in a %d x %d box\n", i,
              taken, b0.Width(), b0.Height());
  CheckCancel();
  ProjectPhotoIntoRect(d, i, listener, srcImage, srcAlpha, projected, projectedMask, rect0, false);
  CheckCancel();
  const bool wrapParts = wrap && wholeWidth;
  RgbImage* image[2] = {&projected, &halfImage};
  Mask* coverage[2] = {&projectedMask, &halfMask};
  const int last = std::min(levels - 1, top + 1);
  for (int k = 1; k <= last; ++k) {
    const int s = (k % 2 == 1) ? 0 : 1;
    const int t = 1 - s;
    const LevelBox& fb = box[k - 1];
    const LevelBox& cb = box[k];
    const vigra::Diff2D fineAt(fb.x0, fb.y0), coarseAt(cb.x0, cb.y0);
    const RgbImage& fineImage = *image[s];
    const Mask& fineCoverage = *coverage[s];
    GaussianDownSampleImageStrip<T>(fineImage.upperLeft() + fineAt,
                                    fineCoverage.upperLeft() + fineAt,
                                    image[t]->upperLeft() + coarseAt,
                                    coverage[t]->upperLeft() + coarseAt, fb.Width(), fb.Height(),
                                    cb.Width(), cb.Height(), 0, 0, wrapParts);
    const RgbImage& coarseImage = *image[t];
    const Mask& fineBlend = blend[k - 1];
    AddLaplacianLayerStrip<T>(coarseImage.upperLeft() + coarseAt, fineImage.upperLeft() + fineAt,
                              fineBlend.upperLeft(), pyramidWeights[k - 1].upperLeft() + fineAt,
                              pyramid[k - 1].upperLeft() + fineAt, cb.Width(), cb.Height(),
                              fb.Width(), fb.Height(), 0, 0, wrapParts);
    if (k == levels - 1 && top == k) {
      // The top level is tiny: it is added whole, with the blend mask zero outside the box.
      const int tw = static_cast<int>(levelWidths[k]), th = static_cast<int>(levelHeights[k]);
      Mask topBlend(tw, th, T(0));
      for (int y = 0; y < cb.Height(); ++y)
        std::copy(blend[k][y], blend[k][y] + cb.Width(), topBlend[cb.y0 + y] + cb.x0);
      AccumulateWeightedRGB(coarseImage, topBlend, pyramidWeights[k], pyramid[k], tw, th);
    }
    CheckCancel();
  }
  for (int y = u.y0; y <= u.y1; ++y) std::fill(blendMask[y] + u.x0, blendMask[y] + u.x1 + 1, T(0));
  return taken;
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

// ---- Photos side by side ----


// A cancellation seen on the calling thread stops the photos beside it as well.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::CheckCancelOfPhotos() {
  try {
    CheckCancel();
  } catch (...) {
    cancelled = true;
    throw;
  }
}

template <class ImageType, class AlphaType>
uint64_t CPUNBPanoCreationExecutor<ImageType, AlphaType>::PhotoBytes(int i,
                                                                     uint64_t boxPixels) const {
  const Director& d = *this->director;
  const RenderImage<T>& photo = (*d.images)[i];
  const uint64_t s = sizeof(T);
  const uint64_t photoPixels = cpu_nb_detail::Pixels(photo.image.width(), photo.image.height());
  // The photo and its alpha, level 0 and level 1 of its boxes, and its pole-view samples.
  uint64_t bytes = photoPixels * 4 * s + BoxLevel::Bytes(boxPixels, 1) * 5 / 4;
  for (const std::vector<int64_t>& reads : viewReads)
    bytes += static_cast<uint64_t>(reads.size()) * 5 * s;
  return bytes;
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::PlanPhoto(int i, PhotoPlan& plan) {
  Director& d = *this->director;
  IntRect box;
  plan.meetsWindow = PhotoBoxInWindow(d, i, box);
  plan.bytes = PhotoBytes(i, 0);
  if (!plan.meetsWindow || box.x1 < box.x0 || box.y1 < box.y0) return;
  RenderImage<T>& photo = (*d.images)[i];
  const ImageParams& params = d.rotatedImageParams[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  vigra_precondition(pw >= static_cast<int>(params.width) && ph >= static_cast<int>(params.height),
                     "srcImageRange(): ROI rectangle outside image.");
  const int w = d.cropWidth;
  if (box.x0 > 0 || box.x1 < w - 1) {
    // The photo's own box.
    plan.columns = VQ::Render::ColumnSpan{box.x0, box.x1 - box.x0 + 1, w, d.wrapsAround};
    plan.firstRow = box.y0;
    plan.rows = box.y1 - box.y0 + 1;
    plan.bytes = PhotoBytes(i, static_cast<uint64_t>(plan.columns.count) * plan.rows);
    return;
  }
  // A box over the whole width says little about a photo that only crosses the wrap: its
  // columns are found by mapping the box's pixels.
  const bool hasMask = d.GetUseMask(i);
  Mask alpha(hasMask ? pw : 1, hasMask ? ph : 1, T(0));
  if (hasMask) {
    const IntRect all{0, 0, pw - 1, ph - 1};
    CopyCachedRectToImage(photo.alpha, alpha, all, all);
    photo.alpha.SwapOut();
  }
  std::vector<char> covered;
  int firstRow = 0, lastRow = -1;
  if (!FindPhotoCoverage<T>(alpha.upperLeft(), d.panoTransforms[i], params, d.panoParams,
                            d.GetCropInfo(), box, hasMask, covered, firstRow, lastRow))
    return;
  std::vector<char> marked(static_cast<std::size_t>(w), 0);
  for (std::size_t k = 0; k < covered.size(); ++k)
    marked[static_cast<std::size_t>(box.x0) + k] = covered[k];
  plan.columns = VQ::Render::SpanOfMarkedColumns(marked, d.wrapsAround);
  plan.firstRow = firstRow;
  plan.rows = lastRow - firstRow + 1;
  plan.bytes = PhotoBytes(i, static_cast<uint64_t>(plan.columns.count) * plan.rows);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::MarkCoverage(const BoxLevel& level0) {
  const T full = VQ::Render::FullValue<T>();
  const int band = VQ::Render::SharedLevelSums<T>::kLockRows;
  const int w = level0.columns.count;
  if (level0.rows <= 0) return;
  // Ranges of whole lock bands of the output rows.
  const int firstBand = level0.firstRow / band;
  const int bands = (level0.firstRow + level0.rows - 1) / band - firstBand + 1;
  const int bandsPerRange = std::max(1, VQ::Platform::RowsPerRange(4 * int64_t(w)) / band);
  VQ::Platform::ForRowRanges(bands, bandsPerRange, [&](int b0, int b1) {
    for (int k = b0; k < b1; ++k) {
      const int row0 = std::max((firstBand + k) * band, level0.firstRow);
      const int row1 = std::min((firstBand + k + 1) * band, level0.firstRow + level0.rows);
      // The rule of UpdateMaskRow; the blend mask is already cut to the coverage.
      std::lock_guard<std::mutex> lock(sharedLevels.empty()
                                           ? coverageLocks[static_cast<std::size_t>(row0 / band)]
                                           : sharedLevels[0].LockOfRow(row0));
      for (int row = row0; row < row1; ++row) {
        const int i = row - level0.firstRow;
        const T* m = level0.coverage[i];
        const T* bl = level0.blend[i];
        T* c = coverageMask[row];
        for (int x = 0; x < w; ++x) {
          if (m[x] != full) continue;
          T& cover = c[level0.columns.Column(x)];
          if (bl[x] != 0) cover = full;
          else if (cover == 0) cover = kUnassigned;
        }
      }
    }
  });
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::TakeViewSamples(const BoxLevel& level0,
                                                                      PhotoPart& part) {
  const Director& d = *this->director;
  const T full = VQ::Render::FullValue<T>();
  const int64_t pw = static_cast<int64_t>(d.equirectParams.width);
  const int vw = static_cast<int>(d.virtualViewParams.width);
  const int vh = static_cast<int>(d.virtualViewParams.height);
  for (int z = 0; z < 2; ++z) {
    const std::vector<int64_t>& reads = viewReads[z];
    if (reads.empty()) continue;
    ViewPatch& patch = part.views[z];
    for (int y = 0; y < vh; ++y)
      for (int x = 0; x < vw; ++x) {
        const int64_t at = reads[static_cast<std::size_t>(y) * vw + x];
        if (at < 0) continue;
        const int row = static_cast<int>(at / pw) - level0.firstRow;
        if (row < 0 || row >= level0.rows) continue;
        const int col = level0.columns.Index(static_cast<int>(at % pw));
        if (col < 0 || level0.coverage(col, row) == 0) continue;
        if (patch.image.width() == 0) {
          patch.image.resize(vw, vh, Rgb(T(0), T(0), T(0)));
          patch.coverage.resize(vw, vh, T(0));
          patch.blend.resize(vw, vh, T(0));
        }
        patch.coverage(x, y) = full;
        patch.image(x, y) = level0.image(col, row);
        if (level0.blend(col, row) != 0) patch.blend(x, y) = full;
      }
  }
}

// The view samples of one photo enter its pole view as ExtractZenithNadirPatch gives them: the
// first photo whose blend mask reaches a view pixel claims it.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::AddViewPatch(bool zenith,
                                                                   ViewPatch& patch) {
  Director& d = *this->director;
  const T full = VQ::Render::FullValue<T>();
  Mask& claim = view.Coverage(zenith);
  const int vw = patch.image.width(), vh = patch.image.height();
  for (int y = 0; y < vh; ++y)
    for (int x = 0; x < vw; ++x) {
      view.image(x, y) = patch.image(x, y);
      view.mask(x, y) = patch.coverage(x, y);
      const bool takes = patch.blend(x, y) != 0 && claim(x, y) == 0;
      view.blendMask(x, y) = takes ? full : T(0);
      if (takes) claim(x, y) = full;
    }
  AccumulatePhotoPyramid(view.image, view.halfImage, view.mask, view.halfMask, view.blendMask,
                         view.halfBlendMask, zenith ? zenithPyramid : nadirPyramid,
                         zenith ? zenithWeights : nadirWeights, d.virtualPyramidLevels,
                         virtualLevelWidths.data(), virtualLevelHeights.data(), false);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::AllocatePlanBox(const PhotoPlan& plan,
                                                                      BoxLevel& level0) const {
  const Director& d = *this->director;
  VQ::Render::ColumnSpan span = plan.columns;
  span.levelWidth = d.cropWidth;
  span.wraps = d.wrapsAround;
  level0.Allocate(span, plan.firstRow, plan.rows);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::ProjectIntoBox(
    int i, BoxLevel& level0, const std::vector<char>* where, bool readSampled) {
  Director& d = *this->director;
  RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  const bool hasMask = d.GetUseMask(i);
  const VQ::Render::ColumnSpan& span = level0.columns;
  const std::vector<int> columns = span.Columns();
  // With `readSampled` only the photo pixels the flagged pixels' samples read.
  const IntRect read =
      readSampled && where ? PhotoRectOfBox<T>(pw, ph, columns, level0.rows, level0.firstRow,
                                            d.panoTransforms[i], d.rotatedImageParams[i],
                                            d.panoParams, d.GetCropInfo(), *where)
                        : IntRect{0, 0, pw - 1, ph - 1};
  if (read.x1 < read.x0 || read.y1 < read.y0) return;
  std::unique_ptr<PhotoCopy> copy = TakePhotoCopy(pw, ph, hasMask);
  RgbImage& src = copy->image;
  Mask& alpha = copy->alpha;
  {
    // One photo read from the cache at a time, each leaving its last tile behind: the photos'
    // threads never hold more blocks than one reader does.
    std::lock_guard<std::mutex> lock(cacheReads);
    CopyCachedRectToImage(photo.image, src, read, read);
    if (hasMask) CopyCachedRectToImage(photo.alpha, alpha, read, read);
    vigra::cf_detail::LeaveLastTile();
    // Read again only by the hand-over, from its swap file.
    photo.image.SwapOut();
    if (hasMask) photo.alpha.SwapOut();
  }
  cpu_nb_detail::StopIfCancelled(cancelled);
  const float gain = PhotoExposureGain(d, i, false);
  const auto ul = src.upperLeft();
  ProjectPhotoToBox<T>(ul, ul + vigra::Diff2D(pw, ph), alpha.upperLeft(), level0.image,
                       level0.coverage, columns, level0.firstRow, d.panoTransforms[i],
                       d.rotatedImageParams[i], d.panoParams, d.GetCropInfo(), hasMask, gain, gain,
                       gain, where);
  GiveBackPhotoCopy(std::move(copy));
}

template <class ImageType, class AlphaType>
auto CPUNBPanoCreationExecutor<ImageType, AlphaType>::TakePhotoCopy(int pw, int ph, bool hasMask)
    -> std::unique_ptr<PhotoCopy> {
  std::unique_ptr<PhotoCopy> copy;
  {
    std::lock_guard<std::mutex> lock(spareCopiesLock);
    const std::ptrdiff_t pixels = std::ptrdiff_t(pw) * ph;
    for (std::size_t k = 0; k < spareCopies.size(); ++k) {
      const RgbImage& image = spareCopies[k]->image;
      if (image.width() * image.height() != pixels) continue;
      copy = std::move(spareCopies[k]);
      spareCopies.erase(spareCopies.begin() + static_cast<std::ptrdiff_t>(k));
      spareCopyBytes -= copy->Bytes();
      break;
    }
  }
  if (!copy) copy = std::make_unique<PhotoCopy>();
  // Same pixel count: the memory stays, only the rows are laid out anew.
  copy->image.resize(pw, ph, vigra::SkipInitialization);
  copy->alpha.resize(hasMask ? pw : 1, hasMask ? ph : 1, vigra::SkipInitialization);
  return copy;
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::GiveBackPhotoCopy(
    std::unique_ptr<PhotoCopy> copy) {
  const uint64_t bytes = copy->Bytes();
  {
    std::lock_guard<std::mutex> lock(spareCopiesLock);
    if (spareCopyBytes + bytes <= kSpareCopyBytes) {
      spareCopyBytes += bytes;
      spareCopies.push_back(std::move(copy));
      return;
    }
  }
  // Too much waits already: this one's memory goes back at once, outside the lock.
  copy.reset();
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::DropSpareCopies() {
  std::vector<std::unique_ptr<PhotoCopy>> spares;
  {
    std::lock_guard<std::mutex> lock(spareCopiesLock);
    spares.swap(spareCopies);
    spareCopyBytes = 0;
  }
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::AddBoxPyramid(BoxLevel& level0,
                                                                    BoxLevel& top) {
  const Director& d = *this->director;
  const int levels = d.pyramidLevels;
  const bool wrap = d.wrapsAround;
  for (int k = 1; k < levels; ++k) {
    // Where nothing of the blend mask is left, this level and the ones above add nothing.
    bool blends = false;
    for (int y = 0; y < level0.rows && !blends; ++y)
      blends = std::any_of(level0.blend[y], level0.blend[y] + level0.columns.count,
                           [](T v) { return v != 0; });
    if (!blends) return;
    BoxLevel coarse;
    const int fw = static_cast<int>(levelWidths[k - 1]), fh = static_cast<int>(levelHeights[k - 1]);
    const int cw = static_cast<int>(levelWidths[k]), ch = static_cast<int>(levelHeights[k]);
    VQ::Render::ReduceBoxLevel(level0, coarse, fw, fh, cw, ch, wrap);
    VQ::Render::AddBoxLaplacian(coarse, level0, cw, ch, wrap, sharedLevels[k - 1]);
    cpu_nb_detail::StopIfCancelled(cancelled);
    level0.Swap(coarse);
  }
  if (levels >= 2) top.Swap(level0);
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::BlendPhotoInBoxes(int i,
                                                                        const PhotoPlan& plan,
                                                                        const Mask& seamMask,
                                                                        PhotoPart& part) {
  Director& d = *this->director;
  BoxLevel level0;
  AllocatePlanBox(plan, level0);
  ProjectIntoBox(i, level0, nullptr);
  cpu_nb_detail::StopIfCancelled(cancelled);
  std::vector<int> fullColumns = level0.columns.Columns();
  for (int& c : fullColumns) c += d.cropLeft;
  StretchMaskOverCoverage(seamMask, fullColumns, d.cropTop + plan.firstRow, d.outWidth,
                          d.outHeight, level0.coverage, level0.blend);
  MarkCoverage(level0);
  TakeViewSamples(level0, part);
  cpu_nb_detail::StopIfCancelled(cancelled);
  AddBoxPyramid(level0, part.top);
}

namespace cpu_nb_detail {

// Whether blend levels built over a sub-box of a photo's box (from level 0 on, with the image
// pixels `needs` flags) give the sums the whole box gives: every tap that a flagged pixel's
// reduce or a blended pixel's expansion reads lies in the sub-box's level wherever the whole
// box's level holds it. Then every value the sums read is the whole box's own.
template <class T>
bool SubBoxKeepsEveryTap(const std::vector<VQ::Render::BoxLevel<T>>& levels,
                       const std::vector<VQ::Render::BoxExtent>& whole,
                       const std::vector<std::vector<char>>& needs, const uint32_t* widths,
                       const uint32_t* heights, bool wrap) {
  using VQ::Render::detail::Tap;
  const int m = static_cast<int>(levels.size());
  // Per column and row of level k: whether its taps into level `to` (reduce or expand) are all
  // in the sub-box there or out of the whole box there.
  auto complete = [&](int k, int to, bool reduce, std::vector<char>& columnsOk,
                      std::vector<char>& rowsOk) {
    const VQ::Render::BoxLevel<T>& l = levels[static_cast<std::size_t>(k)];
    const VQ::Render::BoxLevel<T>& o = levels[static_cast<std::size_t>(to)];
    const VQ::Render::BoxExtent& w = whole[static_cast<std::size_t>(to)];
    const int tw = static_cast<int>(widths[to]), th = static_cast<int>(heights[to]);
    columnsOk.assign(static_cast<std::size_t>(l.columns.count), 1);
    rowsOk.assign(static_cast<std::size_t>(l.rows), 1);
    for (int j = 0; j < l.columns.count; ++j) {
      Tap taps[5];
      const int c = l.columns.Column(j);
      const int n = reduce ? VQ::Render::detail::ReduceColumnTaps(c, tw, wrap, taps)
                           : VQ::Render::detail::ExpandColumnTaps(c, tw, wrap, taps);
      for (int t = 0; t < n; ++t)
        if (o.columns.Index(taps[t].index) < 0 && w.columns.Index(taps[t].index) >= 0)
          columnsOk[static_cast<std::size_t>(j)] = 0;
    }
    for (int i = 0; i < l.rows; ++i) {
      Tap taps[5];
      const int y = l.firstRow + i;
      const int n = reduce ? VQ::Render::detail::ReduceRowTaps(y, 0, th, taps)
                           : VQ::Render::detail::ExpandRowTaps(y, 0, th, taps);
      for (int t = 0; t < n; ++t) {
        const int r = taps[t].index;
        const bool inSub = r >= o.firstRow && r < o.firstRow + o.rows;
        const bool inWhole = r >= w.firstRow && r < w.firstRow + w.rows;
        if (!inSub && inWhole) rowsOk[static_cast<std::size_t>(i)] = 0;
      }
    }
  };
  std::vector<char> columnsOk, rowsOk;
  for (int k = 0; k < m; ++k) {
    const VQ::Render::BoxLevel<T>& l = levels[static_cast<std::size_t>(k)];
    if (l.Empty()) continue;
    const int w = l.columns.count;
    if (k >= 1) {
      complete(k, k - 1, true, columnsOk, rowsOk);
      const std::vector<char>& need = needs[static_cast<std::size_t>(k)];
      for (int i = 0; i < l.rows; ++i)
        for (int j = 0; j < w; ++j)
          if (need[static_cast<std::size_t>(i) * w + j] &&
              !(rowsOk[static_cast<std::size_t>(i)] && columnsOk[static_cast<std::size_t>(j)]))
            return false;
    }
    if (k + 1 < m && !levels[static_cast<std::size_t>(k) + 1].Empty()) {
      complete(k, k + 1, false, columnsOk, rowsOk);
      for (int i = 0; i < l.rows; ++i)
        for (int j = 0; j < w; ++j)
          if (l.blend(j, i) != 0 &&
              !(rowsOk[static_cast<std::size_t>(i)] && columnsOk[static_cast<std::size_t>(j)]))
            return false;
    }
  }
  return true;
}

}  // namespace cpu_nb_detail

template <class ImageType, class AlphaType>
IntRect CPUNBPanoCreationExecutor<ImageType, AlphaType>::HandOverExtent(
    int i, const std::vector<std::pair<int, int>>& taken) const {
  const Director& d = *this->director;
  const PhotoPlan& plan = photoPlans[static_cast<std::size_t>(i)];
  VQ::Render::ColumnSpan span = plan.columns;
  span.levelWidth = d.cropWidth;
  span.wraps = d.wrapsAround;
  const int lastRow = plan.firstRow + plan.rows - 1;
  IntRect r{span.count, lastRow + 1, -1, plan.firstRow - 1};
  auto include = [&](int column, int row) {
    const int j = span.Index(column);
    if (j < 0 || row < plan.firstRow || row > lastRow) return;
    r.x0 = std::min(r.x0, j);
    r.x1 = std::max(r.x1, j);
    r.y0 = std::min(r.y0, row);
    r.y1 = std::max(r.y1, row);
  };
  for (const auto& p : taken) include(p.first, p.second);
  const int64_t pw = static_cast<int64_t>(d.equirectParams.width);
  for (const std::vector<int64_t>& reads : viewReads)
    for (const int64_t at : reads)
      if (at >= 0) include(static_cast<int>(at % pw), static_cast<int>(at / pw));
  return r;
}

// One photo of the hand-over: its blend mask is the pixels it takes, known before its image,
// so its blend levels come first, and the image is projected and reduced only where the sums
// read it (NeededImagePixels) and where the pole views sample it. A photo takes few pixels,
// so the levels are built over a sub-box of its box around them and the pole-view pixels
// it holds, grown until the sub-box reads every tap the whole box would (SubBoxKeepsEveryTap).
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::HandOverPhoto(
    int i, const std::vector<std::pair<int, int>>& taken, PhotoPart& part, IntRect& box) {
  const Director& d = *this->director;
  const T full = VQ::Render::FullValue<T>();
  const int levelCount = d.pyramidLevels;
  const bool wrap = d.wrapsAround;
  const PhotoPlan& plan = photoPlans[static_cast<std::size_t>(i)];
  VQ::Render::ColumnSpan span = plan.columns;
  span.levelWidth = d.cropWidth;
  span.wraps = wrap;
  const int lastRow = plan.firstRow + plan.rows - 1;
  // The photo box at every level.
  std::vector<VQ::Render::BoxExtent> whole(static_cast<std::size_t>(std::max(levelCount, 1)));
  whole[0] = VQ::Render::BoxExtent{span, plan.firstRow, plan.rows};
  for (int k = 1; k < levelCount; ++k)
    whole[static_cast<std::size_t>(k)] = VQ::Render::ReducedExtent(
        whole[static_cast<std::size_t>(k) - 1], static_cast<int>(levelWidths[k]),
        static_cast<int>(levelHeights[k]), wrap);
  const IntRect held = HandOverExtent(i, taken);
  const int a = held.x0, b = held.x1, top = held.y0, bottom = held.y1;
  const int64_t pw = static_cast<int64_t>(d.equirectParams.width);

  std::vector<BoxLevel> levels;
  std::vector<std::vector<char>> needs;
  int count = 1;
  bool subBox = false;
  // Around pixels that hold most of the box the whole box is as good.
  const uint64_t heldPixels = cpu_nb_detail::Pixels(b - a + 1, bottom - top + 1);
  const bool wide = heldPixels * 4 > cpu_nb_detail::Pixels(span.count, plan.rows);
  for (int margin = wide ? std::max(span.count, plan.rows) : 0;;) {
    const int j0 = std::max(0, a - margin), j1 = std::min(span.count - 1, b + margin);
    const int y0 = std::max(plan.firstRow, top - margin), y1 = std::min(lastRow, bottom + margin);
    const bool wholeBox = j0 == 0 && j1 == span.count - 1 && y0 == plan.firstRow && y1 == lastRow;
    subBox = !wholeBox;
    levels.assign(static_cast<std::size_t>(std::max(levelCount, 1)), BoxLevel());
    BoxLevel& level0 = levels[0];
    level0.Allocate(VQ::Render::ColumnSpan{span.Column(j0), j1 - j0 + 1, span.levelWidth, wrap},
                    y0, y1 - y0 + 1);
    for (const auto& p : taken)
      level0.blend(level0.columns.Index(p.first), p.second - level0.firstRow) = full;
    // The blend levels, up to the first that is all zero.
    count = 1;
    for (int k = 1; k < levelCount; ++k) {
      VQ::Render::ReduceBoxBlend(levels[k - 1], levels[k], static_cast<int>(levelWidths[k - 1]),
                                 static_cast<int>(levelHeights[k - 1]),
                                 static_cast<int>(levelWidths[k]),
                                 static_cast<int>(levelHeights[k]), wrap);
      count = k + 1;
      const BoxLevel& l = levels[k];
      bool blends = false;
      for (int y = 0; y < l.rows && !blends; ++y)
        blends = std::any_of(l.blend[y], l.blend[y] + l.columns.count, [](T v) { return v != 0; });
      if (!blends) break;
    }
    levels.resize(static_cast<std::size_t>(count));
    // The taps reach about 2^(levels + 1) level-0 pixels out: a narrower sub-box is built again.
    if (!wholeBox && margin < (2 << std::min(count, 20))) {
      margin = 2 << std::min(count, 20);
      continue;
    }
    VQ::Render::NeededImagePixels(levels, levelHeights.data(), levelCount, wrap, needs);
    if (wholeBox || cpu_nb_detail::SubBoxKeepsEveryTap(levels, whole, needs, levelWidths.data(),
                                                     levelHeights.data(), wrap))
      break;
    margin *= 2;
  }
  BoxLevel& level0 = levels[0];
  box = IntRect{level0.columns.first, level0.firstRow,
                level0.columns.first + level0.columns.count - 1,
                level0.firstRow + level0.rows - 1};
  // The pole views take the photo's samples wherever it covers what they read.
  for (const std::vector<int64_t>& reads : viewReads)
    for (const int64_t at : reads) {
      if (at < 0) continue;
      const int row = static_cast<int>(at / pw) - level0.firstRow;
      const int col = level0.columns.Index(static_cast<int>(at % pw));
      if (row >= 0 && row < level0.rows && col >= 0)
        needs[0][static_cast<std::size_t>(row) * level0.columns.count + col] = 1;
    }
  ProjectIntoBox(i, level0, &needs[0], subBox);
  cpu_nb_detail::StopIfCancelled(cancelled);
  TakeViewSamples(level0, part);
  for (int k = 1; k < count; ++k) {
    VQ::Render::ReduceBoxImage(levels[k - 1], levels[k], static_cast<int>(levelHeights[k - 1]),
                               wrap, needs[static_cast<std::size_t>(k)]);
    VQ::Render::AddBoxLaplacian(levels[k], levels[k - 1], static_cast<int>(levelWidths[k]),
                                static_cast<int>(levelHeights[k]), wrap, sharedLevels[k - 1]);
    cpu_nb_detail::StopIfCancelled(cancelled);
    BoxLevel().Swap(levels[k - 1]);
  }
  if (count == levelCount && levelCount >= 2) part.top.Swap(levels[count - 1]);
}

// The hand-over of BlendUnassignedPixels over the photos' own boxes: which photo takes which
// pixel is settled first, in photo order, by mapping only the pixels left; then the photos that
// take some are blended side by side with their blend masks set where they take, which gives
// the pyramid a whole-window pass builds; their pole views and top levels follow in photo
// order.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::HandOverSideBySide(long long& left) {
  Director& d = *this->director;
  const int n = static_cast<int>(d.imageCount);
  const int w = coverageMask.width(), h = coverageMask.height();
  const T full = VQ::Render::FullValue<T>();
  std::vector<std::vector<std::pair<int, int>>> rowsOpen(static_cast<std::size_t>(h));
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    const T* c = coverageMask[y];
    for (int x = 0; x < w; ++x)
      if (c[x] == kUnassigned) rowsOpen[static_cast<std::size_t>(y)].emplace_back(x, y);
  }
  std::vector<std::pair<int, int>> open;
  for (const auto& row : rowsOpen) open.insert(open.end(), row.begin(), row.end());
  std::vector<std::vector<std::pair<int, int>>> takes(static_cast<std::size_t>(n));
  for (int i = 0; i < n && left > 0; ++i) {
    CheckCancel();
    IntRect box;
    if (photoPlans[static_cast<std::size_t>(i)].rows <= 0 || !PhotoBoxInWindow(d, i, box) ||
        box.x1 < box.x0 || box.y1 < box.y0)
      continue;
    std::vector<std::pair<int, int>> candidates;
    for (const auto& p : open)
      if (p.first >= box.x0 && p.first <= box.x1 && p.second >= box.y0 && p.second <= box.y1 &&
          coverageMask(p.first, p.second) == kUnassigned)
        candidates.push_back(p);
    if (candidates.empty()) continue;
    RenderImage<T>& photo = (*d.images)[i];
    const bool hasMask = d.GetUseMask(i);
    const int pw = photo.image.width(), ph = photo.image.height();
    Mask alpha(hasMask ? pw : 1, hasMask ? ph : 1, T(0));
    if (hasMask) {
      const IntRect all{0, 0, pw - 1, ph - 1};
      CopyCachedRectToImage(photo.alpha, alpha, all, all);
      photo.alpha.SwapOut();
    }
    std::vector<char> covered;
    FindCoveredPixels<T>(alpha.upperLeft(), d.panoTransforms[i], d.rotatedImageParams[i],
                         d.panoParams, d.GetCropInfo(), hasMask, candidates, covered);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      if (!covered[k]) continue;
      coverageMask(candidates[k].first, candidates[k].second) = full;
      takes[static_cast<std::size_t>(i)].push_back(candidates[k]);
      --left;
    }
  }

  // The largest first; the threads without a photo share the rows of those still running.
  std::vector<int> order;
  for (int i = 0; i < n; ++i)
    if (!takes[static_cast<std::size_t>(i)].empty()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return photoPlans[static_cast<std::size_t>(a)].bytes >
           photoPlans[static_cast<std::size_t>(b)].bytes;
  });
  // What each holds, about: its levels over the sub-box that seven levels' taps reach around
  // what it takes, and the share of its photo that sub-box reads.
  std::vector<uint64_t> bytes(static_cast<std::size_t>(n), 0);
  for (const int i : order) {
    const PhotoPlan& plan = photoPlans[static_cast<std::size_t>(i)];
    const IntRect r = HandOverExtent(i, takes[static_cast<std::size_t>(i)]);
    constexpr int kReach = 2 << 7;
    const uint64_t w = std::min(plan.columns.count, r.x1 - r.x0 + 1 + 2 * kReach);
    const uint64_t h = std::min(plan.rows, r.y1 - r.y0 + 1 + 2 * kReach);
    const uint64_t planPixels = cpu_nb_detail::Pixels(plan.columns.count, plan.rows);
    const RenderImage<T>& photo = (*d.images)[i];
    const uint64_t photoBytes =
        cpu_nb_detail::Pixels(photo.image.width(), photo.image.height()) * 4 * sizeof(T);
    bytes[static_cast<std::size_t>(i)] = PhotoBytes(i, w * h) - photoBytes +
                                         (planPixels ? photoBytes * (w * h) / planPixels : 0);
  }
  std::vector<PhotoPart> parts(static_cast<std::size_t>(n));
  std::vector<IntRect> boxes(static_cast<std::size_t>(n));
  auto check = [this] { CheckCancelOfPhotos(); };
  const int k0 = static_cast<int>(order.size());
  VQ::Platform::ForEachSharingRows(
      k0,
      [&](int k) {
        const int i = order[static_cast<std::size_t>(k)];
        HandOverPhoto(i, takes[static_cast<std::size_t>(i)], parts[static_cast<std::size_t>(i)],
                      boxes[static_cast<std::size_t>(i)]);
      },
      [&](int k) { return bytes[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]; },
      sideBySideBudget, check);
  DropSpareCopies();
  check();
  std::sort(order.begin(), order.end());
  for (int i : order) {
    const IntRect& b = boxes[static_cast<std::size_t>(i)];
    handOverBoxes.push_back(b);
    std::printf("[CPU NON-BLOCK-WISE] img%d blends %zu unassigned pixels in a %d x %d box\n", i,
                takes[static_cast<std::size_t>(i)].size(), b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
    PhotoPart& part = parts[static_cast<std::size_t>(i)];
    for (int z = 0; z < 2; ++z)
      if (part.views[z].image.width() > 0) AddViewPatch(z == 0, part.views[z]);
    if (!part.top.Empty())
      VQ::Render::AddBoxTopLevel(part.top, pyramid[d.pyramidLevels - 1],
                                 pyramidWeights[d.pyramidLevels - 1]);
    part.Release();
  }
}

template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::BlendPhotosSideBySide() {
  Director& d = *this->director;
  const int n = static_cast<int>(d.imageCount);
  const int w = d.cropWidth, h = d.cropHeight, levels = d.pyramidLevels;
  const uint64_t s = sizeof(T);
  cancelled = false;

  // Where the pole views read the panorama: the same for every photo.
  for (int z = 0; z < 2; ++z) {
    viewReads[z].clear();
    if (zenithPyramid.empty() || !(z == 0 ? d.needVirtualZenith : d.needVirtualNadir)) continue;
    d.SetupVirtualZenithNadirView(z == 0 ? 1 : 0);
    MapViewToPano(d.virtualToPano, d.virtualViewParams, d.equirectParams, viewReads[z]);
  }

  auto check = [this] { CheckCancelOfPhotos(); };

  // Where each photo lands, first: its boxes give what it holds while it is blended. Few
  // photos need their pixels mapped for it, each over the whole width: one after another,
  // their rows shared among the threads.
  photoPlans.assign(static_cast<std::size_t>(n), PhotoPlan());
  std::vector<PhotoPlan>& plans = photoPlans;
  for (int i = 0; i < n; ++i) {
    PlanPhoto(i, plans[static_cast<std::size_t>(i)]);
    CheckCancel();
  }
  // The photos in memory at once: four typical ones, or the largest with a typical one, and
  // never more than one photo over the whole window held (its image, coverage and blend mask
  // and their half-size partners). The threads without a photo share the rows of those in
  // memory, so that few photos keep every thread busy.
  {
    std::vector<uint64_t> sizes;
    for (const PhotoPlan& p : plans) sizes.push_back(p.bytes);
    const uint64_t largest = *std::max_element(sizes.begin(), sizes.end());
    std::nth_element(sizes.begin(), sizes.begin() + n / 2, sizes.end());
    const uint64_t typical = sizes[static_cast<std::size_t>(n / 2)];
    const uint64_t window = s * (6 * cpu_nb_detail::Pixels(w, h) +
                                 5 * cpu_nb_detail::Pixels((w + 1) / 2, (h + 1) / 2));
    sideBySideBudget = std::min(window, std::max(largest + typical, 4 * typical));
  }
  const uint64_t budget = sideBySideBudget;

  // The working-scale seam masks, taken here: the director serves them on one thread.
  std::vector<Mask> seams(static_cast<std::size_t>(n));
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  for (int i = 0; i < n; ++i) {
    if (plans[static_cast<std::size_t>(i)].rows <= 0) continue;
    Mask& m = seams[static_cast<std::size_t>(i)];
    m.resize(std::max(wm, 1), std::max(hm, 1), T(0));
    d.GetZoomedSeamMask(i, m);
  }

  sharedLevels.clear();
  sharedLevels.reserve(static_cast<std::size_t>(std::max(levels - 1, 0)));
  for (int k = 0; k + 1 < levels; ++k)
    sharedLevels.emplace_back(pyramid[k], pyramidWeights[k], static_cast<int>(levelWidths[k]),
                              static_cast<int>(levelHeights[k]));
  const int band = VQ::Render::SharedLevelSums<T>::kLockRows;
  coverageLocks.reset(new std::mutex[static_cast<std::size_t>(h / band + 1)]);

  // The largest photos first, so that the last ones to finish are small.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return plans[static_cast<std::size_t>(a)].bytes > plans[static_cast<std::size_t>(b)].bytes;
  });
  std::vector<PhotoPart> parts(static_cast<std::size_t>(n));
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[static_cast<std::size_t>(n)]);
  for (int i = 0; i < n; ++i) done[i] = false;
  std::atomic<int> running{0}, most{0};
  // The boxes' images freed by one photo wait for the next photo's, their pages mapped.
  VQ::Platform::RecycleScope recycled(kRecycledBoxBytes);

  // The photos' steps reported in photo order as they are done, as one by one reports them.
  int reported = 0;
  auto report = [&] {
    while (reported < n && done[reported].load()) {
      const int i = reported++;
      NotifyProgress(listener, LoopReport(progress));
      std::printf("[CPU NON-BLOCK-WISE] proj and blend img%d\n", i);
      if (plans[static_cast<std::size_t>(i)].meetsWindow) {
        PhotoExposureGain(d, i, true);
        Report(static_cast<int>(progress + progressStep / 3));
        Report(LoopReport(progress + (2 * progressStep) / 3));
      }
      progress += progressStep;
    }
    check();
  };
  VQ::Platform::ForEachSharingRows(
      n,
      [&](int k) {
        const int i = order[static_cast<std::size_t>(k)];
        const int now = running.fetch_add(1) + 1;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        try {
          const PhotoPlan& plan = plans[static_cast<std::size_t>(i)];
          if (plan.rows > 0)
            BlendPhotoInBoxes(i, plan, seams[static_cast<std::size_t>(i)],
                              parts[static_cast<std::size_t>(i)]);
        } catch (...) {
          running.fetch_sub(1);
          throw;
        }
        running.fetch_sub(1);
        seams[static_cast<std::size_t>(i)].resize(0, 0);
        done[i] = true;
      },
      [&](int k) { return plans[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])].bytes; },
      budget, report);
  DropSpareCopies();
  report();
  mostSideBySide = most.load();
  coverageLocks.reset();

  // In photo order: the top level, whose sums round, and the pole views, which the first
  // photo to reach a view pixel claims.
  for (int i = 0; i < n; ++i) {
    PhotoPart& part = parts[static_cast<std::size_t>(i)];
    if (levels >= 2 && !part.top.Empty())
      VQ::Render::AddBoxTopLevel(part.top, pyramid[levels - 1], pyramidWeights[levels - 1]);
    for (int z = 0; z < 2; ++z)
      if (part.views[z].image.width() > 0) AddViewPatch(z == 0, part.views[z]);
    part.Release();
    CheckCancel();
  }
}

}  // namespace VigraPanoRender
