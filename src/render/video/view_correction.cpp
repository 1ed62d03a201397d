/*
 * Projects thumbnail pixels of a panorama into a live camera frame on the CPU and prepares the
 * inputs of the seam cut. ViewThumbnail sends each candidate pixel through ViewCorrectMap and
 * samples the frame where the map succeeds, while BandThumbnail only rescales the panorama's own
 * rows. Both add to an image and a mask that the caller has cleared, so pixels they skip stay
 * uncovered. The remaining functions pack the record for the kernel, plan the pyramid levels and
 * widen masks. No state is kept between calls.
 */
#include "render/video/view_correction.h"

#include <algorithm>

#include "render/pyramid/pyramid_levels.h"

namespace VQ::Video {

using zedadudazev::PanoRender::ViewCorrectionRecord;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Reads channel c of pixel (x, y) of a cached RGB image.
struct CachedPixel {
  const RgbCached& image;
  double operator()(int x, int y, int c) const { return image.PixelRef(x, y)[c]; }
};

}  // namespace

// Writes ox and oy on success only, so a caller must test the result before using them.
bool ViewCorrectMap(const ViewCorrectionRecord& r, float j, float i, int wp, int hp, float& ox,
                    float& oy) {
  const float w = static_cast<float>(wp);
  // Both angles are scaled by the width, so pixels are square in angle. With wp = 800 and hp =
  // 400, pixel (600, 100) gives lon = 200 * 2pi / 800 = pi/2 and lat = 100 * 2pi / 800 = pi/4.
  const float lon = (j - w / 2.0f) * 2.0f * kPi / w;
  const float lat = (static_cast<float>(hp) / 2.0f - i) * 2.0f * kPi / w;
  const float dx = std::cos(lat) * std::cos(lon);
  const float dy = std::cos(lat) * std::sin(lon);
  const float dz = std::sin(lat);
  const float* m = r.Rmat;
  const float p0 = m[0] * dx + m[3] * dy + m[6] * dz;
  const float p1 = m[1] * dx + m[4] * dy + m[7] * dz;
  const float p2 = m[2] * dx + m[5] * dy + m[8] * dz;
  if (p2 < 0.0f) return false;
  // p2 is not negative here, so the added 1e-4 keeps the divisor above zero even for a ray at
  // right angles to the axis.
  const float xn = p0 / (p2 + 1e-4f);
  const float yn = p1 / (p2 + 1e-4f);
  const float* h = r.Hmat;
  const float s = h[6] * xn + h[7] * yn + h[8] + 1e-4f;
  const float X = (h[0] * xn + h[1] * yn + h[2]) / s;
  const float Y = (h[3] * xn + h[4] * yn + h[5]) / s;
  const float phi = std::atan2(Y, X);
  // The angle between the ray (X, Y, 1) and the axis.
  const float theta = std::atan(std::sqrt(X * X + Y * Y));
  const float half = r.fov / 2.0f * kPi / 180.0f;
  // rn is 1 at half the field of view. For the angular types with fov = 180, a ray 45 degrees off
  // the axis gives rn = 0.5.
  const float rn = r.imageType < 3 ? theta / half : std::tan(theta) / std::tan(half);
  // The constant term 1 - a - b - c makes the polynomial equal 1 at rn = 1, so as long as r_t is
  // above 1 the edge of the field of view lands exactly R from the centre.
  const float q = rn < r.r_t ? (1.0f - r.a - r.b - r.c) + r.a * rn + r.b * rn * rn +
                                   r.c * rn * rn * rn
                             : 1000.0f;
  const float rho = rn * r.R * q;
  const float x = std::cos(phi) * rho + r.u0 + r.shiftX;
  // The sine is subtracted because frame rows count downwards.
  const float y = r.v0 - std::sin(phi) * rho + r.shiftY;
  // Written as a negated conjunction so that a NaN coordinate, which fails every comparison, is
  // rejected too.
  if (!(x >= 0.0f && x <= static_cast<float>(r.imageWidth - 1) && y >= 0.0f &&
        y <= static_cast<float>(r.imageHeight - 1)))
    return false;
  if (r.imageType < 2 && (x - r.u0) * (x - r.u0) + (y - r.v0) * (y - r.v0) > r.R * r.R)
    return false;
  ox = x;
  oy = y;
  return true;
}

