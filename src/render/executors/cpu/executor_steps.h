#pragma once
// Per-photo steps that the CPU executors share: where a photo lands in the render window, the
// exposure gain it is projected with, its projection into a render-sized window, and the photo
// loop of execute.
//
// Threads: the render job's thread, like the executors.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "panocoordstrans/panocoordstrans.h"
#include "render/director/pano_director.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

// Photo i's bounding box in render-window coordinates, ends inclusive and cut to the window;
// false when the photo misses the window. A photo whose box only touches the window (it starts
// one column right of it or one row below it) counts as meeting it, with an empty box
// (x1 < x0 or y1 < y0).
bool PhotoBoxInWindow(const PanoDirectorBase& d, int i, IntRect& box);

// Photo i's exposure gain for all three channels: its solved exposure gain when photo 0 asks for
// exposure correction, the colour stage succeeded and more than one photo is rendered; else 1.
// With `announce` a solved gain is printed.
float PhotoExposureGain(const PanoDirectorBase& d, int i, bool announce);

// Width and height of the largest photo of the job (each side on its own): the photo buffers of
// executors that read photos whole at their own size.
template <class T>
void LargestPhotoSize(const PanoDirector<T>& d, int& width, int& height);

// Every photo's pixels and alpha go to their swap files, photos side by side: the render reads
// them one at a time from here on, and their memory serves the pyramid meanwhile. Only while no
// other thread reads the photos.
template <class T>
void SwapOutAllPhotos(PanoDirector<T>& d);

// Photo i projected with its exposure gain (printed with `announce`) into its box of
// `projected` and `projectedMask` (both render-window sized), the box cleared first; pixels
// outside the box are left as they are. The photo is read whole, at its own size, into srcImage
// (and its alpha into srcAlpha when it has one), which must hold the largest photo. `box`
// receives the box (inclusive). False, touching neither image, when the photo misses the
// window. Cancellation checks between the steps throw.
template <class T>
bool ProjectPhotoIntoWindow(PanoDirector<T>& d, int i,
                            zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                            vigra::BasicImage<vigra::RGBValue<T>>& srcImage,
                            vigra::BasicImage<T>& srcAlpha,
                            vigra::BasicImage<vigra::RGBValue<T>>& projected,
                            vigra::BasicImage<T>& projectedMask, IntRect& box, bool announce);

// Photo i projected as ProjectPhotoIntoWindow does, into `rect` (inclusive, inside the window)
// only: the rect is cleared, its part inside the photo's box projected; every other pixel is
// left as it is. Each pixel comes out as a projection into the whole box gives it. With
// `readPhoto` false, srcImage and srcAlpha already hold photo i (read by the call before).
// False, touching neither image, when the photo misses the window.
template <class T>
bool ProjectPhotoIntoRect(PanoDirector<T>& d, int i,
                          zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                          vigra::BasicImage<vigra::RGBValue<T>>& srcImage,
                          vigra::BasicImage<T>& srcAlpha,
                          vigra::BasicImage<vigra::RGBValue<T>>& projected,
                          vigra::BasicImage<T>& projectedMask, const IntRect& rect,
                          bool readPhoto);

// A report of the photo loop or of the steps after it: at most 99, since a step of 3 or more
// per photo passes 100 with many photos, and 100 means done.
inline int LoopReport(unsigned int progress) {
  return static_cast<int>(progress < 99u ? progress : 99u);
}

// The photo loop of the executors' execute: per photo a cancellation check, the report of the
// counter (LoopReport), the photo's step, another check, and the counter advanced by `step`.
// False as soon as a photo's step answers false.
template <class PhotoStep>
bool RunPhotoSteps(zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                   unsigned int photos, unsigned int& progress, int step, PhotoStep&& photoStep) {
  for (unsigned int i = 0; i < photos; ++i) {
    CheckRenderCancelled(listener);
    NotifyProgress(listener, LoopReport(progress));
    if (!photoStep(static_cast<int>(i))) return false;
    CheckRenderCancelled(listener);
    progress += step;
  }
  return true;
}

}  // namespace VigraPanoRender

#define VQ_WINDOW_PROJECTION_INSTANCE(EXT, T)                                                  \
  EXT template void VigraPanoRender::LargestPhotoSize<T>(const PanoDirector<T>&, int&, int&);  \
  EXT template void VigraPanoRender::SwapOutAllPhotos<T>(PanoDirector<T>&);                    \
  EXT template bool VigraPanoRender::ProjectPhotoIntoWindow<T>(                                \
      PanoDirector<T>&, int, zedadudazev::PanoRender::PanoRenderProgressListener*,             \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&,                           \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&, IntRect&, bool);    \
  EXT template bool VigraPanoRender::ProjectPhotoIntoRect<T>(                                  \
      PanoDirector<T>&, int, zedadudazev::PanoRender::PanoRenderProgressListener*,             \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&,                           \
      vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&, const IntRect&, bool);
VQ_WINDOW_PROJECTION_INSTANCE(extern, vigra::UInt8)
VQ_WINDOW_PROJECTION_INSTANCE(extern, vigra::UInt16)
