/*
 * Builds the synthetic scene the view-corrected engine is tested on, and the CPU picture its
 * output is compared with. MakeViewRig first fills the camera record, then casts a ray through
 * each frame pixel into the panorama to paint the frame, and last runs ViewCorrectMap the other
 * way to find the panorama area the view reaches. ViewReference uses that same forward mapping to
 * sample the finished frame back into panorama layout.
 */
#include "tests/render/video/view_rig_fixture.h"

#include <algorithm>
#include <cmath>

#include "support/image_fixtures.h"

namespace VQ::Test::Video {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channel c of panorama pixel (x, y), columns wrapping.
struct PanoPixel {
  const Rgba& p;
  int w;
  double operator()(int x, int y, int c) const {
    // The remainder keeps the sign of x in C++, hence the second step: column -1 becomes 1023 at
    // width 1024. Rows are not wrapped, so y must already be inside the panorama.
    x = ((x % w) + w) % w;
    return p[(std::size_t(y) * w + x) * 4 + c];
  }
};

struct FramePixel {
  const Rgba& f;
  int w;
  double operator()(int x, int y, int c) const { return f[(std::size_t(y) * w + x) * 4 + c]; }
};

}  // namespace

ViewRig MakeViewRig(double lonDeg, double latDeg) {
  ViewRig rig;
  zedadudazev::PanoRender::ViewCorrectionRecord& r = rig.record;
  const int W = 1024, H = 512, w = 320, h = 240;
  r.panoWidth = W;
  r.panoHeight = H;
  r.imageWidth = w;
  r.imageHeight = h;
  r.imageType = 3;
  r.fov = 90;
  r.r_t = 10;
  r.u0 = (w - 1) * 0.5f;
  r.v0 = (h - 1) * 0.5f;
  r.R = w * 0.5f;
  r.sliceRowMin = 0;
  r.sliceRowMax = H / 2 - 1;
  // The camera's right, up and axis directions as the columns of Rmat.
  const double lon = lonDeg * kPi / 180, lat = latDeg * kPi / 180;
  const double axis[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon),
                          std::sin(lat)};
  const double right[3] = {-std::sin(lon), std::cos(lon), 0};
  const double up[3] = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                        std::cos(lat)};
  // The frame loop builds its rays from these same three vectors, so record and frame describe one
  // camera.
  for (int k = 0; k < 3; ++k) {
    r.Rmat[k * 3 + 0] = static_cast<float>(right[k]);
    r.Rmat[k * 3 + 1] = static_cast<float>(up[k]);
    r.Rmat[k * 3 + 2] = static_cast<float>(axis[k]);
  }

  const VQ::Test::SceneImage8& world = World().image();
  rig.panorama = ToRgba(world);
  rig.panoramaImage = VQ::Test::ToCached(world);
  // The frame: each pixel's ray back into the panorama.
  const double f = r.R / std::tan(r.fov / 2 * kPi / 180);
  // Filling with 255 sets the alpha; the loop below writes only the three colour channels.
  rig.frame.assign(std::size_t(w) * h * 4, 255);
  VQ::Test::SceneImage8 view(w, h);
  const PanoPixel pixel{rig.panorama, W};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double X = (x - r.u0) / f, Y = (r.v0 - y) / f;
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = X * right[k] + Y * up[k] + axis[k];
      // The ray is not of unit length away from the centre, and asin needs the normalised height;
      // atan2 does not.
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const double plon = std::atan2(d[1], d[0]), plat = std::asin(d[2] / n);
      // Longitude 0 is column 512 and the horizon row 256; the default axis (30, -15) lands near
      // column 597.3, row 298.7.
      const double j = plon * W / (2 * kPi) + W / 2.0, i = H / 2.0 - plat * W / (2 * kPi);
      unsigned char c[3];
      VQ::Video::SampleBilinear(pixel, W, H, j, i, c);
      const bool marker =
          x >= rig.markerX0 && x <= rig.markerX1 && y >= rig.markerY0 && y <= rig.markerY1;
      for (int k = 0; k < 3; ++k) {
        rig.frame[(std::size_t(y) * w + x) * 4 + k] = marker ? 0 : c[k];
        view(x, y)[k] = marker ? 0 : c[k];
      }
    }
  rig.viewImage = VQ::Test::ToCached(view);
  // The panorama rows and columns the view reaches.
  int j0 = W, j1 = -1, i0 = H, i1 = -1;
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      float x, y;
      if (!VQ::Video::ViewCorrectMap(r, float(j), float(i), W, H, x, y)) continue;
      j0 = std::min(j0, j);
      j1 = std::max(j1, j);
      i0 = std::min(i0, i);
      i1 = std::max(i1, i);
    }
  r.VC_proj_min_J = i0;
  r.VC_proj_max_J = i1;
  r.VC_proj_min_I = j0;
  r.VC_proj_max_I = j1;
  return rig;
}

Panorama ViewReference(const ViewRig& rig) {
  const auto& r = rig.record;
  Panorama p;
  p.width = r.panoWidth;
  p.height = r.panoHeight;
  p.rgba.assign(std::size_t(p.width) * p.height * 4, 0);
  const FramePixel pixel{rig.frame, r.imageWidth};
  for (int i = 0; i < p.height; ++i)
    for (int j = 0; j < p.width; ++j) {
      float x, y;
      // Unmapped pixels keep alpha 0, which marks them as outside the view.
      if (!VQ::Video::ViewCorrectMap(r, float(j), float(i), p.width, p.height, x, y)) continue;
      unsigned char* o = &p.rgba[(std::size_t(i) * p.width + j) * 4];
      VQ::Video::SampleBilinear(pixel, r.imageWidth, r.imageHeight, x, y, o);
      o[3] = 255;
    }
  return p;
}

}  // namespace VQ::Test::Video
