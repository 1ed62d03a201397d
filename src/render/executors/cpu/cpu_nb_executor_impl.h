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
    Report(std::max(90, LoopReport(progress)));

    const int w = d.cropWidth, h = d.cropHeight;
    RgbImage pano(w, h, Rgb(T(0), T(0), T(0)));
    ReconstructPyramid(pyramid, pano, coverageMask, levels, levelWidths.data(),
                       levelHeights.data(), d.wrapsAround);
    CheckCancel();
    Report(std::max(95, LoopReport(progress)));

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
  handOverBoxes.clear();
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

// The bounding box (inclusive, level coordinates) of the non-zero samples of a level part;
// x1 < x0 when there is none.
template <class T>
IntRect NonZeroBox(const vigra::BasicImage<T>& part, const LevelBox& at) {
  IntRect r{at.x1, at.y1, at.x0 - 1, at.y0 - 1};
  for (int y = 0; y < part.height(); ++y) {
    const T* row = part[y];
    int a = 0;
    while (a < part.width() && row[a] == 0) ++a;
    if (a == part.width()) continue;
    int b = part.width() - 1;
    while (row[b] == 0) --b;
    r.x0 = std::min(r.x0, at.x0 + a);
    r.x1 = std::max(r.x1, at.x0 + b);
    r.y0 = std::min(r.y0, at.y0 + y);
    r.y1 = std::max(r.y1, at.y0 + y);
  }
  return r;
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
    const IntRect t = cpu_nb_detail::NonZeroBox(part, LevelBox{u.x0, u.y0, u.x1 + 1, u.y1 + 1});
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
      support[k] = cpu_nb_detail::NonZeroBox(blend[k], box[k]);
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

}  // namespace VigraPanoRender
