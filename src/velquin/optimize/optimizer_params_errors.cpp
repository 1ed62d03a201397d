// Control-point errors and pose operations of the parameter set, measured with the
// renderer's camera model.
#include <cmath>
#include <cstdio>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Camera::DegToRad;
using VQ::Camera::RadToDeg;

// Result lists may be shorter than image_count or empty. The fallback then gives the image a
// neutral camera value instead of reading past the end.
template <class T>
T At(const std::vector<T>& list, int32_t i, T fallback) {
  return (i >= 0 && static_cast<size_t>(i) < list.size()) ? list[i] : fallback;
}

// The defaults describe a camera without tilt or translation. MapToPano fills in neither and
// relies on the zeros and on tilt_scale 1.
struct CameraValues {
  int32_t lens_type = 0;
  int32_t width = 0, height = 0;
  double hfov = 0, yaw = 0, pitch = 0, roll = 0;
  double a = 0, b = 0, c = 0, d = 0, e = 0;
  double tilt_x = 0, tilt_y = 0, tilt_z = 0, tilt_scale = 1;
  double trans_x = 0, trans_y = 0, trans_z = 0;
};

int32_t CameraType(int32_t lens_type) {
  switch (lens_type) {
    case 2: return VQ::Camera::kFullFrameFisheye;
    case 3: return VQ::Camera::kRectilinear;
    default: return VQ::Camera::kCircularFisheye;  // 0, 1 and anything unknown
  }
}

void BuildImage(const CameraValues& v, ImageParams& out) {
  out.type = CameraType(v.lens_type);
  // Photos without features have size -1, which a direct cast to uint32_t would turn into
  // 4294967295.
  out.width = static_cast<uint32_t>(v.width > 0 ? v.width : 0);
  out.height = static_cast<uint32_t>(v.height > 0 ? v.height : 0);
  out.hfov = v.hfov;
  out.yaw = v.yaw;
  out.pitch = v.pitch;
  out.roll = v.roll;
  // The coefficients run from the lowest power up and add up to 1, so a normalised radius of 1
  // stays 1 whatever a, b and c are. With a 0.01, b 0.02 and c -0.05 the list is 1.02, -0.05,
  // 0.02, 0.01.
  const double k[4] = {1.0 - (v.a + v.b + v.c), v.c, v.b, v.a};
  out.SetRadial(k, 4);
  out.SetShift(v.d, v.e);
  out.SetShear(0.0, 0.0);
  const double half = (v.width < v.height ? v.width : v.height) / 2.0;
  out.circle_radius2 = half * half;
  // This centre is the origin for ImageToPano input. ComputeControlPointErrors subtracts these
  // fields from its points, while MapToPano and ComputeVirtualImagePose repeat the formula, so all
  // must stay equal.
  out.circle_cx = v.width / 2.0 - 0.5;
  out.circle_cy = v.height / 2.0 - 0.5;
  out.SetTilt(v.tilt_x, v.tilt_y, v.tilt_z, v.tilt_scale);
  out.SetTranslation(v.trans_x, v.trans_y, v.trans_z);
}

void BuildPano(int32_t w, int32_t h, ImageParams& out) {
  out.type = VQ::Camera::kEquirectangular;
  out.hfov = 360.0;
  out.width = static_cast<uint32_t>(w > 0 ? w : 0);
  out.height = static_cast<uint32_t>(h > 0 ? h : 0);
}

CameraValues ResultCamera(const OptimizerParams& p, int32_t i) {
  CameraValues v;
  v.lens_type = p.image_type;
  v.width = At(p.image_widths, i, 0);
  v.height = At(p.image_heights, i, 0);
  v.hfov = At(p.res_hfov, i, 0.0f);
  v.yaw = At(p.res_yaw, i, 0.0f);
  v.pitch = At(p.res_pitch, i, 0.0f);
  v.roll = At(p.res_roll, i, 0.0f);
  v.a = At(p.res_a, i, 0.0f);
  v.b = At(p.res_b, i, 0.0f);
  v.c = At(p.res_c, i, 0.0f);
  v.d = At(p.res_d, i, 0.0f);
  v.e = At(p.res_e, i, 0.0f);
  v.tilt_x = At(p.res_tilt_x, i, 0.0f);
  v.tilt_y = At(p.res_tilt_y, i, 0.0f);
  v.tilt_z = At(p.res_tilt_z, i, 0.0f);
  v.tilt_scale = At(p.res_tilt_scale, i, 1.0f);
  v.trans_x = At(p.res_trans_x, i, 0.0f);
  v.trans_y = At(p.res_trans_y, i, 0.0f);
  v.trans_z = At(p.res_trans_z, i, 0.0f);
  return v;
}

