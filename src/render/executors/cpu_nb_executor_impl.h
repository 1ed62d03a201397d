/*
 * Renders a panorama with the whole output window held in memory, blending the photos through a
 * multi-level pyramid. initialize sizes the buffers and must succeed before execute, which takes
 * the photos in index order: project, stretch the seam mask, cut it to the photo's coverage, add
 * to the pyramid sums. Then pixels left without an owner are handed out, the sums are normalised
 * and rebuilt into one image, and zenith and nadir views are drawn into it. The photos share the
 * masks, half-size buffers and pyramids, so they run one after another. A single photo skips the
 * blending.
 */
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
#include "render/executors/cpu_nb_executor.h"
#include "render/pixels/region_copy.h"
#include "render/pixels/rounding.h"
#include "render/projection/projection.h"
#include "render/projection/zenith_nadir.h"
#include "render/pyramid/pyramid.h"
#include "render/records/render_records.h"

namespace VigraPanoRender::cpu_nb_detail {

// IntRect bounds are inclusive, hence the minus one: a 200 x 100 window is {0, 0, 199, 99}.
inline IntRect WholeRect(int w, int h) { return IntRect{0, 0, w - 1, h - 1}; }

// Widens before multiplying, since 40000 x 60000 = 2400000000 no longer fits a 32-bit int. An
// empty or negative size counts as 0 instead of wrapping to a huge unsigned value.
inline uint64_t Pixels(int64_t w, int64_t h) {
  return w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
}

// Sums the pixels of the first `levels` levels. Null size arrays give 0, so a director without
// level sizes adds nothing to the estimate.
inline uint64_t LevelPixels(const int* w, const int* h, int levels) {
  uint64_t sum = 0;
  for (int k = 0; w && h && k < levels; ++k) sum += Pixels(w[k], h[k]);
  return sum;
}

// The window (left, top, dst size) of src stretched to fullW x fullH by bilinear
// interpolation that maps corner pixels onto corner pixels. Computing only the window gives
// a cropped render exactly the pixels of the uncropped one, without a full-size buffer.
template <class T>
void ResizeMaskWindowLinear(const vigra::BasicImage<T>& src, vigra::BasicImage<T>& dst,
                            int fullW, int fullH, int left, int top) {
  // An empty source leaves dst untouched. A 1 x 1 source is fine: both ratios are 0 and its single
  // sample fills the window.
  const int sw = src.width(), sh = src.height();
  const int dw = dst.width(), dh = dst.height();
  if (sw <= 0 || sh <= 0) return;
  // Last column maps to last column: a source 5 wide stretched to 9 has ratio 4 / 8 = 0.5, so
  // full-size column 3 reads position 1.5, half of column 1 and half of column 2. A full size of 1
  // would divide by zero, so it reads position 0.
  const double rx = fullW > 1 ? static_cast<double>(sw - 1) / (fullW - 1) : 0.0;
  const double ry = fullH > 1 ? static_cast<double>(sh - 1) / (fullH - 1) : 0.0;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dh; ++y) {
    // The offset is added before scaling, so a row's source position depends on its place in the
    // full-size output and not on the crop. The clamp also holds back rounding that would land
    // just past the last source row.
    const double fy = std::clamp((top + y) * ry, 0.0, static_cast<double>(sh - 1));
    const int y0 = std::min(static_cast<int>(fy), sh - 1);
    // On the last source row the second tap falls back onto the same row; the weight is 0 there,
    // so the result does not change but the read stays inside the image.
    const int y1 = std::min(y0 + 1, sh - 1);
    const double wy = fy - y0;
    const T* r0 = src[y0];
    const T* r1 = src[y1];
    T* out = dst[y];
    for (int x = 0; x < dw; ++x) {
      const double fx = std::clamp((left + x) * rx, 0.0, static_cast<double>(sw - 1));
      const int x0 = std::min(static_cast<int>(fx), sw - 1);
      const int x1 = std::min(x0 + 1, sw - 1);
      const double wx = fx - x0;
      const double upper = r0[x0] * (1.0 - wx) + r0[x1] * wx;
      const double lower = r1[x0] * (1.0 - wx) + r1[x1] * wx;
      out[x] = VQ::Render::detail::RoundToSample<T>(upper * (1.0 - wy) + lower * wy);
    }
  }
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

// Adds up, in bytes, what initialize, the per-photo work and the finish hold at once. The factors
// count samples per pixel, so a buffer added to initialize must be added here too, or the memory
// check there passes too easily.
template <class ImageType, class AlphaType>
uint64_t CPUNBPanoCreationExecutor<ImageType, AlphaType>::RequiredBytes() const {
  using cpu_nb_detail::LevelPixels;
  using cpu_nb_detail::Pixels;
  const Director& d = *this->director;
  const uint64_t s = sizeof(T);
  int pw = 0, ph = 0;
  // Width and height are maximised separately, since one buffer must hold photos of either
  // orientation: 6000 x 4000 and 4000 x 6000 together need 6000 x 6000. initialize sizes srcImage
  // and srcAlpha the same way.
  for (std::size_t i = 0; i < d.images->size(); ++i) {
    pw = std::max(pw, (*d.images)[i].image.width());
    ph = std::max(ph, (*d.images)[i].image.height());
  }
  // The factors below: 4 is srcImage (3) plus srcAlpha (1); 6 is blendMask, coverageMask and the
  // projected pair (3 + 1); 5 is halfImage (3), halfMask and halfBlendMask. The 8 per level pixel
  // is four values, three colour sums and a weight, at twice the sample size.
  const int w = d.cropWidth, h = d.cropHeight;
  // Blend mask and coverage, plus the larger of the per-photo pair (RGB + mask) and the
  // finish's RGB image.
  uint64_t bytes = 4 * s * Pixels(pw, ph) + 6 * s * Pixels(w, h) +
                   5 * s * Pixels((w + 1) / 2, (h + 1) / 2) +
                   8 * s * LevelPixels(d.levelWidths.get(), d.levelHeights.get(), d.pyramidLevels);
  // Same condition as virtualView in initialize. The 7 is virtualImage (3), two masks and two
  // coverages, the 5 is the half-size set, and the 16 is twice the 8 above because zenith and
  // nadir have separate pyramids.
  if (!d.isCropped && d.panoType == 0 && (d.needVirtualZenith || d.needVirtualNadir)) {
    const int v = d.virtualViewWidth;
    bytes += 7 * s * Pixels(v, v) + 5 * s * Pixels(v / 2, v / 2) +
             16 * s * LevelPixels(d.virtualLevelWidths.get(), d.virtualLevelHeights.get(),
                                  d.virtualPyramidLevels);
  }
  return bytes;
}

// Prepares the output, the level sizes and the work buffers, in that order, with the memory check
// ahead of the large allocations. A std::exception on the way, including a failed allocation, is
// printed and turned into false.
template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  Director& d = *this->director;
  try {
    progress = 20;
    CheckCancel();
    const int w = d.cropWidth, h = d.cropHeight;
    // Output that already has the right size is not resized, so its old pixels stay until the
    // finished render is copied over them.
    if (this->panoImage->width() != w || this->panoImage->height() != h)
      this->panoImage->Resize(w, h, Rgb(T(0), T(0), T(0)));
    if (this->panoAlpha->width() != w || this->panoAlpha->height() != h)
      this->panoAlpha->Resize(w, h, T(0));
    progress = 21;
    Report(21);
    CheckCancel();

    // One entry more than the number of levels is copied; the buffers below use the first
    // pyramidLevels entries, and the full arrays go to the pyramid functions.
    levelWidths.assign(d.levelWidths.get(), d.levelWidths.get() + d.pyramidLevels + 1);
    levelHeights.assign(d.levelHeights.get(), d.levelHeights.get() + d.pyramidLevels + 1);
    const bool virtualView =
        !d.isCropped && d.panoType == 0 && (d.needVirtualZenith || d.needVirtualNadir);
    if (virtualView) {
      virtualLevelWidths.assign(d.virtualLevelWidths.get(),
                                d.virtualLevelWidths.get() + d.virtualPyramidLevels + 1);
      virtualLevelHeights.assign(d.virtualLevelHeights.get(),
                                 d.virtualLevelHeights.get() + d.virtualPyramidLevels + 1);
    }
    // The plan admitted this mode by its estimate; on an overcommitting system a failed
    // allocation only shows once the pages are touched, so the real need is checked here.
    const uint64_t need = RequiredBytes();
    // RequiredBytes reads the director's level sizes, not the copies made above, and both numbers
    // are bytes; the shift by 20 turns them into MB for the message.
    const uint64_t avail = VQ::Platform::QueryMemoryStatus().availVirtual;
    if (need > avail)
      throw std::runtime_error("not enough memory for the whole-image render (" +
                               std::to_string(need >> 20) + " MB needed, " +
                               std::to_string(avail >> 20) + " MB available)");

    // Photos of any size are read whole, so the photo buffers take the largest one.
    int pw = 0, ph = 0;
    for (std::size_t i = 0; i < d.images->size(); ++i) {
      pw = std::max(pw, (*d.images)[i].image.width());
      ph = std::max(ph, (*d.images)[i].image.height());
    }
    const Rgb black(T(0), T(0), T(0));
    srcImage.resize(pw, ph, black);
    srcAlpha.resize(pw, ph, T(0));
    blendMask.resize(w, h, T(0));
    // Coverage has to start at 0, the state for a pixel no photo has reached. UpdateMasks then
    // moves a pixel to kUnassigned or full, and a full pixel never goes back.
    coverageMask.resize(w, h, T(0));
    // Rounds up so that an odd size keeps its last column and row: 5 columns give 3. The virtual
    // views further down use plain halving.
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    halfBlendMask.resize(hw, hh, T(0));
    halfImage.resize(hw, hh, black);
    halfMask.resize(hw, hh, T(0));
    CheckCancel();
    progress = 23;
    Report(23);
    CheckCancel();

    // Clearing first drops the levels of an earlier run. Sums and weights must begin at zero
    // because AccumulatePhotoPyramid adds each photo to what is there.
    pyramid.clear();
    pyramidWeights.clear();
    pyramid.resize(d.pyramidLevels);
    pyramidWeights.resize(d.pyramidLevels);
    for (int k = 0; k < d.pyramidLevels; ++k) {
      pyramid[k].resize(levelWidths[k], levelHeights[k], typename AccumImage::value_type(0, 0, 0));
      pyramidWeights[k].resize(levelWidths[k], levelHeights[k], 0);
    }

    if (!d.isCropped && d.panoType == 0) {
      if (virtualView) {
        const int v = d.virtualViewWidth, vh = d.virtualViewHeight;
        virtualImage.resize(v, vh, black);
        virtualHalfImage.resize(v / 2, vh / 2, black);
        virtualMask.resize(v, vh, T(0));
        virtualBlendMask.resize(v, vh, T(0));
        zenithCoverage.resize(v, vh, T(0));
        nadirCoverage.resize(v, vh, T(0));
        virtualHalfMask.resize(v / 2, vh / 2, T(0));
        virtualHalfBlendMask.resize(v / 2, vh / 2, T(0));
        // Both poles get their levels even when one is wanted, because later code asks whether
        // zenithPyramid is empty to learn if there are virtual views at all, and then checks the
        // need for each pole.
        for (auto* levels : {&zenithPyramid, &nadirPyramid}) {
          levels->clear();
          levels->resize(d.virtualPyramidLevels);
        }
        for (auto* levels : {&zenithWeights, &nadirWeights}) {
          levels->clear();
          levels->resize(d.virtualPyramidLevels);
        }
        for (int k = 0; k < d.virtualPyramidLevels; ++k) {
          const int lw = virtualLevelWidths[k], lh = virtualLevelHeights[k];
          zenithPyramid[k].resize(lw, lh, typename AccumImage::value_type(0, 0, 0));
          nadirPyramid[k].resize(lw, lh, typename AccumImage::value_type(0, 0, 0));
          zenithWeights[k].resize(lw, lh, 0);
          nadirWeights[k].resize(lw, lh, 0);
        }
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

// Runs the photos, then the finish. Steps depend on their order: the hand-over still adds to the
// sums, so it comes before normalising, and the virtual views are drawn into the rebuilt image, so
// they come after it. A std::exception ends the render with false.
template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::execute() {
  Director& d = *this->director;
  try {
    const unsigned int n = d.imageCount;
    progressStep = CpuProgressStep(n);
    for (unsigned int i = 0; i < n; ++i) {
      CheckCancel();
      Report(static_cast<int>(progress));
      ProjectAndBlendImage(static_cast<int>(i));
      CheckCancel();
      progress += progressStep;
    }
    // ProjectAndBlendImage has already written a lone photo to the output, and nothing was put
    // into the pyramid, so there is nothing to normalise or rebuild.
    if (n == 1) return true;

    CheckCancel();
    // Also settles coverageMask, which from here on holds no kUnassigned marks and serves both the
    // reconstruction and the output alpha.
    BlendUnassignedPixels();
    CheckCancel();
    const int levels = d.pyramidLevels;
    NormalizeAccumulatedPyramid(pyramid, pyramidWeights, levels, levelWidths.data(),
                                levelHeights.data());
    CheckCancel();
    // The floors of 90 here and 95 below keep the reports from falling: with progress at 93 they
    // give 93 and then 95.
    Report(std::max(90, static_cast<int>(progress)));

    const int w = d.cropWidth, h = d.cropHeight;
    // The projected pair of the photo passes has been released by now, which is why RequiredBytes
    // counts the larger of the two and not their sum.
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

// Zenith and nadir share one set of view parameters and transforms in the director, so this has to
// run before each use of them; the last caller decides which pole they describe. The pitch is set
// first because both transforms are initialised from it.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::SetupVirtualView(bool zenith) {
  Director& d = *this->director;
  d.virtualViewParams.SetPitch(zenith ? 90.0 : -90.0);
  d.equirectParams.InitProjParams(d.virtualViewParams, d.virtualToPano, 1);
  d.equirectParams.InitProjParams(d.virtualViewParams, d.panoToVirtual, 0);
}

// Cuts the pole's view out of the projected photo and adds it to that pole's pyramid. The image
// and mask buffers serve both poles in turn, so one pole must be accumulated before the other is
// extracted; coverage, sums and weights are kept per pole.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::AccumulateVirtualView(
    bool zenith, const RgbImage& projected, const Mask& projectedMask) {
  Director& d = *this->director;
  SetupVirtualView(zenith);
  CheckCancel();
  ExtractZenithNadirPatch(projected, projectedMask, blendMask, virtualImage, virtualMask,
                          virtualBlendMask, zenith ? zenithCoverage : nadirCoverage,
                          d.virtualToPano, d.virtualViewParams, d.equirectParams);
  CheckCancel();
  // The closing false takes the place of wrapsAround in the panorama's own call: the left and
  // right edges of a pole view do not join.
  AccumulatePhotoPyramid(virtualImage, virtualHalfImage, virtualMask, virtualHalfMask,
                         virtualBlendMask, virtualHalfBlendMask,
                         zenith ? zenithPyramid : nadirPyramid,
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
  // virtualImage still holds the last patch that went through the accumulation, so it is blackened
  // before the levels are rebuilt into it.
  virtualImage.init(Rgb(T(0), T(0), T(0)));
  ReconstructPyramid(levels, virtualImage, zenith ? zenithCoverage : nadirCoverage,
                     d.virtualPyramidLevels, virtualLevelWidths.data(),
                     virtualLevelHeights.data(), false);
  CheckCancel();
  // The accumulation may have left the shared parameters at the other pole: with both poles in
  // use, each photo ended on the nadir.
  SetupVirtualView(zenith);
  CreateVirtualZenithNadir(virtualImage, pano, d.virtualViewParams, d.equirectParams,
                           d.panoToVirtual, d.virtualViewQuarterFov, d.virtualBandRows, zenith);
  CheckCancel();
}

// Gives the photo's box in window coordinates, clipped to the crop, and tells whether it overlaps.
// The box is half-open although the rectangle it comes from is inclusive. A photo outside the crop
// can give x1 <= x0, so callers test the box as well as the result.
template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::PhotoBox(int i, int& x0, int& y0, int& x1,
                                                                int& y1) const {
  const Director& d = *this->director;
  const int w = d.cropWidth, h = d.cropHeight;
  const IntRect& roi = d.panoRois[i];
  const int64_t L = d.cropLeft, Tp = d.cropTop;
  // With a crop at column 100, 200 wide, a photo on columns 250 to 349 gives x0 = 150 and x1 =
  // min(249, 199) + 1 = 200. A photo on 300 to 349 gives 200 and 200: empty, yet still reported as
  // overlapping. The 64-bit offsets keep the subtraction from overflowing.
  x0 = static_cast<int>(std::max<int64_t>(0, roi.x0 - L));
  y0 = static_cast<int>(std::max<int64_t>(0, roi.y0 - Tp));
  x1 = static_cast<int>(std::min<int64_t>(roi.x1 - L, w - 1) + 1);
  y1 = static_cast<int>(std::min<int64_t>(roi.y1 - Tp, h - 1) + 1);
  // Touching edges count as an overlap (the box is then empty).
  return std::max<int64_t>(roi.x1, L + w) - std::min<int64_t>(roi.x0, L) <=
             static_cast<int64_t>(roi.x1) - roi.x0 + w &&
         std::max<int64_t>(roi.y1, Tp + h) - std::min<int64_t>(roi.y0, Tp) <=
             static_cast<int64_t>(roi.y1) - roi.y0 + h;
}

// Fills the two window-sized buffers with photo i. False means the photo does not reach the
// window; an empty box still returns true, with both buffers zero.
template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::ProjectPhoto(int i, RgbImage& projected,
                                                                    Mask& projectedMask,
                                                                    bool report) {
  Director& d = *this->director;
  // Needed when the buffers are reused: BlendUnassignedPixels passes the same pair for several
  // photos, and the pyramid has overwritten it in between.
  projected.init(Rgb(T(0), T(0), T(0)));
  projectedMask.init(T(0));

  int x0, y0, x1, y1;
  const bool overlaps = PhotoBox(i, x0, y0, x1, y1);
  CheckCancel();
  if (!overlaps) return false;

  CheckCancel();
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  const IntRect photoRect = cpu_nb_detail::WholeRect(pw, ph);
  // The photo takes the upper left pw x ph pixels of a buffer sized for the largest one. What lies
  // beyond may be left from an earlier photo, so the projection gets the photo's own end, not the
  // buffer's.
  CopyCachedRectToImage(photo.image, srcImage, photoRect, photoRect);
  CheckCancel();
  const bool hasMask = d.GetUseMask(i);
  // Without a mask srcAlpha keeps an earlier photo's samples; hasMask goes along to the projection
  // so that it can tell.
  if (hasMask) CopyCachedRectToImage(photo.alpha, srcAlpha, photoRect, photoRect);
  CheckCancel();

  float gain = 1.0f;
  // The gain stays 1 for a single photo, with correction switched off, or when the optimiser has
  // no entry for this photo. One value serves the three channels.
  if (d.UseCorrectedGains() && d.imageCount > 1 &&
      static_cast<std::size_t>(i) < d.exposureOptimizer.gains.size()) {
    gain = static_cast<float>(d.exposureOptimizer.gains[i]);
    if (report) std::printf("\t\t[proj/blend-exposure correct]RGB gains(%f,%f,%f)\n", gain, gain, gain);
  }

  if (x1 > x0 && y1 > y0) {
    const auto photoUL = static_cast<const RgbImage&>(srcImage).upperLeft();
    ProjectPhotoToWindow<T>(photoUL, photoUL + vigra::Diff2D(pw, ph),
                            static_cast<const Mask&>(srcAlpha).upperLeft(),
                            projected.upperLeft() + vigra::Diff2D(x0, y0),
                            projected.upperLeft() + vigra::Diff2D(x1, y1),
                            projectedMask.upperLeft(), d.panoTransforms[i],
                            d.rotatedImageParams[i], d.panoParams, d.GetCropInfo(), x0, y0,
                            hasMask, gain, gain, gain);
  }
  CheckCancel();
  return true;
}

// Adds the projected photo, weighted by blendMask, to the pyramids. The virtual views go first
// because they read projected, projectedMask and blendMask, which the panorama's own pyramid then
// destroys; none of the three can be used afterwards.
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
  // A photo outside the window is no error: it leaves the masks and sums as they were.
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
  // CreateMask rewrites blendMask, UpdateMasks cuts it to this photo and marks the coverage, and
  // BlendProjected uses it up. Swapping any two would blend with a stale or uncut mask.
  CreateMask(i);
  CheckCancel();
  UpdateMasks(projectedMask);
  CheckCancel();
  BlendProjected(projected, projectedMask, true);
  return true;
}

// Second pass over the photos for pixels that a photo covers fully but the seams gave to none
// covering them. In index order, the first photo with full coverage takes such a pixel with full
// weight. It needs another projection, as the first pass keeps no projected photos.
template <class ImageType, class AlphaType>
void CPUNBPanoCreationExecutor<ImageType, AlphaType>::BlendUnassignedPixels() {
  Director& d = *this->director;
  const int w = coverageMask.width(), h = coverageMask.height();
  const T full = VQ::Render::FullValue<T>();
  auto unassignedIn = [&](int x0, int y0, int x1, int y1) {
    long long count = 0;
    for (int y = y0; y < y1; ++y) {
      const T* c = coverageMask[y];
      for (int x = x0; x < x1; ++x) count += c[x] == kUnassigned;
    }
    return count;
  };
  long long left = unassignedIn(0, 0, w, h);
  // The usual cheap way out, ahead of allocating another window-sized pair.
  if (left == 0) return;

  RgbImage projected(w, h, Rgb(T(0), T(0), T(0)));
  Mask projectedMask(w, h, T(0));
  for (unsigned int i = 0; i < d.imageCount && left > 0; ++i) {
    CheckCancel();
    int x0, y0, x1, y1;
    // Counting inside the photo's box costs far less than projecting it, so photos with no
    // unassigned pixel there are passed over.
    if (!PhotoBox(static_cast<int>(i), x0, y0, x1, y1) || x1 <= x0 || y1 <= y0 ||
        unassignedIn(x0, y0, x1, y1) == 0)
      continue;
    if (!ProjectPhoto(static_cast<int>(i), projected, projectedMask, false)) continue;
    long long taken = 0;
#pragma omp parallel for schedule(static) reduction(+ : taken)
    for (int y = 0; y < h; ++y) {
      const T* m = projectedMask[y];
      T* b = blendMask[y];
      T* c = coverageMask[y];
      for (int x = 0; x < w; ++x) {
        // Written for the whole row, zeros included, because blendMask still holds what the last
        // pyramid pass left in it. Setting c to full at once keeps a later photo from taking the
        // same pixel and doubling its weight. Rows are independent, so the threads share nothing
        // but the reduced count.
        b[x] = (c[x] == kUnassigned && m[x] == full) ? full : T(0);
        if (b[x] != 0) {
          c[x] = full;
          ++taken;
        }
      }
    }
    if (taken == 0) continue;
    std::printf("[CPU NON-BLOCK-WISE] img%u blends %lld unassigned pixels\n", i, taken);
    BlendProjected(projected, projectedMask, false);  // progress already at the loop's end
    left -= taken;
  }
  if (left == 0) return;
  // Left: pixels no photo covers fully after all (soft photo-mask edges); they stay empty.
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    // A mark left behind would count as coverage in the reconstruction and reach the output alpha.
    T* c = coverageMask[y];
    for (int x = 0; x < w; ++x)
      if (c[x] == kUnassigned) c[x] = T(0);
  }
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::CreateMask(int i) {
  Director& d = *this->director;
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  // At least 1 x 1, so that the working mask starts out with a sample even when the director gives
  // a zero size.
  Mask working(std::max(wm, 1), std::max(hm, 1), T(0));
  d.GetZoomedSeamMask(i, working);
  // Stretched to the uncropped output size, while blendMask has the crop's size: with cropLeft 100
  // its column 0 reads full-size column 100.
  cpu_nb_detail::ResizeMaskWindowLinear(working, blendMask, d.outWidth, d.outHeight, d.cropLeft,
                                        d.cropTop);
  return true;
}

template <class ImageType, class AlphaType>
bool CPUNBPanoCreationExecutor<ImageType, AlphaType>::UpdateMasks(const Mask& projectedMask) {
  const int w = blendMask.width(), h = blendMask.height();
  // A violation throws, which execute turns into a failed render instead of reading past a row's
  // end.
  vigra_precondition(projectedMask.width() >= w && projectedMask.height() >= h &&
                         coverageMask.width() >= w && coverageMask.height() >= h,
                     "UpdateMasks(): masks smaller than the render area.");
  const T full = VQ::Render::FullValue<T>();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    const T* m = projectedMask[y];
    T* b = blendMask[y];
    T* c = coverageMask[y];
    for (int x = 0; x < w; ++x) {
      if (m[x] == 0) b[x] = 0;
      // Where the photo covers fully, a non-zero weight makes the pixel full, even if an earlier
      // photo had marked it unassigned; a zero weight marks it only if it is still 0. The outcome
      // thus does not depend on which photo comes first. Partial coverage keeps its weight but
      // leaves c alone.
      if (b[x] != 0 && m[x] == full) c[x] = full;
      else if (m[x] == full && c[x] == 0) c[x] = kUnassigned;
    }
  }
  return true;
}

}  // namespace VigraPanoRender
