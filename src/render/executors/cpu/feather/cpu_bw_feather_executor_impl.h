/*
 * Renders the panorama in horizontal strips, so that only strip-sized buffers are held as plain
 * images. initialize sets the strip height and sizes the buffers, and must run before execute.
 * execute takes the photos in turn: each is projected strip by strip, weighted and added into two
 * sums as large as the render window. After the last photo the sums are divided, strip by strip,
 * into the outputs. Both phases reuse the same strip buffers, so each strip loads its sums first
 * and copies its result back before the next. A single photo goes directly to the outputs.
 */
#pragma once
// Bodies of cpu_bw_feather_executor.h; included only by cpu_bw_feather_executor_rgb8.cpp and
// _rgb16.cpp.
#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "render/director/strip_rows.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/feather/cpu_bw_feather_executor.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/pixels/region_copy.h"
#include "render/projection/strip_projection.h"
#include "render/pyramid/pyramid.h"
#include "render/records/console_text.h"
#include "render/records/render_records.h"

namespace VigraPanoRender::cpu_bwfb_detail {

// The in-place texts "[PROJ-ACCUM][%6d-%6d]" and "NORMALIZE:[%6d-%6d]".
constexpr int kAccumText = 27;
// Counted from the format: 11 characters up to the bracket, two numbers padded to 6, a dash and
// the closing bracket make 25. EraseConsoleText is given only this length, so the count has to
// change with the text.
constexpr int kNormalizeText = 25;

inline int64_t NowMs() { return VQ::Platform::SystemClock().NowMilliseconds(); }
// The difference is taken in whole milliseconds before the cast, as a float cannot hold a large
// clock reading exactly; 1500 ms gives 1.5.
inline float SecondsSince(int64_t startMs) {
  return static_cast<float>(NowMs() - startMs) / 1000.0f;
}

}  // namespace VigraPanoRender::cpu_bwfb_detail

namespace VigraPanoRender {

// Reads the strip budget from the director, which therefore must not be null.
template <class ImageType, class AlphaType>
CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::CPUBWFBPanoCreationExecutor(
    Director* director, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener)
    : Base(director, panoImage, panoAlpha), listener(listener), blockMB(director->cpuBlockMB) {}

// Takes the budget and console texts from the caller. label is still printed in the destructor, so
// its text has to outlive the executor.
template <class ImageType, class AlphaType>
CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::CPUBWFBPanoCreationExecutor(
    Director* director, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener,
    int stripBudgetMB, const char* label, const char* planTag)
    : Base(director, panoImage, panoAlpha),
      listener(listener),
      label(label),
      planTag(planTag),
      blockMB(stripBudgetMB) {}

// calcSeconds covers mask building, projecting, accumulating and normalising. Copies between the
// sums and the strips are not timed, nor is the projection of a single photo.
template <class ImageType, class AlphaType>
CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::~CPUBWFBPanoCreationExecutor() {
  std::printf("[console vq] times for calc in  %s-B-FB %f s\n", label, calcSeconds);
}

template <class ImageType, class AlphaType>
void CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::Report(int percent) {
  NotifyProgress(listener, percent);
}

template <class ImageType, class AlphaType>
void CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::CheckCancel() {
  CheckRenderCancelled(listener);
}

// There is no try block, so an exception from an allocation or a cancel check passes on to the
// caller; the only value returned is true.
template <class ImageType, class AlphaType>
bool CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  using VQ::Render::ConsoleColour;
  Director& d = *this->director;
  progress = 20;
  CheckCancel();
  const int w = d.cropWidth, h = d.cropHeight;
  const Rgb black(T(0), T(0), T(0));
  // A single photo's strips write only its own rows, so the outputs start all 0.
  this->panoImage->Resize(w, h, black);
  this->panoAlpha->Resize(w, h, T(0));
  progress = 21;
  Report(21);
  CheckCancel();

  // A strip of at least one row, whatever the budget: the strip loops advance by it.
  const uint64_t rows = VQ::Render::StripRowsForBudget(
      VQ::Render::StripBudgetBytes(blockMB, sizeof(T)), static_cast<uint64_t>(std::max(w, 0)),
      static_cast<uint64_t>(std::max(h, 1)));
  // The window size is clamped before the casts above, because a negative int would become a huge
  // unsigned value.
  blockLines = static_cast<int>(std::max<uint64_t>(1, rows));
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightGreen);
  std::printf("[%s INFO]:block_lines = %d\n", planTag, blockLines);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
  // Strips span the full window width although a photo may fill only some columns. A column thus
  // has the same x in the strip and in the window, and only rows need shifting.
  stripImage.resize(w, blockLines, black);
  stripMask.resize(w, blockLines, T(0));
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  workingFeather.resize(std::max(wm, 1), std::max(hm, 1), T(0));
  CheckCancel();
  progress = 23;
  Report(23);
  CheckCancel();

  stripFeather.resize(w, blockLines, T(0));
  stripWeights.resize(w, blockLines, Sum(0));
  stripSums.resize(w, blockLines, RgbSum(0, 0, 0));
  // These have to start at zero: every accumulated strip reads them back before adding, also for
  // the first photo.
  featherWeights.Resize(w, h, Sum(0));
  featherSums.Resize(w, h, RgbSum(0, 0, 0));
  CheckCancel();
  progress += 2;
  CheckCancel();
  return true;
}

