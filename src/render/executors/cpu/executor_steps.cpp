/*
 * Turns one photo at a time from its cached file image into projected pixels in buffers the caller
 * owns. Control runs the same way for a window and for a rect: find the photo's box, stop if it
 * misses, read the photo whole, clear the target, then project with the exposure gain. The source
 * buffers carry state between calls, since a rect call may reuse the photo that an earlier call
 * read. Cancellation is checked between these stages, so an exception can leave the buffers partly
 * written.
 */
#include "render/executors/cpu/executor_steps.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "cached_file_image/cfimage_manager.h"
#include "platform/threads.h"
#include "render/pixels/region_copy.h"
#include "render/projection/projection.h"

namespace VigraPanoRender {

// The box is written even when the answer is false, so it means nothing without the return value.
// The overlap test compares the span covering both ranges with the sum of their lengths. With L =
// 100, w = 50 and a photo at columns 150..180, the span 180 - 100 = 80 equals 30 + 50, so it
// counts, and the box is the empty 50..49. At 151..181 the span is 81 and the photo misses.
bool PhotoBoxInWindow(const PanoDirectorBase& d, int i, IntRect& box) {
  // Held in 64 bits so that the sums and differences below cannot overflow int.
  const int64_t w = d.cropWidth, h = d.cropHeight;
  const IntRect& roi = d.panoRois[i];
  const int64_t L = d.cropLeft, T = d.cropTop;
  box.x0 = static_cast<int32_t>(std::max<int64_t>(0, roi.x0 - L));
  box.y0 = static_cast<int32_t>(std::max<int64_t>(0, roi.y0 - T));
  box.x1 = static_cast<int32_t>(std::min<int64_t>(roi.x1 - L, w - 1));
  box.y1 = static_cast<int32_t>(std::min<int64_t>(roi.y1 - T, h - 1));
  // Touching edges count as an overlap (the box is then empty).
  return std::max<int64_t>(roi.x1, L + w) - std::min<int64_t>(roi.x0, L) <=
             static_cast<int64_t>(roi.x1) - roi.x0 + w &&
         std::max<int64_t>(roi.y1, T + h) - std::min<int64_t>(roi.y0, T) <=
             static_cast<int64_t>(roi.y1) - roi.y0 + h;
}

float PhotoExposureGain(const PanoDirectorBase& d, int i, bool announce) {
  // The sign of i is tested before the cast, which would turn a negative index into a huge one.
  if (!d.UseCorrectedGains() || d.imageCount <= 1 || i < 0 ||
      static_cast<std::size_t>(i) >= d.exposureOptimizer.gains.size())
    return 1.0f;
  const float gain = static_cast<float>(d.exposureOptimizer.gains[i]);
  if (announce)
    std::printf("\t\t[proj/blend-exposure correct]RGB gains(%f,%f,%f)\n", gain, gain, gain);
  return gain;
}

template <class T>
void LargestPhotoSize(const PanoDirector<T>& d, int& width, int& height) {
  // The sides are maximised apart: photos of 6000 x 4000 and 4000 x 6000 give 6000 x 6000. Without
  // photos both stay 0.
  width = height = 0;
  for (const RenderImage<T>& photo : *d.images) {
    width = std::max(width, photo.image.width());
    height = std::max(height, photo.image.height());
  }
}

template <class T>
void SwapOutAllPhotos(PanoDirector<T>& d) {
  // Each photo has swap files of its own, and their writes leave the cache's mutex to others.
  VQ::Platform::ForEachSideBySide(static_cast<int>(d.imageCount), [&d](int i) {
    RenderImage<T>& photo = (*d.images)[static_cast<std::size_t>(i)];
    vigra::cf_detail::LeaveLastTile();
    photo.image.SwapOut();
    photo.alpha.SwapOut();
  });
}

namespace {

// Photo i read whole, at its own size, into srcImage (and its alpha into srcAlpha).
template <class T>
void ReadPhoto(PanoDirector<T>& d, int i,
               zedadudazev::PanoRender::PanoRenderProgressListener* listener,
               vigra::BasicImage<vigra::RGBValue<T>>& srcImage, vigra::BasicImage<T>& srcAlpha) {
  CheckRenderCancelled(listener);
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  const IntRect photoRect{0, 0, pw - 1, ph - 1};
  CopyCachedRectToImage(photo.image, srcImage, photoRect, photoRect);
  CheckRenderCancelled(listener);
  // Without a mask srcAlpha keeps what an earlier photo left there; ProjectPart passes the same
  // flag on to the projection.
  if (d.GetUseMask(i)) CopyCachedRectToImage(photo.alpha, srcAlpha, photoRect, photoRect);
  CheckRenderCancelled(listener);
}

// The photo in srcImage projected into `part` (inclusive, inside the window) of the window
// images.
template <class T>
void ProjectPart(PanoDirector<T>& d, int i, const vigra::BasicImage<vigra::RGBValue<T>>& srcImage,
                 const vigra::BasicImage<T>& srcAlpha,
                 vigra::BasicImage<vigra::RGBValue<T>>& projected,
                 vigra::BasicImage<T>& projectedMask, const IntRect& part, float gain) {
  const RenderImage<T>& photo = (*d.images)[i];
  // The extent comes from the photo, not from srcImage, which may be larger and hold older pixels
  // beyond it.
  const int pw = photo.image.width(), ph = photo.image.height();
  const auto photoUL = srcImage.upperLeft();
  ProjectPhotoToWindow<T>(photoUL, photoUL + vigra::Diff2D(pw, ph), srcAlpha.upperLeft(),
                          projected.upperLeft() + vigra::Diff2D(part.x0, part.y0),
                          projected.upperLeft() + vigra::Diff2D(part.x1 + 1, part.y1 + 1),
                          projectedMask.upperLeft(), d.panoTransforms[i], d.rotatedImageParams[i],
                          d.panoParams, d.GetCropInfo(), part.x0, part.y0, d.GetUseMask(i), gain,
                          gain, gain);
}

template <class T>
void ClearPart(vigra::BasicImage<vigra::RGBValue<T>>& projected,
               vigra::BasicImage<T>& projectedMask, const IntRect& part) {
  // Inclusive ends become vigra's exclusive lower right: columns 10..19 give 10 and 20.
  const vigra::Diff2D ul(part.x0, part.y0), lr(part.x1 + 1, part.y1 + 1);
  ClearImageParallel<vigra::RGBValue<T>>(projected.upperLeft() + ul, projected.upperLeft() + lr);
  ClearImageParallel<T>(projectedMask.upperLeft() + ul, projectedMask.upperLeft() + lr);
}

}  // namespace

template <class T>
bool ProjectPhotoIntoWindow(PanoDirector<T>& d, int i,
                            zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                            vigra::BasicImage<vigra::RGBValue<T>>& srcImage,
                            vigra::BasicImage<T>& srcAlpha,
                            vigra::BasicImage<vigra::RGBValue<T>>& projected,
                            vigra::BasicImage<T>& projectedMask, IntRect& box, bool announce) {
  const bool overlaps = PhotoBoxInWindow(d, i, box);
  CheckRenderCancelled(listener);
  if (!overlaps) return false;
  ReadPhoto(d, i, listener, srcImage, srcAlpha);
  const float gain = PhotoExposureGain(d, i, announce);
  // An empty box projects nothing, yet the photo has been read and the result is still true.
  if (box.x1 >= box.x0 && box.y1 >= box.y0) {
    ClearPart(projected, projectedMask, box);
    ProjectPart(d, i, srcImage, srcAlpha, projected, projectedMask, box, gain);
  }
  CheckRenderCancelled(listener);
  return true;
}

template <class T>
bool ProjectPhotoIntoRect(PanoDirector<T>& d, int i,
                          zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                          vigra::BasicImage<vigra::RGBValue<T>>& srcImage,
                          vigra::BasicImage<T>& srcAlpha,
                          vigra::BasicImage<vigra::RGBValue<T>>& projected,
                          vigra::BasicImage<T>& projectedMask, const IntRect& rect,
                          bool readPhoto) {
  IntRect box;
  const bool overlaps = PhotoBoxInWindow(d, i, box);
  CheckRenderCancelled(listener);
  if (!overlaps) return false;
  // Reading comes before the empty-rect return, so a later call for this photo can pass readPhoto
  // false.
  if (readPhoto) ReadPhoto(d, i, listener, srcImage, srcAlpha);
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0) return true;
  // The whole rect is cleared, not just the part inside the box, or an earlier photo's pixels
  // would remain beside this one.
  ClearPart(projected, projectedMask, rect);
  // Rect columns 0..99 and box 60..300 give 60..99; box 150..300 gives 150..99, which is empty and
  // leaves the rect cleared.
  const IntRect part{std::max(rect.x0, box.x0), std::max(rect.y0, box.y0),
                     std::min(rect.x1, box.x1), std::min(rect.y1, box.y1)};
  if (part.x1 >= part.x0 && part.y1 >= part.y0)
    ProjectPart(d, i, srcImage, srcAlpha, projected, projectedMask, part,
                PhotoExposureGain(d, i, false));
  CheckRenderCancelled(listener);
  return true;
}

}  // namespace VigraPanoRender

// The empty first argument makes these the definitions behind the header's extern declarations. A
// further sample type needs a line in both places.
VQ_WINDOW_PROJECTION_INSTANCE(, vigra::UInt8)
VQ_WINDOW_PROJECTION_INSTANCE(, vigra::UInt16)
