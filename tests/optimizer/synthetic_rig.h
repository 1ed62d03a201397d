#pragma once
// Synthetic photo sets with a known truth for the optimiser tests and benchmarks: cameras
// described in the renderer's camera model, control points made by mapping sphere
// directions into each photo with PanoToImage, and the parameter set the optimiser stages
// start from. Header-only so the benchmarks can share it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "datamodel/image_match.h"
#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"
#include "velquin/optimize/optimizer_params.h"

namespace VQ::Test {

struct RigCamera {
  int32_t width = 1000, height = 750;
  double hfov = 60, yaw = 0, pitch = 0, roll = 0;
  double a = 0, b = 0, c = 0, d = 0, e = 0;
};

struct Rig {
  int32_t lens_type = 3;  // image_type codes: 0 circular, 1 drum, 2 full-frame fisheye, 3 normal
  int32_t pano_width = 2000, pano_height = 1000;
  std::vector<RigCamera> cams;
  std::vector<ImageMatch> points;
};

inline ImageParams RigImageParams(const Rig& rig, const RigCamera& c) {
  ImageParams p;
  p.type = rig.lens_type == 2 ? VQ::Camera::kFullFrameFisheye
           : rig.lens_type == 3 ? VQ::Camera::kRectilinear
                                : VQ::Camera::kCircularFisheye;
  p.SetSize(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height));
  p.hfov = c.hfov;
  p.yaw = c.yaw;
  p.pitch = c.pitch;
  p.roll = c.roll;
  const double k[4] = {1.0 - (c.a + c.b + c.c), c.c, c.b, c.a};
  p.SetRadial(k, 4);
  p.SetShift(c.d, c.e);
  const double half = std::min(c.width, c.height) / 2.0;
  p.circle_radius2 = half * half;
  p.circle_cx = c.width / 2.0 - 0.5;
  p.circle_cy = c.height / 2.0 - 0.5;
  return p;
}

inline ImageParams RigPano(const Rig& rig) {
  ImageParams p;
  p.type = VQ::Camera::kEquirectangular;
  p.hfov = 360.0;
  p.SetSize(static_cast<uint32_t>(rig.pano_width), static_cast<uint32_t>(rig.pano_height));
  return p;
}

// Pixel of the photo that sees panorama point (x, y) (relative to the panorama centre);
// false when it falls outside the photo (or its image circle).
inline bool RigPanoToPixel(const Rig& rig, int32_t i, double x, double y, double& px, double& py) {
  const ImageParams im = RigImageParams(rig, rig.cams[static_cast<size_t>(i)]);
  ProjParams proj;
  RigPano(rig).InitProjParams(im, proj, 0);
  double sx, sy;
  if (!proj.PanoToImage(x, y, sx, sy, true)) return false;
  // Directions behind a rectilinear camera come back far away: keep points well inside.
  const double margin = 2.0;
  if (rig.lens_type <= 1 && sx * sx + sy * sy > 0.9 * im.circle_radius2) return false;
  px = sx + im.circle_cx;
  py = sy + im.circle_cy;
  return px >= margin && py >= margin && px <= im.width - 1 - margin &&
         py <= im.height - 1 - margin;
}

// Panorama position (relative to its centre) of the photo's centre.
inline void RigCentreInPano(const Rig& rig, int32_t i, double& x, double& y) {
  const ImageParams im = RigImageParams(rig, rig.cams[static_cast<size_t>(i)]);
  ProjParams proj;
  RigPano(rig).InitProjParams(im, proj, 1);
  proj.ImageToPano(0.0, 0.0, x, y);
}

