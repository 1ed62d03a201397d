// Where the pole view reads the panorama, and the rows its blend changes.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/projection/zenith_nadir.h"

namespace {

// Offsets from the view centre closer to 0 than this (the float nearest 1e-9) are moved to it,
// so the pole direction itself never reaches the mapping.
constexpr double kMinCentreOffset = static_cast<double>(1e-9f);

}  // namespace

void MapViewToPano(const ProjParams& viewToPano, const ImageParams& view, const ImageParams& pano,
                   std::vector<int64_t>& at) {
  const int vw = static_cast<int>(view.width), vh = static_cast<int>(view.height);
  at.assign(static_cast<std::size_t>(vw > 0 ? vw : 0) * static_cast<std::size_t>(vh > 0 ? vh : 0),
            -1);
  const double cx = view.circle_cx, cy = view.circle_cy;
  const double panoCx = (static_cast<double>(pano.width) + 1.0) * 0.5 - 0.5;
  const double panoCy = (static_cast<double>(pano.height) + 1.0) * 0.5 - 0.5;
  const double wd = static_cast<double>(pano.width), hd = static_cast<double>(pano.height);
  const int64_t pw = static_cast<int64_t>(pano.width);
#pragma omp parallel for schedule(static)
  for (int x = 0; x < vw; ++x) {
    double dx = x - cx;
    if (std::abs(dx) < kMinCentreOffset) dx = kMinCentreOffset;
    for (int y = 0; y < vh; ++y) {
      double dy = y - cy;
      if (std::abs(dy) < kMinCentreOffset) dy = kMinCentreOffset;
      double pu, pv;
      if (!viewToPano.ImageToPano(dx, dy, pu, pv)) continue;
      const double px = pu + panoCx, py = pv + panoCy;
      if (!(px >= 0.0 && px < wd && py >= 0.0 && py < hd)) continue;
      at[static_cast<std::size_t>(y) * static_cast<std::size_t>(vw) + static_cast<std::size_t>(x)] =
          static_cast<int64_t>(py) * pw + static_cast<int64_t>(px);
    }
  }
}

void VirtualZenithNadirRows(const ImageParams& pano, double angle, int rampRows, bool zenith,
                            int& first, int& last) {
  const int H = static_cast<int>(pano.height);
  const int L = static_cast<int>((angle / 180.0) * static_cast<double>(pano.height));
  first = std::max(0, zenith ? 0 : H - L - rampRows);
  last = std::min(H - 1, zenith ? L + rampRows - 1 : H - 1);
}
