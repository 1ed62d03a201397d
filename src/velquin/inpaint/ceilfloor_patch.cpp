#include "velquin/inpaint/ceilfloor_patch.h"

#include <cstdio>
#include <vigra/error.hxx>

#include "velquin/inpaint/ceilfloor_geometry.h"

namespace {

typedef vigra::RGBValue<unsigned char> RGB8;

void CheckSource(const CeilFloorPatchTask& t) {
  vigra_precondition(t.source.width() > 0 && t.source.height() > 0,
                     "CeilFloorPatchTask: empty patch image.");
  vigra_precondition(t.sourceAlpha.width() == t.source.width() &&
                         t.sourceAlpha.height() == t.source.height(),
                     "CeilFloorPatchTask: patch and alpha differ in size.");
}

void ResizeIfDiffers(CeilFloorPatchTask::RGBImage& image, int w, int h, RGB8 fill) {
  if (image.width() != w || image.height() != h) image.resize(w, h, fill);
}

void ResizeIfDiffers(CeilFloorPatchTask::AlphaImage& image, int w, int h) {
  if (image.width() != w || image.height() != h) image.resize(w, h, 0);
}

}  // namespace

bool CeilFloorPatchTask::Run() {
  if (layout == 0) ToSphereStrip();
  if (layout == 1) ToCubeFace();
  return true;
}

bool CeilFloorPatchTask::ToSphereStrip() {
  CheckSource(*this);
  const int w = source.width(), h = source.height();
  const int n = VQ::Inpaint::CeilFloor::BandHeight(angle, width);
  ResizeIfDiffers(output, width, n, RGB8(0, 0, 0));
  ResizeIfDiffers(outputAlpha, width, n);
  placeX = 0;
  placeY = ceiling ? 0 : height - n;
  VQ::Inpaint::CeilFloor::DrawSphereBand(width, n, w, h, ceiling, [&](int bx, int by, int px, int py) {
    if (sourceAlpha(px, py) == 0) return;
    output(bx, by) = source(px, py);
    outputAlpha(bx, by) = 255;
  });
  outputWidth = width;
  outputHeight = n;
  sourceWidth = w;
  sourceHeight = h;
  return true;
}

bool CeilFloorPatchTask::ToCubeFace() {
  CheckSource(*this);
  const int w = source.width(), h = source.height();
  const VQ::Inpaint::CeilFloor::CubeFaceGeometry geo =
      VQ::Inpaint::CeilFloor::CubeFace(width, angle, w, h, ceiling);
  outputWidth = geo.width;
  outputHeight = geo.height;
  sourceWidth = w;
  sourceHeight = h;
  std::printf("[ceilfloor] patch %d x %d, face picture %d x %d\n", w, h, geo.width, geo.height);
  if (angle == 0) return false;
  placeX = geo.placeX;
  placeY = geo.placeY;
  output.resize(geo.width, geo.height, RGB8(255, 255, 255));
  ResizeIfDiffers(outputAlpha, geo.width, geo.height);
  VQ::Inpaint::CeilFloor::DrawCubeFace(
      geo, w, h,
      [&](int c, int a, int col, int row) {
        if (sourceAlpha(col, row) == 0) return;
        output(c, a) = source(col, row);
        outputAlpha(c, a) = 255;
      },
      [&](int c, int a, int col, int row) {
        output(c, a) = source(col, row);
        outputAlpha(c, a) = 255;
      });
  if (geo.width == geo.height && geo.width > 0) {
    std::printf("[ceilfloor] feather radius %d\n", geo.featherRadius);
    VQ::Inpaint::CeilFloor::FeatherAlpha(outputAlpha.begin(), geo);
  }
  return true;
}

void PasteCeilFloorPatch(const CeilFloorPatchTask::RGBImage& patch,
                         const CeilFloorPatchTask::AlphaImage& alpha, int angle, bool ceiling,
                         int layout, CeilFloorPatchTask::RGBImage& pano) {
  if (angle <= 0 || (layout != 0 && layout != 1)) return;
  vigra_precondition(pano.width() > 0 && pano.height() > 0,
                     "PasteCeilFloorPatch(): empty panorama image.");
  CeilFloorPatchTask::RGBImage out;
  CeilFloorPatchTask::AlphaImage outAlpha;
  int x = 0, y = 0;
  CeilFloorPatchTask task{layout, int(pano.width()), int(pano.height()), angle, ceiling, patch,
                          alpha,  out,               outAlpha,           x,     y};
  if (layout == 0)
    task.ToSphereStrip();
  else if (!task.ToCubeFace())
    return;
  vigra_precondition(x >= 0 && y >= 0 && x + out.width() <= pano.width() &&
                         y + out.height() <= pano.height(),
                     "PasteCeilFloorPatch(): the patch lies outside the panorama.");
  for (int r = 0; r < out.height(); ++r)
    for (int c = 0; c < out.width(); ++c)
      if (outAlpha(c, r) != 0) pano(x + c, y + r) = out(c, r);
}