// Unflagged points on the viewpoint-correction image count as ordinary ones.
bool IsVcPoint(const OptimizerParams& p, const ImageMatch& m) {
  return m.user_flag && (m.image1 == p.vc_image || m.image2 == p.vc_image);
}

// Entry i of a list the target may not have filled yet.
template <class T>
T& Slot(std::vector<T>& list, int32_t i, T fill) {
  // i must not be negative. Growing the list invalidates references from earlier calls on it, so
  // use the result at once.
  if (static_cast<size_t>(i) >= list.size()) list.resize(static_cast<size_t>(i) + 1, fill);
  return list[static_cast<size_t>(i)];
}

}  // namespace

// Works in three passes: set up the projections of each image, map and judge each point, then
// derive statistics from the stored errors. Every point appends one entry to all five lists,
// accepted or not, so entry k belongs to control_points[k].
void OptimizerParams::ComputeControlPointErrors() {
  cp_errors.clear();
  cp_pano_x1.clear();
  cp_pano_x2.clear();
  cp_pano_y1.clear();
  cp_pano_y2.clear();
  all_std_error = 0;
  all_mean_error = 0;
  vc_residual = 0;
  vc_mean_error = 0;

  const int32_t count = image_count > 0 ? image_count : 0;
  ImageParams pano;
  BuildPano(pano_width, pano_height, pano);
  std::vector<ImageParams> images(static_cast<size_t>(count));
  std::vector<ProjParams> to_pano(static_cast<size_t>(count)), to_image(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    BuildImage(ResultCamera(*this, i), images[static_cast<size_t>(i)]);
    // The last argument picks the direction: 1 prepares ImageToPano, 0 prepares PanoToImage. Doing
    // this per image keeps the set-up out of the point loop.
    pano.InitProjParams(images[static_cast<size_t>(i)], to_pano[static_cast<size_t>(i)], 1);
    pano.InitProjParams(images[static_cast<size_t>(i)], to_image[static_cast<size_t>(i)], 0);
  }

  const double W = pano_width;
  double sum = 0, vc_sum = 0;
  int32_t accepted = 0, vc_accepted = 0;
  std::vector<bool> vc_flags;
  vc_flags.reserve(control_points.size());
  for (const ImageMatch& m : control_points) {
    const bool vc = IsVcPoint(*this, m);
    vc_flags.push_back(vc);
    const int32_t n = m.image1, N = m.image2;
    // Before the correction has run these points are left out, so vc_accepted stays 0 and the
    // worst-case values further down apply.
    bool rejected = vc && vc_status == -1;
    if (!rejected && (n < 0 || n >= count || N < 0 || N >= count)) {
      std::printf("bad id %d,%d-%d %d\n", n, N, n, N);
      rejected = true;
    }
    double q1x = 0, q1y = 0, q2x = 0, q2y = 0;
    if (!rejected) {
      const ImageParams& in = images[static_cast<size_t>(n)];
      const ImageParams& iN = images[static_cast<size_t>(N)];
      const double p1x = m.x1 - in.circle_cx, p1y = m.y1 - in.circle_cy;
      const double p2x = m.x2 - iN.circle_cx, p2y = m.y2 - iN.circle_cy;
      to_pano[static_cast<size_t>(n)].ImageToPano(p1x, p1y, q1x, q1y);
      const bool q2_ok = to_pano[static_cast<size_t>(N)].ImageToPano(p2x, p2y, q2x, q2y);
      double r1x = 0, r1y = 0, r2x = 0, r2y = 0;
      // Each panorama position is mapped back to its image. Ordinary points are judged by how far
      // the return lies from the start, with a tolerance of 0.1 image pixel.
      to_image[static_cast<size_t>(n)].PanoToImage(q1x, q1y, r1x, r1y, true);
      to_image[static_cast<size_t>(N)].PanoToImage(q2x, q2y, r2x, r2y, true);
      if (vc) {
        rejected = !q2_ok;
      } else if ((std::fabs(r2x - p2x) > 0.1 && std::fabs(r2y - p2y) > 0.1) ||
                 (std::fabs(r1x - p1x) > 0.1 && std::fabs(r1y - p1y) > 0.1)) {
        // The ratio is the distance from the centre over the circle radius: a point at (900, 1200)
        // with radius 1500 gives 1.0, right on the rim.
        std::printf("\t bad pts exist!the radial ratio of bad pts is (%f,%f)\n",
                    std::sqrt((p1x * p1x + p1y * p1y) / in.circle_radius2),
                    std::sqrt((p2x * p2x + p2y * p2y) / iN.circle_radius2));
        rejected = true;
      }
    }
    if (rejected) {
      // A real distance is never negative, and -1 is exact in a float, so the equality test in
      // `spread` finds these entries reliably.
      cp_errors.push_back(-1.0f);
      cp_pano_x1.push_back(0.0f);
      cp_pano_x2.push_back(0.0f);
      cp_pano_y1.push_back(0.0f);
      cp_pano_y2.push_back(0.0f);
      continue;
    }
    // Points on either side of the 0/360 seam are compared across it.
    if (q1x * q2x < 0.0 && std::fabs(std::fabs(q1x - q2x) - W) < 0.01 * W) {
      // With W 3600, q1x -1790 and q2x 1795 differ by 3585, within 36 of W. Adding W to the
      // negative one gives 1810 and a distance of 15. The stored position, 3609.5, then lies
      // beyond the panorama's right edge.
      if (q1x < 0.0) {
        q1x += W;
      } else {
        q2x += W;
      }
    }
    const double X1 = W * 0.5 - 0.5 + q1x, X2 = W * 0.5 - 0.5 + q2x;
    const double Y1 = pano_height * 0.5 - 0.5 + q1y, Y2 = pano_height * 0.5 - 0.5 + q2y;
    // This is a flat distance in panorama pixels, not an angle, so the same angular miss weighs
    // more near the poles.
    const float err = static_cast<float>(std::sqrt((X1 - X2) * (X1 - X2) + (Y1 - Y2) * (Y1 - Y2)));
    cp_errors.push_back(err);
    cp_pano_x1.push_back(static_cast<float>(X1));
    cp_pano_x2.push_back(static_cast<float>(X2));
    cp_pano_y1.push_back(static_cast<float>(Y1));
    cp_pano_y2.push_back(static_cast<float>(Y2));
    sum += err;
    ++accepted;
    if (vc) {
      vc_sum += err;
      ++vc_accepted;
    }
  }

  // Standard deviation over n, not n - 1. n must be above zero and equal the number of entries
  // that pass the filter, which the accepted counters ensure. Errors of 4 and 8 give mean 6 and
  // spread 2.
  auto spread = [&](double mean, bool vc_only, int32_t n) {
    double s2 = 0;
    for (size_t k = 0; k < cp_errors.size(); ++k) {
      if (cp_errors[k] == -1.0f || (vc_only && !vc_flags[k])) continue;
      const double dlt = cp_errors[k] - mean;
      s2 += dlt * dlt;
    }
    return std::sqrt(s2 / n);
  };

  // A single point has spread 0 and would look like a perfect fit, so at least two are needed;
  // otherwise the panorama width stands for a bad result.
  if (vc_accepted > 1) {
    const double mean = vc_sum / vc_accepted;
    vc_mean_error = static_cast<float>(mean);
    vc_residual = static_cast<float>(spread(mean, true, vc_accepted));
  } else {
    vc_residual = static_cast<float>(pano_width);
    vc_mean_error = static_cast<float>(pano_width / 2.0);
  }
  // The residual is a spread, so points that all miss by the same 60 pixels would score 0. The
  // mean is therefore capped at 3 percent of the height: with H 1800 the limit is 54, and such a
  // set gets the worst-case values.
  if (vc_mean_error > 0.03 * pano_height) {
    vc_residual = static_cast<float>(pano_width);
    vc_mean_error = static_cast<float>(pano_width / 2.0);
  }

  if (accepted > 0) {
    const double mean = sum / accepted;
    all_mean_error = static_cast<float>(mean);
    all_std_error = static_cast<float>(spread(mean, false, accepted));
  } else {
    // Without accepted points, zeros would read as a perfect match.
    all_std_error = static_cast<float>(pano_width);
    all_mean_error = static_cast<float>(pano_width / 2.0);
  }
}

