/*
 * Construction decides from the photo count, the caller's seam masks and photo 0's exposure flags
 * how much work is left, and keeps the answer in computeSeamMasks, runWorkingStages and
 * doColorCorrection. Initialize follows these flags: it fixes the geometry and the memory plan,
 * sets up the gains, then projects the photos, finds overlaps, solves colour, cuts seams and
 * builds feather masks, each stage building on members filled before it. A failed stage or an
 * exception simply ends the sequence, and the destructor frees whatever had been made.
 */
#pragma once
// Bodies of the PanoDirector template (construction, defaults, the preparation order, release);
// included only by pano_director_8.cpp and pano_director_16.cpp.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <vigra/copyimage.hxx>
#include <vigra/error.hxx>
#include <vigra/resizeimage.hxx>
#include <wx/log.h>

#include "platform/threads.h"
#include "render/director/pano_director.h"
#include "render/pixels/region_copy.h"
#include "render/records/console_text.h"

namespace pano_director_detail {

inline double NowMs() {
  using namespace std::chrono;
  // The steady clock never jumps back, so a difference of two readings is a true duration even
  // when the system time is changed.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A stage timing line in bright red, then the normal colour again.
inline void PrintTiming(const char* format, double sinceMs) {
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightRed);
  // The format must contain exactly one floating-point conversion, which receives the milliseconds
  // since sinceMs.
  std::printf(format, static_cast<float>(NowMs() - sinceMs));
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

// The vector's or image's memory is freed, not only forgotten.
template <class V>
void FreeVector(V& v) {
  V().swap(v);
}
template <class Image>
void FreeImage(Image& image) {
  image.resize(0, 0);
}

}  // namespace pano_director_detail

template <class T>
PanoDirector<T>::PanoDirector(std::vector<RenderImage<T>>* images,
                              std::vector<ImageRenderParams>* renderParams,
                              RenderImage<T>* output, PanoOutputParams* outputParams,
                              Listener* listener, GpuDeviceInfo* gpu, int forcedMode,
                              std::vector<MaskImageRef<T>>* seamMasks,
                              std::vector<ViewTransform>* viewTransforms)
    : PanoDirectorBase(renderParams, outputParams, listener, gpu, forcedMode, viewTransforms),
      images(images),
      seamMasks(seamMasks) {
  // The base constructor has already rejected null records, so SetDefaults below can dereference
  // renderParams and outputParams.
  if (!images || !output)
    throw std::invalid_argument("PanoDirector: the photos and the output image are required");
  panoImage = &output->image;
  panoAlpha = &output->alpha;
  SetDefaults();
}

// Release has to run here and not in the base destructor, because the masks and images of type T
// are gone by the time that one runs.
template <class T>
PanoDirector<T>::~PanoDirector() {
  std::printf("Release PanoRender Engine in success!\n");
  Release();
}

template <class T>
void PanoDirector<T>::SetDefaults() {
  hasGpu = false;
  panoType = 0;
  centerShifts.reset();
  rotatedImageParams.reset();
  seamPaths.reset();
  overlapMatrix.reset();
  imageParams.reset();
  panoTransforms.reset();
  zoomedTransforms.reset();
  panoRois.reset();
  equirectRois.reset();
  overlapFlags.reset();
  colorPairFlags.reset();
  pairScratch.reset();
  overlapRects.reset();
  levelWidths.reset();
  levelHeights.reset();
  virtualLevelWidths.reset();
  virtualLevelHeights.reset();
  isCropped = false;
  wrapsAround = true;
  // Set before the caller's masks are taken over at the end of this method, which scales them to
  // this size.
  zoomedWidth = 800;
  zoomedHeight = 400;
  zoomStripRows = 400;
  maxGainIterations = 4;
  bitsPerSample = 8 * sizeof(T);
  needVirtualZenith = false;
  needVirtualNadir = false;
  smartSeamOption = 1;
  hasViewRotation = false;
  viewRotation.SetIdentity();
  // The flags all start true and the rules below only switch work off, except blend mode 1, which
  // switches the working stages on again.
  computeSeamMasks = runWorkingStages = doColorCorrection = colorCorrected = true;

  const std::size_t n = renderParams->size();
  bool recompute = true;
  // A mask list whose length differs from the photo count is ignored and the seams are computed.
  if (seamMasks && n > 0 && seamMasks->size() == n) {
    computeSeamMasks = false;
    recompute = false;
    const MaskImageRef<T>& first = (*seamMasks)[0];
    // Only masks of a whole 2:1 sphere can serve as working-scale seams.
    if (first.height() <= 0 || first.width() / first.height() != 2) {
      // An 800 x 800 mask gives 1 in this test, so the whole set is dropped, not just the first
      // mask.
      computeSeamMasks = true;
      recompute = true;
    }
  }
  // With fewer than two photos there is no pair and so no seam to compute.
  if (n < 2) {
    computeSeamMasks = false;
    recompute = false;
  }
  if (n > 0) {
    const ImageRenderParams& photo0 = (*renderParams)[0];
    // The working stages can be skipped only when no seams are needed and the exposure gains are
    // either unwanted or already supplied.
    if (!recompute && (!photo0.expos_correct || photo0.expos_correct_valid))
      runWorkingStages = false;
    // colorCorrected stays true here, so UseCorrectedGains still accepts the supplied gains
    // although no solve takes place.
    if (photo0.expos_correct_valid) doColorCorrection = false;
  }
  // Must follow the test above: feather masks are created inside the working stages, so this blend
  // mode needs them even with supplied masks and gains.
  if (outputParams->blendMode == 1) runWorkingStages = true;

  // Beyond this line seamMasks is known to be non-null and to hold one entry per photo, at least
  // two.
  if (recompute || n < 2) return;
  // The first mask's size is used to read every mask, so they must all share it.
  const int a = (*seamMasks)[0].width();
  const int b = (*seamMasks)[0].height();
  zoomedSeamMasks.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Mask zoomed(zoomedWidth, zoomedHeight, T(0));
    const MaskImageRef<T>& given = (*seamMasks)[i];
    if (a == zoomedWidth && b == zoomedHeight)
      vigra::copyImage(vigra::srcImageRange(given, vigra::Rect2D(0, 0, a, b)),
                       vigra::destImage(zoomed));
    else
      vigra::resizeImageLinearInterpolation(vigra::srcImageRange(given, vigra::Rect2D(0, 0, a, b)),
                                            vigra::destImageRange(zoomed));
    zoomedSeamMasks.push_back(std::move(zoomed));
  }
}

