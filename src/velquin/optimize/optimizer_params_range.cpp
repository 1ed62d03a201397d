// Spherical range of an aligned set: re-centring the yaws, the seam-gap shift and the range
// of the degree panorama (360 x 180 equirectangular, one pixel per degree).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "platform/threads.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

template <class T>
T At(const std::vector<T>& list, int32_t i, T fallback) {
  return (i >= 0 && static_cast<size_t>(i) < list.size()) ? list[i] : fallback;
}

ImageParams DegreePanorama() {
  ImageParams p;
  p.type = VQ::Camera::kEquirectangular;
  p.width = 360;
  p.height = 180;
  p.hfov = 360;
  return p;
}

// Lens type of the range operations: 1, 2, 3 as they are, anything else circular.
int32_t RangeLensType(int32_t image_type) {
  return (image_type == 1 || image_type == 2 || image_type == 3) ? image_type : 0;
}

int32_t ImageCount(const OptimizerParams& p) {
  return std::max<int32_t>(0, std::min<int32_t>(p.image_count, p.res_yaw.size()));
}

struct Range {
  double xmin = 1500000, xmax = -1500000, ymin = 1500000, ymax = -1500000;
};

// Union of the images' real coverage boxes; empty boxes still bring their clamped corners.
// The boxes are found side by side, a photo's worth of mappings each.
Range CoverageUnion(const OptimizerParams& p) {
  const ImageParams deg = DegreePanorama();
  const int32_t lens = RangeLensType(p.image_type);
  std::vector<RealRect> boxes(static_cast<size_t>(ImageCount(p)));
  VQ::Platform::ForEachSideBySide(ImageCount(p), [&](int i) {
    ImageParams ip;
    p.FillImageParams(i, lens, ip);
    ip.ComputePanoRoiF(deg, boxes[static_cast<size_t>(i)]);
  });
  Range r;
  for (const RealRect& box : boxes) {
    r.xmin = std::min({r.xmin, box.x0, box.x1});
    r.xmax = std::max({r.xmax, box.x0, box.x1});
    r.ymin = std::min({r.ymin, box.y0, box.y1});
    r.ymax = std::max({r.ymax, box.y0, box.y1});
  }
  return r;
}

void SnapFull(Range& r) {
  r.xmax = std::min(360.0, r.xmax);
  if (r.xmax == 359.0) r.xmax = 360.0;
  r.ymax = std::min(180.0, r.ymax);
  if (r.ymax == 179.0) r.ymax = 180.0;
  r.xmin = std::max(0.0, r.xmin);
}

void StoreRange(OptimizerParams& p, Range r, const char* format) {
  if (r.xmax == 359.0) r.xmax = 360.0;
  if (r.ymax == 179.0) r.ymax = 180.0;
  const double left = std::max(0.0, r.xmin);
  const double right = std::min(360.0, r.xmax);
  const double top = std::max(0.0, r.ymin);
  const double bottom = std::min(180.0, r.ymax);
  p.sph_pano_hfov_left = left;
  p.sph_pano_hfov_right = right;
  p.sph_pano_vfov_top = top;
  p.sph_pano_vfov_bottom = bottom;
  p.sph_roi_hfov = right - left;
  std::printf(format, left, top, right, bottom, right - left);
}

}  // namespace

void OptimizerParams::FillImageParams(int32_t i, int32_t lens_type, ImageParams& out) const {
  out.type = lens_type;
  const double a = At(res_a, i, 0.0f);
  const double b = At(res_b, i, 0.0f);
  const double c = At(res_c, i, 0.0f);
  const double k[4] = {1.0 - (a + b + c), c, b, a};
  out.SetRadial(k, 4);
  out.shift_x = At(res_d, i, 0.0f);
  out.shift_y = At(res_e, i, 0.0f);
  out.hfov = At(res_hfov, i, 0.0f);
  out.yaw = At(res_yaw, i, 0.0f);
  out.pitch = At(res_pitch, i, 0.0f);
  out.roll = At(res_roll, i, 0.0f);
  // Sizes of images without features are -1: they describe no pixels.
  out.width = static_cast<uint32_t>(std::max(0, At(image_widths, i, 0)));
  out.height = static_cast<uint32_t>(std::max(0, At(image_heights, i, 0)));
  if (lens_type == 0 || lens_type == 1)
    out.SetCrop(crop_x0, crop_y0, crop_x1, crop_y1, crop_mode, crop_p, crop_q, crop_r);
  out.circle_cx = (out.width + 1) * 0.5;
  out.circle_cy = (out.height + 1) * 0.5;
  const double half = std::min(out.width, out.height) * 0.5;
  out.circle_radius2 = half * half;
}