template <class ImageType, class AlphaType>
bool CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::execute() {
  const VQ::Render::ConsoleLineEnd endLine;  // after the in-place progress texts
  Director& d = *this->director;
  const unsigned int n = d.imageCount;
  progressStep = CpuProgressStep(n);
  if (!RunPhotoSteps(listener, n, progress, progressStep,
                     [this](int i) { return ProjectAndBlendImage(i); }))
    return false;
  // A single photo is already in the outputs and the sums are still zero, so normalising here
  // would overwrite it with black.
  if (n == 1) return true;

  CheckCancel();
  NormalizeToOutput();
  CheckCancel();
  Report(std::max(90, LoopReport(progress)));
  CheckCancel();
  Report(std::max(95, LoopReport(progress)));
  Report(100);
  return true;
}

// Builds the photo's weights once at working size, then projects its box strip by strip. A photo
// outside the window counts as done; a missing feather mask answers false, which ends execute.
template <class ImageType, class AlphaType>
bool CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::ProjectAndBlendImage(int i) {
  using cpu_bwfb_detail::kAccumText;
  Director& d = *this->director;
  CheckCancel();
  std::printf("[%s BLOCK-WISE *Feather Blending*] proj and blend img%d\n", label, i);
  IntRect box;
  const bool overlaps = PhotoBoxInWindow(d, i, box);
  CheckCancel();
  if (!overlaps) return true;
  const unsigned int n = d.imageCount;
  const float gain = PhotoExposureGain(d, i, true);

  if (n > 1) {
    CheckCancel();
    if (!BuildFeatherMask(i)) {
      std::printf("[%s BLOCK-WISE *Feather Blending*] no feather weights for img%d\n", label,
                  i);
      return false;
    }
    CheckCancel();
    Report(LoopReport(progress + progressStep / 2));
    // A placeholder of the same width as the real text, so the first erase in the loop has
    // something to remove.
    std::printf("[PROJ-ACCUM][%6d-%6d]", 0, 0);
  }

  // Strips of block lines rows from the box's first row; the last one ends at its last row.
  // Only the box's columns are projected: elsewhere the photo adds nothing.
  const CropInfo crop = d.GetCropInfo();
  // Box rows count from the crop window, strip rows from the full panorama. With crop.top 100, box
  // rows 20 to 69 and 30 block lines, the strips are 120-149 and 150-169, both ends included.
  const int first = box.y0 + crop.top, last = box.y1 + crop.top;
  for (int s = first; box.x0 <= box.x1 && s <= last; s += blockLines) {
    const int e = std::min(s + blockLines - 1, last);
    CheckCancel();
    if (n == 1) {
      ProjectStripToOutput(i, IntRect{crop.left + box.x0, s, crop.left + box.x1, e}, box, gain);
    } else {
      VQ::Render::EraseConsoleText(kAccumText);
      std::printf("[PROJ-ACCUM][%6d-%6d]", s, e);
      calcSeconds += ProjectAndAccumulateStrip(i, s, e, box, gain);
    }
    CheckCancel();
  }
  if (n > 1) VQ::Render::EraseConsoleText(kAccumText);
  // photoBand is passed to the projection of every strip of this photo, so it is released only
  // after the last one and before the next photo starts.
  photoBand.Release();
  CheckCancel();
  return true;
}

// Fills workingFeather at its small size only. Each strip later stretches its own part, so no
// weight image of window size is needed.
template <class ImageType, class AlphaType>
bool CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::BuildFeatherMask(int i) {
  const int64_t start = cpu_bwfb_detail::NowMs();
  const bool ok = this->director->GetFeatherMask(i, workingFeather);
  calcSeconds += cpu_bwfb_detail::SecondsSince(start);
  return ok;
}

// Adds rows s to e of photo i, counted in the full panorama, to the sums. The seconds returned
// cover projecting and accumulating, not the copies or the stretching of the weights.
template <class ImageType, class AlphaType>
float CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::ProjectAndAccumulateStrip(
    int i, int s, int e, const IntRect& box, float gain) {
  using cpu_bwfb_detail::NowMs;
  using cpu_bwfb_detail::SecondsSince;
  Director& d = *this->director;
  const CropInfo crop = d.GetCropInfo();
  int64_t start = NowMs();
  const IntRect strip{crop.left + box.x0, s, crop.left + box.x1, e};
  // With nothing projected the sums stay as they are and the strip counts as 0 seconds.
  if (!ProjectIntoStrip(i, strip, box, gain)) return 0.0f;
  float seconds = SecondsSince(start);

  // The box's columns of output rows s - top .. e - top, at the same columns of strip rows
  // 0 .. e - s; the photo's weights are stretched for exactly those pixels.
  const int rows = e - s + 1, y0 = s - crop.top;
  // With crop.top 100, s 150 and e 169 there are 20 rows: rect covers window rows 50 to 69 and
  // band covers strip rows 0 to 19.
  const IntRect rect{box.x0, y0, box.x1, y0 + rows - 1}, band{box.x0, 0, box.x1, rows - 1};
  // The strip buffers still hold another strip's sums. Without loading this strip's own, the copy
  // back below would wipe out what earlier photos added.
  CopyCachedRectToImage(featherSums, stripSums, rect, band);
  CopyCachedRectToImage(featherWeights, stripWeights, rect, band);
  // The last two arguments place the strip in the full outWidth by outHeight panorama, hence s
  // here and not y0.
  ResizeMaskWindowLinear(workingFeather, stripFeather.upperLeft() + vigra::Diff2D(box.x0, 0),
                         box.x1 - box.x0 + 1, rows, d.outWidth, d.outHeight,
                         crop.left + box.x0, s);

  start = NowMs();
  AccumulateStrip(band);
  seconds += SecondsSince(start);
  CopyImageRectToCached(stripSums, featherSums, band, rect);
  CopyImageRectToCached(stripWeights, featherWeights, band, rect);
  return seconds;
}