template <class T>
bool PanoDirector<T>::Initialize() {
  using pano_director_detail::NowMs;
  using pano_director_detail::PrintTiming;

  Report(0);
  if (!SetupPanoType(static_cast<unsigned int>(outputParams->width),
                     static_cast<unsigned int>(outputParams->height)))
    return false;
  Report(1);
  if (!SetupImageParams()) return false;
  // Every later stage indexes the photos by their records.
  if (images->size() < imageCount) {
    wxLogError("Render job has %u photo records but %zu photos", imageCount, images->size());
    return false;
  }
  Report(2);
  SetupPanoDescriptions();
  Report(3);
  Report(4);
  if (!PrepareTransforms()) return false;
  CheckRenderCancelled(listener);
  ComputeImageBounds();
  CheckRenderCancelled(listener);
  if (!SetupCrop()) {
    wxLogError("Render job has an empty rendered area (%d x %d)", cropWidth, cropHeight);
    return false;
  }
  PlanRenderModes();
  Report(5);

  double clock = NowMs();
  CheckRenderCancelled(listener);
  // The gain workspace has to exist before the loop below writes supplied gains into its channels.
  SetupGainSolver();
  const ImageRenderParams& photo0 = (*renderParams)[0];
  if (photo0.expos_correct && photo0.expos_correct_valid) {
    // Gains already solved: photo i's red gain stands for its exposure gain in every channel.
    exposureOptimizer.imageCount = static_cast<int32_t>(imageCount);
    // Supplied gains go to both the optimiser and the solver, so either one gives the same value:
    // a gain_R of 1.2 becomes 1.2 in every channel that has an entry for the photo.
    exposureOptimizer.gains.assign(imageCount, 1.0);
    for (unsigned int i = 0; i < imageCount; ++i) {
      const double g = (*renderParams)[i].gain_R;
      exposureOptimizer.gains[i] = g;
      for (auto& channel : gainSolver.gains)
        if (i < channel.size()) channel[i] = static_cast<float>(g);
    }
  }

  // The reprojection methods need zoomedPanoMask at the working size, so it is made here when no
  // stage will run.
  if (!runWorkingStages) {
    if (zoomedPanoMask.width() != zoomedWidth || zoomedPanoMask.height() != zoomedHeight)
      zoomedPanoMask = Mask(zoomedWidth, zoomedHeight, T(0));
  } else {
    if (!ProjectZoomedImages()) return false;
    CheckRenderCancelled(listener);
    PrintTiming("\t[timing] --- zoom cost %f ms\n", clock);

    Report(10);
    if (!FindOverlaps()) return false;
    // The trailing parentheses zero the matrix: 3 photos give 9 entries, all 0. It and the path
    // lists must be ready before the colour and seam stages.
    overlapMatrix.reset(new int[std::size_t(imageCount) * imageCount]());
    seamPaths.reset(new std::vector<VQ::Render::SeamPath>[imageCount]);
    CheckRenderCancelled(listener);
    clock = NowMs();

    if (doColorCorrection) {
      // Cleared first, so the result counts as uncorrected while the stage runs and if it throws.
      colorCorrected = false;
      // Raised only around the colour stage, which may then leave its fit running on a thread of
      // its own while the seams are cut.
      fitBesideSeams = true;
      colorCorrected = CorrectColorGains();
      fitBesideSeams = false;
    }
    CheckRenderCancelled(listener);
    if (listener) listener->OnProgress(15);
    PrintTiming("\t[timing] --- color correct cost %f ms\n", clock);

    clock = NowMs();
    CheckRenderCancelled(listener);
    if (outputParams->seamMode == 0)
      FindSmartSeams();
    else
      FindGraphCutSeams();
    PrintTiming("\t[timing] --- seam cost %f ms\n", clock);
    CheckRenderCancelled(listener);

    // Done once the seams are final and before the feather masks are made.
    HandBackSeamMasks();

    if (outputParams->blendMode == 1) {
      clock = NowMs();
      CreateFeatherMasks();
      PrintTiming("\t[timing] --- create feather blend mask cost %f ms\n", clock);
    }
    // Last step of the working stages: it waits for the fit, so no thread is still changing the
    // optimiser when the executors start, and a failed fit leaves Initialize as an exception.
    FinishExposureFit();
  }

  if (listener) listener->OnProgress(20);
  return true;
}

