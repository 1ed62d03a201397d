/*
 * Computes output dimensions from the photos' angular resolution or from fixed defaults.
 * GetBestSize derives pixels per degree from the first photo and scales them to the projection,
 * leaving the cylinder to CylinderSize; sizes are range-checked in double before they become int.
 * On a throw, width and height keep their former values. GetDefaultPanoSize needs no photos and
 * does not throw.
 */
#include "velquin/production/cube/pano_sizes.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <wx/translation.h>

namespace velquin {

namespace {

constexpr double kPi = 3.14159265358979323846;

// wxTRANSLATE only marks the text for the catalogue; the exception carries it untranslated.
[[noreturn]] void Fail() { throw std::runtime_error(wxTRANSLATE("GetBestSize error")); }

// A size computed in double precision, as int; beyond the int range is a failure.
int Whole(double v) {
  // Written as a negated range test so that NaN fails too.
  if (!(v >= 0.0 && v <= static_cast<double>(std::numeric_limits<int>::max()))) Fail();
  return static_cast<int>(v);
}

// The cylinder's rule: the vertical extent of the range at radius R, at most 80 degrees from
// the horizon (as the renderer's cylinder configuration makes it).
void CylinderSize(double w0, double h0, const OptimizerParams& o, int& width, int& height) {
  const double phi = o.sph_roi_hfov;
  if (!(phi > 0.0)) Fail();
  const int w = Whole(w0 * phi / h0);
  // Arc length over angle in radians: a width of 18000 over 180 degrees gives R of about 5729.6.
  const double R = w / (phi * kPi / 180);
  const double top = o.sph_pano_vfov_top, bottom = o.sph_pano_vfov_bottom;
  // Angles count from 90 at the horizon. With top 60 and bottom 130 the larger distance is 40, so
  // at that R the full canvas H is 9616 rows; the range runs from row 1500 to 9615, a height of
  // 8115.
  const float a = static_cast<float>(
      std::fmin(80.0, std::fmax(std::fabs(bottom - 90), std::fabs(top - 90))));
  const int H = Whole(std::ceil(std::tan(a * kPi / 180) * 2 * R));
  float mt = static_cast<float>(top - 90), mb = static_cast<float>(bottom - 90);
  if (std::fabs(mt) >= 80) mt = mt < 0 ? -80.0f : 80.0f;
  if (std::fabs(mb) >= 80) mb = mb < 0 ? -80.0f : 80.0f;
  const double u = std::fabs(mt) >= 80 ? 0.0 : std::tan(mt * kPi / 180) * R + H / 2;
  const double v = std::fabs(mb) >= 80 ? double(H) : std::tan(mb * kPi / 180) * R + H / 2;
  width = w;
  height = static_cast<int>(v) - static_cast<int>(u);
}

}  // namespace

void GetBestSize(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                 const OptimizerParams& optimizer, int type, int& width, int& height) {
  if (images.size() != params.size() || images.empty()) Fail();
  if (type < 0 || type > 3) throw std::runtime_error(wxTRANSLATE("pano type is not support"));
  const double w0 = params[0].Width, h0 = params[0].Hfov;
  if (!(w0 > 0.0) || !(h0 > 0.0)) Fail();
  if (type == 2) {
    CylinderSize(w0, h0, optimizer, width, height);
    return;
  }
  // Example: 4000 pixels over 70 degrees give N = 20571, W = 20580 and half = 10290.
  const int N = Whole(w0 * 360.0 / h0 + 0.5);
  const int W = Whole(std::ceil(N / 10.0) * 10.0);
  const int half = W >> 1;
  if (type == 0) {
    width = W;
    height = half;
  } else if (type == 1) {
    // The side W / pi matches the circle's pixels per radian at a face's centre. For half = 10290,
    // f is 6551 and the strip 39306 wide.
    const int f = static_cast<int>(half * 2.0 / 3.1415926 + 0.5);
    width = Whole(6.0 * f);
    height = f;
  } else {
    width = half;
    height = half;
  }
}

void GetDefaultPanoSize(int type, int currentWidth, int currentHeight, int& width, int& height) {
  switch (type) {
    case 1:
      width = 6144;
      height = 1024;
      return;
    case 2: {
      // Multiplied in 64 bits, as the product of two int sides may not fit an int.
      const std::int64_t pixels = std::int64_t(currentWidth) * currentHeight;
      if (pixels <= 0) {
        width = currentWidth;
        height = currentHeight;
        return;
      }
      // The square root, because the factor applies to both sides: 2000 x 1000 gives x = 2 and
      // becomes 4000 x 2000. Small sizes are thus enlarged as well.
      const double x = std::sqrt(8000000.0 / static_cast<double>(pixels));
      width = static_cast<int>(currentWidth * x);
      height = static_cast<int>(currentHeight * x);
      return;
    }
    case 3:
      width = 2048;
      height = 2048;
      return;
    default:
      width = 4096;
      height = 2048;
  }
}

}  // namespace velquin