ViewCorrectParams KernelParams(const ViewCorrectionRecord& r) {
  ViewCorrectParams p;
  p.img_w = r.imageWidth;
  p.img_h = r.imageHeight;
  p.panorama_w = r.panoWidth;
  p.panorama_h = r.panoHeight;
  std::copy(r.Rmat, r.Rmat + 9, p.Rmat);
  std::copy(r.Hmat, r.Hmat + 9, p.Hmat);
  p.img_type = r.imageType;
  p.fov = r.fov;
  p.a = r.a;
  p.b = r.b;
  p.c = r.c;
  p.r_t = r.r_t;
  p.shift_x = r.shiftX;
  p.shift_y = r.shiftY;
  p.u0 = r.u0;
  p.v0 = r.v0;
  p.R = r.R;
  p.VC_proj_min_J = r.VC_proj_min_J;
  p.VC_proj_max_J = r.VC_proj_max_J;
  p.VC_proj_min_I = r.VC_proj_min_I;
  p.VC_proj_max_I = r.VC_proj_max_I;
  return p;
}

int ViewLevelCount(int W, int H) {
  // Negative sizes are raised to 0 before the cast; -1 would otherwise become 4294967295.
  return VQ::Render::PanoramaPyramidLevels(static_cast<uint32_t>(std::max(W, 0)),
                                           static_cast<uint32_t>(std::max(H, 0)));
}

void ViewLevelSizes(int W, int H, int levels, std::vector<int>& widths, std::vector<int>& heights) {
  widths.clear();
  heights.clear();
  // Starting from 2W - 1 lets the first halving yield W itself, so level 0 needs no special case.
  // Later levels round up: 25, 13, 7, 4.
  int w = 2 * W - 1, h = 2 * H - 1;
  for (int l = 0; l <= levels; ++l) {
    w = (w + 1) / 2;
    h = (h + 1) / 2;
    widths.push_back(w);
    heights.push_back(h);
  }
}

void BandThumbnail(const ViewCorrectionRecord& r, const RgbCached& panorama, RgbCached& image,
                   MaskCached& mask) {
  const int ww = image.width(), wh = image.height();
  const int W = r.panoWidth, H = r.panoHeight;
  const float f = static_cast<float>(W) / static_cast<float>(ww);
  const CachedPixel pixel{panorama};
  // The row bounds are truncated and inclusive: with f = 10, slice rows 1005 to 2999 become
  // thumbnail rows 100 to 299.
  for (int i = static_cast<int>(r.sliceRowMin / f); i <= static_cast<int>(r.sliceRowMax / f);
       ++i) {
    if (i < 0 || i >= wh) continue;
    for (int j = 0; j < ww; ++j) {
      const float x = j * f, y = i * f;
      // Matters when the panorama is smaller than the thumbnail: with W = 400 and ww = 800, column
      // 799 falls at 399.5, past the last pixel, and stays uncovered.
      if (!(x >= 0 && x <= W - 1 && y >= 0 && y <= H - 1)) continue;
      unsigned char c[3];
      SampleBilinear(pixel, W, H, x, y, c);
      image.PixelRef(j, i) = vigra::RGBValue<vigra::UInt8>(c[0], c[1], c[2]);
      mask.PixelRef(j, i) = 255;
    }
  }
}

void ViewThumbnail(const ViewCorrectionRecord& r, const RgbCached& view, RgbCached& image,
                   MaskCached& mask) {
  const int ww = image.width(), wh = image.height();
  const float f = static_cast<float>(r.panoWidth) / static_cast<float>(ww);
  const CachedPixel pixel{view};
  const int j0 = std::max(static_cast<int>(r.VC_proj_min_I / f), 0);
  const int j1 = std::min(static_cast<int>(r.VC_proj_max_I / f), ww - 1);
  for (int i = static_cast<int>(r.VC_proj_min_J / f); i <= static_cast<int>(r.VC_proj_max_J / f);
       ++i) {
    if (i < 0 || i >= wh) continue;
    for (int j = j0; j <= j1; ++j) {
      float x, y;
      // The map depends on the position relative to the panorama size, so passing the working size
      // leads straight to full-resolution frame coordinates. The thumbnail must therefore keep the
      // panorama's aspect ratio.
      if (!ViewCorrectMap(r, static_cast<float>(j), static_cast<float>(i), ww, wh, x, y)) continue;
      unsigned char c[3];
      SampleBilinear(pixel, view.width(), view.height(), x, y, c);
      image.PixelRef(j, i) = vigra::RGBValue<vigra::UInt8>(c[0], c[1], c[2]);
      mask.PixelRef(j, i) = 255;
    }
  }
}

void DilateMask(std::vector<unsigned char>& mask, int w, int h) {
  // Testing the copy keeps growth to one pixel per call and lets the rows run in parallel. A lone
  // 255 becomes a plus of five pixels.
  const std::vector<unsigned char> before = mask;
  auto at = [&](int x, int y) {
    return before[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  };
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (before[std::size_t(y) * w + x] != 0) continue;
      if (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1))
        mask[std::size_t(y) * w + x] = 255;
    }
}

}  // namespace VQ::Video
