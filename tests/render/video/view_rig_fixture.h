#pragma once
// A view-correction rig: the world as the static panorama (1024 x 512), a rectilinear live
// camera of 320 x 240 (90 degrees) looking at (30, -15) degrees, whose frame is rendered from
// the panorama through the inverse of the view-correction mapping, with a black square in its
// lower part that the panorama does not have; the band is the upper half of the panorama.
#include <vector>

#include "render/video/view_correction.h"
#include "render/video/video_engine.h"
#include "tests/render/video/video_rig_fixture.h"

namespace VQ::Test::Video {

struct ViewRig {
  zedadudazev::PanoRender::ViewCorrectionRecord record;
  Rgba panorama;  // W x H RGBA
  Rgba frame;     // RGBA
  VQ::Video::RgbCached panoramaImage, viewImage;
  // The marker: frame columns and rows, inclusive.
  int markerX0 = 150, markerX1 = 165, markerY0 = 180, markerY1 = 195;
};

// `lonDeg`, `latDeg`: where the camera looks.
ViewRig MakeViewRig(double lonDeg = 30, double latDeg = -15);

// The CPU reference of the view layer: mapping and bilinear sample of the frame at every
// panorama pixel the record maps, alpha 255 there.
Panorama ViewReference(const ViewRig& rig);

}  // namespace VQ::Test::Video
