// The output description and the photos' spherical range.
#include <algorithm>
#include <cmath>

#include "velquin/production/render_core.h"

namespace velquin {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

// Only type 2 derives its height and crop rows from the photos' vertical range; other types keep
// the given size uncropped.
PanoOutputParams BuildPanoRenderConfig(const PanoOutputSpec& spec, const CommParam& comm) {
  PanoOutputParams out;
  out.panoType = spec.type;
  out.width = spec.width;
  if (spec.type != 2) {
    out.height = spec.height;
    out.littlePlanetUp = spec.littlePlanetFlag == 1;
    out.cropLeft = 0;
    out.cropTop = 0;
    out.cropRight = out.width;
    out.cropBottom = out.height;
  } else {
    const int W = spec.width;
    // Pixels per radian, so a row lies tan(angle from the horizon) * f from the middle: W = 3600
    // over 180 degrees gives f of about 1145.9.
    const double f = W / (comm.sph_roi_hfov * kPi / 180.0);
    const double m =
        std::max(std::fabs(comm.sph_pano_vfov_bottom - 90.0), std::fabs(comm.sph_pano_vfov_top - 90.0));
    // The larger deviation sets a height symmetric about the horizon, and the cap keeps the
    // tangent finite: top 45 and bottom 120 deviate by 45 and 30, so H is ceil(2291.8) = 2292.
    const float limited = static_cast<float>(std::min(80.0, m));
    const int H = static_cast<int>(std::ceil(std::tan(limited * kPi / 180.0) * 2.0 * f));
    const int r = H / 2;
    const float a = static_cast<float>(comm.sph_pano_vfov_top - 90.0);
    const float b = static_cast<float>(comm.sph_pano_vfov_bottom - 90.0);
    // An edge at or past the cap takes the image border; in the same example t truncates to 0 and
    // u to 1807.
    const int t = std::fabs(a) >= 80.0f ? 0 : static_cast<int>(std::tan(a * kPi / 180.0) * f + r);
    const int u = std::fabs(b) >= 80.0f ? H : static_cast<int>(std::tan(b * kPi / 180.0) * f + r);
    out.height = H;
    out.littlePlanetUp = true;
    out.cropLeft = 0;
    out.cropTop = std::max(t, spec.cropY);
    out.cropRight = W;
    out.cropBottom = std::min(spec.cropY + spec.cropHeight, u);
    // Replaces the crop above with one from the top-left corner, its sides rounded down to
    // multiples of 4: 1002 becomes 1000.
    if (spec.fit) {
      out.cropTop = 0;
      out.cropRight = (std::min(W, spec.width) / 4) * 4;
      out.cropBottom = (std::min(H, spec.height) / 4) * 4;
    }
  }
  out.hfov = static_cast<float>(comm.sph_roi_hfov);
  out.note.clear();
  out.weakBlendImages.clear();
  return out;
}

SphericalRange ComputeImagesSphericalRange(const std::vector<ImageRenderParams>& params) {
  OptimizerParams p;
  p.image_count = static_cast<int>(params.size());
  for (const ImageRenderParams& r : params) AppendImageValues(p, r);
  ComputeSphericalPanoRange(p);
  return {p.sph_pano_hfov_left, p.sph_pano_hfov_right, p.sph_pano_vfov_top,
          p.sph_pano_vfov_bottom};
}

ImageRect GetSphericalPanoRect(const std::vector<ImageRenderParams>& params) {
  const SphericalRange r = ComputeImagesSphericalRange(params);
  ImageRect out;
  // Rounds inwards, so the rectangle stays inside the range: 10.2 to 50.7 gives x = 11 and width
  // 50 - 11 = 39.
  out.x = static_cast<int32_t>(std::ceil(r.left));
  out.y = static_cast<int32_t>(std::ceil(r.top));
  out.width = static_cast<int32_t>(std::floor(r.right) - out.x);
  out.height = static_cast<int32_t>(std::floor(r.bottom) - out.y);
  return out;
}

}  // namespace velquin