template <class T>
void PanoDirector<T>::HandBackSeamMasks() {
  // When the caller's own masks were accepted, computeSeamMasks is false and they are left
  // untouched.
  if (!computeSeamMasks || imageCount < 2 || !seamMasks) return;
  seamMasks->clear();
  // The entries are created on one thread because growing the vector can move its elements; the
  // parallel part then resizes and fills only its own entry.
  for (unsigned int i = 0; i < imageCount; ++i) seamMasks->emplace_back(1, 1, T(0));
  // Each mask a cached image of its own: one thread each, copied a tile run at a time.
  VQ::Platform::ForEachSideBySide(static_cast<int>(imageCount), [&](int i) {
    MaskImageRef<T>& mask = (*seamMasks)[static_cast<std::size_t>(i)];
    if (mask.width() != zoomedWidth || mask.height() != zoomedHeight)
      mask.Resize(zoomedWidth, zoomedHeight, T(0));
    // A seam stage that left no working mask for this photo hands back an empty one.
    const std::size_t k = static_cast<std::size_t>(i);
    if (k < zoomedSeamMasks.size() && zoomedSeamMasks[k].width() == zoomedWidth &&
        zoomedSeamMasks[k].height() == zoomedHeight) {
      // The corners are inclusive: a working size of 800 x 400 gives 0 to 799 and 0 to 399.
      const IntRect all{0, 0, zoomedWidth - 1, zoomedHeight - 1};
      CopyImageRectToCached(zoomedSeamMasks[k], mask, all, all);
    }
  });
}

template <class T>
void PanoDirector<T>::ReleasePreparation() {
  using pano_director_detail::FreeImage;
  using pano_director_detail::FreeVector;
  // Release frees these members again later, which is harmless on empty ones. zoomedSeamMasks,
  // featherMasks and zoomedPanoMask must not be added here, since they are still read during
  // rendering.
  FreeVector(colorCorrespondences);
  FreeImage(zoomStripMask);
  FreeImage(zoomStripImage);
  FreeVector(zoomedImages);
  FreeVector(zoomedOverlapMasks);
  FreeVector(zoomedMaskCopiesA);
  FreeVector(zoomedLensMasks);
  FreeVector(zoomedImageMasks);
  FreeVector(featherDistances);
}

// Uses wait() and not get() on a pending fit, because get() would rethrow the fit's failure out of
// the destructor. The wait must stay ahead of the resets, as the fit may still be working on the
// optimiser's data.
template <class T>
void PanoDirector<T>::Release() {
  using pano_director_detail::FreeImage;
  using pano_director_detail::FreeVector;
  if (released_) return;
  released_ = true;
  // A fit still running beside the seams (an exception left Initialize) uses the optimiser.
  if (exposureFit.valid()) exposureFit.wait();
  centerShifts.reset();
  rotatedImageParams.reset();
  seamPaths.reset();
  overlapMatrix.reset();
  imageParams.reset();
  panoTransforms.reset();
  zoomedTransforms.reset();
  panoRois.reset();
  equirectRois.reset();
  overlapFlags.reset();
  colorPairFlags.reset();
  pairScratch.reset();
  overlapRects.reset();
  levelHeights.reset();
  levelWidths.reset();
  virtualLevelHeights.reset();
  virtualLevelWidths.reset();
  std::printf("Release PanoDirector in success!\n ");

  FreeVector(colorCorrespondences);
  // Assigning a fresh object drops the old gains and data, which is allowed only now that no fit
  // is running.
  exposureOptimizer = VQ::Render::ExposureOptimizer();
  FreeImage(zoomStripMask);
  FreeImage(zoomStripImage);
  virtualViewParams = ImageParams();
  gainSolver.Release();
  zoomedPanoParams = ImageParams();
  equirectParams = ImageParams();
  panoParams = ImageParams();
  FreeVector(zoomedImages);
  FreeVector(zoomedOverlapMasks);
  FreeVector(zoomedMaskCopiesA);
  FreeVector(zoomedLensMasks);
  FreeVector(zoomedImageMasks);
  FreeVector(featherDistances);
  FreeVector(featherMasks);
  FreeVector(zoomedSeamMasks);
  FreeImage(zoomedPanoMask);
  FreeVector(renderModes);
}