// Up to `count` point pairs between photos i < j, sampled around the middle of their centres.
inline void AddPairPoints(Rig& rig, int32_t i, int32_t j, int count, uint32_t seed,
                          double spread_deg = 12.0) {
  double xi, yi, xj, yj;
  RigCentreInPano(rig, i, xi, yi);
  RigCentreInPano(rig, j, xj, yj);
  const double W = rig.pano_width;
  if (xj - xi > W / 2) xj -= W;
  if (xi - xj > W / 2) xj += W;
  const double mx = (xi + xj) / 2, my = (yi + yj) / 2;
  const double px_per_deg = W / 360.0;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-spread_deg * px_per_deg, spread_deg * px_per_deg);
  int made = 0;
  for (int attempt = 0; attempt < count * 200 && made < count; ++attempt) {
    double x = mx + u(gen), y = my + u(gen);
    if (x > W / 2) x -= W;
    if (x < -W / 2) x += W;
    if (std::fabs(y) > rig.pano_height / 2.0 - 1) continue;
    ImageMatch m;
    m.image1 = i;
    m.image2 = j;
    if (!RigPanoToPixel(rig, i, x, y, m.x1, m.y1) || !RigPanoToPixel(rig, j, x, y, m.x2, m.y2))
      continue;
    rig.points.push_back(m);
    ++made;
  }
}

// A ring of n photos at equal yaw steps (yaw 0 first), every neighbour pair linked.
inline Rig MakeRing(int32_t lens_type, int32_t n, double hfov, int32_t width, int32_t height,
                    int points_per_pair, bool close_ring, double span_deg = 360.0) {
  Rig rig;
  rig.lens_type = lens_type;
  for (int32_t k = 0; k < n; ++k) {
    RigCamera c;
    c.width = width;
    c.height = height;
    c.hfov = hfov;
    double yaw = k * span_deg / (close_ring ? n : (n > 1 ? n - 1 : 1));
    if (yaw > 180.0) yaw -= 360.0;
    c.yaw = yaw;
    c.pitch = 4.0 * std::sin(k * 0.9);  // a little unevenness, no common pattern
    c.roll = 2.0 * std::cos(k * 1.3);
    c.b = -0.01;  // the lens the alignment starts from
    rig.cams.push_back(c);
  }
  for (int32_t k = 0; k + 1 < n; ++k) AddPairPoints(rig, k, k + 1, points_per_pair, 100u + k);
  if (close_ring && n > 2) AddPairPoints(rig, 0, n - 1, points_per_pair, 99u);
  return rig;
}

// The parameter set the alignment would hand the optimiser: sizes, start hfov and lens, the
// anchor (image 0) at its true orientation, every other image at 0.
inline OptimizerParams RigParams(const Rig& rig) {
  OptimizerParams p;
  p.image_count = static_cast<int32_t>(rig.cams.size());
  p.image_type = rig.lens_type;
  p.anchor_image = 0;
  p.pano_width = rig.pano_width;
  p.pano_height = rig.pano_height;
  p.vc_status = -1;
  for (size_t k = 0; k < rig.cams.size(); ++k) {
    const RigCamera& c = rig.cams[k];
    p.image_widths.push_back(c.width);
    p.image_heights.push_back(c.height);
    p.start_hfov.push_back(static_cast<float>(c.hfov));
    p.start_a.push_back(static_cast<float>(c.a));
    p.start_b.push_back(static_cast<float>(c.b));
    p.start_c.push_back(static_cast<float>(c.c));
    p.start_d.push_back(static_cast<float>(c.d));
    p.start_e.push_back(static_cast<float>(c.e));
    p.start_yaw.push_back(k == 0 ? static_cast<float>(c.yaw) : 0.0f);
    p.start_pitch.push_back(k == 0 ? static_cast<float>(c.pitch) : 0.0f);
    p.start_roll.push_back(k == 0 ? static_cast<float>(c.roll) : 0.0f);
  }
  p.control_points = rig.points;
  return p;
}

// Largest element difference of the two orientations' rotation matrices (about the angle
// between them in radians; (y, p, r) and (y + 180, 180 - p, r + 180) are the same rotation).
inline double RotationDistance(double y1, double p1, double r1, double y2, double p2, double r2) {
  auto m = [](double y, double p, double r) {
    return RotationMatrix::FromYawPitchRoll(VQ::Camera::DegToRad(y), VQ::Camera::DegToRad(p),
                                            VQ::Camera::DegToRad(r));
  };
  const RotationMatrix a = m(y1, p1, r1), b = m(y2, p2, r2);
  double worst = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) worst = std::max(worst, std::fabs(a.m[i][j] - b.m[i][j]));
  return worst;
}

// Signed difference of two angles in degrees, in (-180, 180].
inline double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace VQ::Test
