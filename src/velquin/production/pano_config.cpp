// The output description and the photos' spherical range.
#include <algorithm>
#include <cmath>

#include "velquin/production/render_core.h"

namespace velquin {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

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
    const double f = W / (comm.sph_roi_hfov * kPi / 180.0);
    const double m =
        std::max(std::fabs(comm.sph_pano_vfov_bottom - 90.0), std::fabs(comm.sph_pano_vfov_top - 90.0));
    const float limited = static_cast<float>(std::min(80.0, m));
    const int H = static_cast<int>(std::ceil(std::tan(limited * kPi / 180.0) * 2.0 * f));
    const int r = H / 2;
    const float a = static_cast<float>(comm.sph_pano_vfov_top - 90.0);
    const float b = static_cast<float>(comm.sph_pano_vfov_bottom - 90.0);
    const int t = std::fabs(a) >= 80.0f ? 0 : static_cast<int>(std::tan(a * kPi / 180.0) * f + r);
    const int u = std::fabs(b) >= 80.0f ? H : static_cast<int>(std::tan(b * kPi / 180.0) * f + r);
    out.height = H;
    out.littlePlanetUp = true;
    out.cropLeft = 0;
    out.cropTop = std::max(t, spec.cropY);
    out.cropRight = W;
    out.cropBottom = std::min(spec.cropY + spec.cropHeight, u);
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
  const int n = static_cast<int>(params.size());
  p.image_count = n;
  p.image_type = n > 0 ? params[0].Src_Type : 3;
  for (const ImageRenderParams& r : params) {
    p.res_yaw.push_back(static_cast<float>(r.Yaw));
    p.res_pitch.push_back(static_cast<float>(r.Pitch));
    p.res_roll.push_back(static_cast<float>(r.Roll));
    p.res_hfov.push_back(static_cast<float>(r.Hfov));
    p.res_a.push_back(static_cast<float>(r.Alpha));
    p.res_b.push_back(static_cast<float>(r.Beta));
    p.res_c.push_back(static_cast<float>(r.Gamma));
    p.res_d.push_back(static_cast<float>(r.Shift_X));
    p.res_e.push_back(static_cast<float>(r.Shift_Y));
    p.image_widths.push_back(r.Width);
    p.image_heights.push_back(r.Height);
    p.res_tilt_x.push_back(static_cast<float>(r.Tilt_X));
    p.res_tilt_y.push_back(static_cast<float>(r.Tilt_Y));
    p.res_tilt_z.push_back(static_cast<float>(r.Tilt_Z));
    p.res_tilt_scale.push_back(static_cast<float>(r.Tilt_Scale));
    p.res_trans_x.push_back(static_cast<float>(r.Trans_X));
    p.res_trans_y.push_back(static_cast<float>(r.Trans_Y));
    p.res_trans_z.push_back(static_cast<float>(r.Trans_Z));
  }
  ComputeSphericalPanoRange(p);
  return {p.sph_pano_hfov_left, p.sph_pano_hfov_right, p.sph_pano_vfov_top,
          p.sph_pano_vfov_bottom};
}

ImageRect GetSphericalPanoRect(const std::vector<ImageRenderParams>& params) {
  const SphericalRange r = ComputeImagesSphericalRange(params);
  ImageRect out;
  out.x = static_cast<int32_t>(std::ceil(r.left));
  out.y = static_cast<int32_t>(std::ceil(r.top));
  out.width = static_cast<int32_t>(std::floor(r.right) - out.x);
  out.height = static_cast<int32_t>(std::floor(r.bottom) - out.y);
  return out;
}

}  // namespace velquin