// X and Y are written even when the mapping fails, so callers must check the result before using
// them.
bool ImagePose::MapToPano(double x, double y, double& X, double& Y) const {
  CameraValues v;
  v.lens_type = lens_type;
  v.width = width;
  v.height = height;
  v.hfov = hfov;
  v.yaw = yaw;
  v.pitch = pitch;
  v.roll = roll;
  v.a = a;
  v.b = b;
  v.c = c;
  v.d = d;
  v.e = e;
  ImageParams image, pano;
  BuildImage(v, image);
  BuildPano(pano_width, pano_height, pano);
  ProjParams proj;
  pano.InitProjParams(image, proj, 1);
  double u = 0, w = 0;
  const bool ok = proj.ImageToPano(x - (width / 2.0 - 0.5), y - (height / 2.0 - 0.5), u, w);
  // The origin is pano_width / 2 in whole numbers: 1800 for a width of 3600, where
  // ComputeControlPointErrors uses 1799.5. Positions from the two are not directly comparable
  // below a pixel.
  X = u + pano_width / 2;
  Y = w + pano_height / 2;
  return ok;
}

// Yaw, pitch and roll cannot simply be added, so each orientation goes through a matrix. The same
// rotation multiplies every image from the same side, which turns the set as a whole and keeps the
// images' relative orientation.
void OptimizerParams::ApplyTargetRotation(OptimizerParams& target) const {
  std::printf("%f %f %f\n", target_yaw, target_pitch, target_roll);
  const RotationMatrix rt = RotationMatrix::FromYawPitchRoll(
      DegToRad(target_yaw), DegToRad(target_pitch), DegToRad(target_roll));
  const int32_t count = image_count > 0 ? image_count : 0;
  const int32_t vc = target.vc_image;
  for (int32_t i = 0; i < count; ++i) {
    // The angles are copied out before entry i is written, which is what lets `target` be this
    // object.
    const double y0 = At(res_yaw, i, 0.0f), p0 = At(res_pitch, i, 0.0f), r0 = At(res_roll, i, 0.0f);
    if (i == vc) std::printf("\t[target rotation] image %d before: %f %f %f\n", i, y0, p0, r0);
    const RotationMatrix ri =
        RotationMatrix::FromYawPitchRoll(DegToRad(y0), DegToRad(p0), DegToRad(r0));
    double y, p, r;
    RotationMatrix::Multiply(rt, ri).ToYawPitchRoll(y, p, r);
    Slot(target.res_yaw, i, 0.0f) = static_cast<float>(RadToDeg(y));
    Slot(target.res_pitch, i, 0.0f) = static_cast<float>(RadToDeg(p));
    Slot(target.res_roll, i, 0.0f) = static_cast<float>(RadToDeg(r));
    if (i == vc)
      std::printf("\t[target rotation] image %d after: %f %f %f\n", i, target.res_yaw[i],
                  target.res_pitch[i], target.res_roll[i]);
  }
}