// Walks the whole window instead of photo boxes, so rows count from 0 without the crop offset. A
// height of 100 with 30 block lines gives 0-29, 30-59, 60-89 and 90-99. It must follow the last
// photo, since the division needs complete sums.
template <class ImageType, class AlphaType>
bool CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::NormalizeToOutput() {
  using cpu_bwfb_detail::kNormalizeText;
  Director& d = *this->director;
  const int w = d.cropWidth, h = d.cropHeight;
  std::printf("NORMALIZE:[%6d-%6d]", 0, blockLines - 1);
  for (int s = 0; s <= h - 1; s += blockLines) {
    CheckCancel();
    const int e = std::min(s + blockLines - 1, h - 1);
    VQ::Render::EraseConsoleText(kNormalizeText);
    std::printf("NORMALIZE:[%6d-%6d]", s, e);
    const int rows = e - s + 1;
    const IntRect rect{0, s, w - 1, e}, band{0, 0, w - 1, rows - 1};
    CopyCachedRectToImage(featherSums, stripSums, rect, band);
    CopyCachedRectToImage(featherWeights, stripWeights, rect, band);
    const int64_t start = cpu_bwfb_detail::NowMs();
    NormalizeStrip(rows);
    calcSeconds += cpu_bwfb_detail::SecondsSince(start);
    CopyImageRectToCached(stripImage, *this->panoImage, band, rect);
    CopyImageRectToCached(stripMask, *this->panoAlpha, band, rect);
    CheckCancel();
  }
  VQ::Render::EraseConsoleText(kNormalizeText);
  return true;
}

// Path for a single photo: the projection receives the outputs as well as the strip buffers, and
// neither weights nor sums take part.
template <class ImageType, class AlphaType>
void CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::ProjectStripToOutput(int i,
                                                                             const IntRect& strip,
                                                                             const IntRect& box,
                                                                             float gain) {
  Director& d = *this->director;
  const RenderImage<T>& photo = (*d.images)[i];
  ProjectImageStrip(photo.image, photo.alpha, *this->panoImage, *this->panoAlpha, stripImage,
                    stripMask, strip, d.panoTransforms[i], d.rotatedImageParams[i], d.panoParams,
                    d.GetCropInfo(), box, d.GetUseMask(i), gain, gain, gain, &photoBand);
}

// Leaves the projected strip in stripImage and stripMask, where AccumulateStrip reads it; nothing
// may reuse those two in between.
template <class ImageType, class AlphaType>
bool CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::ProjectIntoStrip(int i,
                                                                         const IntRect& strip,
                                                                         const IntRect& box,
                                                                         float gain) {
  Director& d = *this->director;
  const RenderImage<T>& photo = (*d.images)[i];
  return ProjectStripIntoBuffers(photo.image, photo.alpha, stripImage, stripMask, strip,
                                 d.panoTransforms[i], d.rotatedImageParams[i], d.panoParams,
                                 d.GetCropInfo(), box, d.GetUseMask(i), gain, gain, gain,
                                 &photoBand);
}

// band is in strip coordinates, which all five buffers share.
template <class ImageType, class AlphaType>
void CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::AccumulateStrip(const IntRect& band) {
  FeatherAccumulate(stripImage, stripMask, stripFeather, stripWeights, stripSums, band.x0,
                    band.y0, band.x1, band.y1);
}

// The buffers still hold the last projected photo or the previous strip, so they are cleared in
// full even when the final strip has fewer rows.
template <class ImageType, class AlphaType>
void CPUBWFBPanoCreationExecutor<ImageType, AlphaType>::NormalizeStrip(int rows) {
  // Pixels no weight reached come out black and transparent, whatever the buffers held.
  ClearImageParallel<Rgb>(stripImage.upperLeft(), stripImage.lowerRight());
  ClearImageParallel<T>(stripMask.upperLeft(), stripMask.lowerRight());
  NormalizeFeatherAccum(stripWeights, stripSums, stripImage, stripMask,
                        this->director->cropWidth, rows);
}

}  // namespace VigraPanoRender