void OptimizerParams::CentreYaws() {
  const int32_t n = ImageCount(*this);
  if (n == 0) return;
  bool negative = false, positive = false;
  double b = 180.0, c = -180.0;
  for (int32_t i = 0; i < n; ++i) {
    double y = res_yaw[i];
    while (y < -180.0) y += 360.0;
    while (y > 180.0) y -= 360.0;
    res_yaw[i] = static_cast<float>(y);
    if (y < 0.0) {
      negative = true;
      c = std::max(c, y);
    } else {
      positive = true;
      b = std::min(b, y);
    }
  }
  // No image sits across yaw 0, so the set straddles +-180: unwrap it.
  if (negative && positive && b - c > 1.1 * At(res_hfov, 0, 0.0f)) {
    for (int32_t i = 0; i < n; ++i)
      if (res_yaw[i] < 0.0f) res_yaw[i] += 360.0f;
  }
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) sum += res_yaw[i];
  const double mean = sum / n;
  for (int32_t i = 0; i < n; ++i) res_yaw[i] = static_cast<float>(res_yaw[i] - mean);
}

double OptimizerParams::ComputeSeamGapShift() const {
  const int32_t n = ImageCount(*this);
  const ImageParams deg = DegreePanorama();
  const int32_t lens = RangeLensType(image_type);
  std::vector<IntRect> box(n), moved(n);
  std::vector<char> crosses(static_cast<size_t>(n), 0);
  VQ::Platform::ForEachSideBySide(n, [&](int i) {
    ImageParams ip;
    FillImageParams(i, lens, ip);
    ip.yaw = 0.0;
    ip.ComputePanoRoi(deg, box[i]);
    crosses[static_cast<size_t>(i)] =
        ShiftDegreeRect(box[i], static_cast<int32_t>(std::ceil(res_yaw[i])), moved[i]) ? 1 : 0;
  });
  if (std::none_of(crosses.begin(), crosses.end(), [](char c) { return c != 0; })) return 0.0;

  std::vector<int32_t> level;
  for (int32_t i = 0; i < n; ++i)
    if (std::fabs(At(res_pitch, i, 0.0f)) < 30.0f) level.push_back(i);
  std::vector<char> hasLeft(n, 0), hasRight(n, 0);
  for (int32_t i : level) {
    for (int32_t j : level) {
      if (j == i) continue;
      double h = res_yaw[i] + 180.0;
      double l = res_yaw[j] + 180.0;
      if (std::fabs(h - l) > 180.0) {
        if (h > 180.0 && l <= 180.0) {
          l += 360.0;
        } else if (l > 180.0 && h <= 180.0) {
          h += 360.0;
        }
      }
      const int32_t diff = static_cast<int32_t>(l - h);
      IntRect shifted, common;
      ShiftDegreeRect(box[j], diff, shifted);
      if (!IntersectRect(box[i], shifted, common)) continue;
      if (diff < 0) {
        hasLeft[i] = 1;
      } else {
        hasRight[i] = 1;
      }
    }
  }
  int32_t leftmost = -1, rightmost = -1;
  for (int32_t i : level) {
    if (!hasLeft[i]) leftmost = i;
    if (!hasRight[i]) rightmost = i;
  }
  if (leftmost < 0 || rightmost < 0) return 0.0;
  // The gap runs from the rightmost image's right edge R to the leftmost image's left edge L.
  // A set that needs this shift spans more than half the turn, so its gap (negative when the
  // ends overlap) is within half a turn: reduced so, a set reaching over the seam on the
  // right moves the middle of its gap to the seam, not the middle of its covered part.
  const int32_t R = moved[rightmost].x1;
  int32_t L = moved[leftmost].x0;
  if (L < 0) L += 360;
  int32_t gap = L - R;
  while (gap > 180) gap -= 360;
  while (gap <= -180) gap += 360;
  return static_cast<double>(-(R + gap / 2));
}

void OptimizerParams::CentreSphericalRange() {
  CentreYaws();
  const double s = ComputeSeamGapShift();
  const int32_t n = ImageCount(*this);
  for (int32_t i = 0; i < n; ++i) res_yaw[i] = static_cast<float>(res_yaw[i] + s);
  Range r = CoverageUnion(*this);
  SnapFull(r);
  const bool fullWidth = r.xmin == 0.0 && r.xmax == 360.0;
  if (!fullWidth && r.xmin > 0.0 && r.xmax < 360.0) {
    const float m = static_cast<float>((r.xmin + r.xmax) * 0.5 - 180.0);
    for (int32_t i = 0; i < n; ++i) res_yaw[i] -= m;
    r.xmin -= m;
    r.xmax -= m;
  } else if (fullWidth && image_count != 2 && n > 0) {
    const float first = res_yaw[0];
    for (int32_t i = 0; i < n; ++i) res_yaw[i] -= first;
  }
  StoreRange(*this, r,
             "normalized spherical pano range [%f,%f] - [%f,%f],spherical_roi %f\n");
}

void ComputeSphericalPanoRange(OptimizerParams& params) {
  Range r = CoverageUnion(params);
  SnapFull(r);
  StoreRange(params, r, "normalized spherical pano range [%f,%f] - [%f,%f], spherical_roi %f\n");
}