// Runs in three steps: project the image centre and a point above it, box the image's control
// points in the panorama, then turn the box centre into yaw and pitch and the two projected points
// into roll. Without a valid vc_image, `target` stays untouched.
void OptimizerParams::ComputeVirtualImagePose(OptimizerParams& target) const {
  const int32_t k = vc_image;
  const int32_t W = pano_width, H = pano_height;
  if (k < 0 || k >= image_count) {
    std::printf("\t[virtual image pose] no viewpoint-correction image (%d)\n", k);
    return;
  }
  ImageParams pano;
  BuildPano(W, H, pano);
  ImageParams records[2];
  ProjParams proj[2];
  double cx = 0, cy = 0, ux = 0, uy = 0;
  const CameraValues cam = ResultCamera(*this, k);
  for (int s = 0; s < 2; ++s) {
    CameraValues v = cam;
    // The second pose looks the opposite way, so a point that the first cannot map may still be
    // mapped. Where both succeed, the second one's centre and reference point replace the first's.
    if (s == 1) v.yaw += 180.0;
    BuildImage(v, records[s]);
    // Both flags must be set before InitProjParams, which builds the projection from this record.
    records[s].tilt_enabled = 1;
    records[s].translation_enabled = 1;
    pano.InitProjParams(records[s], proj[s], 1);
    double x, y;
    if (proj[s].ImageToPano(0.0, 0.0, x, y)) {
      cx = x;
      cy = y;
    }
    // The reference point lies an eighth of the height above the centre, as image y grows
    // downwards: 375 pixels for a height of 3000.
    if (proj[s].ImageToPano(0.0, -static_cast<double>(cam.height / 8), x, y)) {
      ux = x;
      uy = y;
    }
  }

  // The box starts inside out so that mapped points set its edges. If none maps, the middle is
  // still W / 2 and, for even sizes, yaw comes out as 0.
  double x_min = W, y_min = H, x_max = 0, y_max = 0;
  const double half_w = cam.width / 2.0 - 0.5, half_h = cam.height / 2.0 - 0.5;
  auto grow = [&](double px, double py) {
    for (int s = 0; s < 2; ++s) {
      double u, v;
      if (!proj[s].ImageToPano(px - half_w, py - half_h, u, v)) continue;
      const double bx = u + W / 2, by = v + H / 2;
      if (bx < x_min) x_min = bx;
      if (bx > x_max) x_max = bx;
      if (by < y_min) y_min = by;
      if (by > y_max) y_max = by;
    }
  };
  for (const ImageMatch& m : control_points) {
    if (m.image1 == k) grow(m.x1, m.y1);
    if (m.image2 == k) grow(m.x2, m.y2);
  }

  // With W 3600 and a box from 2000 to 2200, the middle 2100 lies 300 right of the centre, which
  // gives 30 degrees. With H 1800 and a middle of 1400, pitch is -50, as panorama y grows
  // downwards.
  const double yaw = ((x_min + x_max) / 2.0 - W / 2) / (W / 2) * 180.0;
  double pitch = -((y_min + y_max) / 2.0 - H / 2) / (H / 2) * 90.0;
  // A reference point straight left of the centre in the panorama gives 0, one straight above it
  // gives 90. If neither point could be mapped, atan2(0, 0) yields 0.
  const double roll = RadToDeg(std::atan2(cy - uy, cx - ux));
  // Unless the pose is free, types 2 and 3 snap to straight down or straight up: -50 becomes -90,
  // and exactly 0 becomes 90.
  if (target.image_type > 1 && target.vc_free_pose == 0) pitch = pitch < 0.0 ? -90.0 : 90.0;

  target.tilt_enabled = 0;
  target.translation_enabled = 0;
  Slot(target.res_yaw, k, 0.0f) = static_cast<float>(yaw);
  Slot(target.res_pitch, k, 0.0f) = static_cast<float>(pitch);
  Slot(target.res_roll, k, 0.0f) = static_cast<float>(roll);
  // The field of view is taken from image 0, not from image k's own earlier result.
  Slot(target.res_hfov, k, 0.0f) = At(res_hfov, 0, 0.0f);
  // Zero coefficients make the radial list in BuildImage 1, 0, 0, 0, so nothing of an earlier fit
  // of this image distorts the new pose.
  for (auto* l : {&target.res_a, &target.res_b, &target.res_c, &target.res_d, &target.res_e,
                  &target.res_tilt_x, &target.res_tilt_y, &target.res_tilt_z,
                  &target.res_trans_x, &target.res_trans_y, &target.res_trans_z})
    Slot(*l, k, 0.0f) = 0.0f;
  Slot(target.res_tilt_scale, k, 1.0f) = 1.0f;
  std::printf("\t[virtual image pose] yaw %f pitch %f roll %f\n", yaw, pitch, roll);
}
