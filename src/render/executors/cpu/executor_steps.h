#pragma once
// Per-photo steps that the CPU executors share: where a photo lands in the render window, the
// exposure gain it is projected with, and the turn of the virtual pole view.
//
// Threads: the render job's thread, like the executors.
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

// Turns the virtual pole view straight up (zenith) or down and rebuilds both of its transforms.
void SetupPoleView(PanoDirectorBase& d, bool zenith);

// The photo loop of the executors' execute: per photo a cancellation check, the report of the
// counter, the photo's step, another check, and the counter advanced by `step`. False as soon as
// a photo's step answers false.
template <class PhotoStep>
bool RunPhotoSteps(zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                   unsigned int photos, unsigned int& progress, int step, PhotoStep&& photoStep) {
  for (unsigned int i = 0; i < photos; ++i) {
    CheckRenderCancelled(listener);
    NotifyProgress(listener, static_cast<int>(progress));
    if (!photoStep(static_cast<int>(i))) return false;
    CheckRenderCancelled(listener);
    progress += step;
  }
  return true;
}

}  // namespace VigraPanoRender
