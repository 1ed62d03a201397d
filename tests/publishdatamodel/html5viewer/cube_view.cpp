#include "cube_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "scubicsphere/sphere2cubic.h"
#include "support/html5_tour.h"

namespace Html5ViewerTest {

namespace {

constexpr double kDeg = M_PI / 180;

using Vec = std::array<double, 3>;  // (u right, w forward, v down)

Vec Unit(const Vec& d) {
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return {d[0] / l, d[1] / l, d[2] / l};
}

// The direction through the centre of pixel (x, y): a pinhole whose eye sits (H/2)/tan(vfov/2)
// pixels before the window, turned up by the tilt, then right by the pan and half a turn more:
// pan 0 looks at the panorama's middle, the faces start from its left edge.
Vec PixelDirection(const CubeView& v, int x, int y) {
  const double p = (v.height / 2.0) / std::tan(v.vfov * kDeg / 2);
  const double right = x + 0.5 - v.width / 2.0;
  const double down = y + 0.5 - v.height / 2.0;
  const double ct = std::cos(v.tilt * kDeg), st = std::sin(v.tilt * kDeg);
  const double forward = p * ct + down * st;
  const double vdown = -p * st + down * ct;
  const double cp = std::cos((v.pan + 180) * kDeg), sp = std::sin((v.pan + 180) * kDeg);
  return Unit({right * cp + forward * sp, -right * sp + forward * cp, vdown});
}

// Face and face point of a direction, from the face table the faces are cut with.
CubePoint FaceOf(const Vec& d) {
  const double au = std::fabs(d[0]), aw = std::fabs(d[1]), av = std::fabs(d[2]);
  double a = 0, b = 0;
  int face = 0;
  if (aw >= au && aw >= av) {
    face = d[1] > 0 ? 0 : 2;
    a = (d[1] > 0 ? d[0] : -d[0]) / aw;
    b = d[2] / aw;
  } else if (au >= av) {
    face = d[0] > 0 ? 1 : 3;
    a = (d[0] > 0 ? -d[1] : d[1]) / au;
    b = d[2] / au;
  } else {
    face = d[2] < 0 ? 4 : 5;
    a = d[0] / av;
    b = (d[2] < 0 ? d[1] : -d[1]) / av;
  }
  return {face, (a + 1) / 2, (b + 1) / 2};
}

}  // namespace

CubePoint PointAt(const CubeView& view, int x, int y) {
  const Vec d = PixelDirection(view, x, y);
  const CubePoint pt = FaceOf(d);
  // The cube geometry's sphere position of that face pixel must be the same direction.
  const std::int64_t n = 2000, w = 8000;
  double X = 0, Y = 0;
  SphereToCubicGeometry::FacePixelToSphere(std::llround(pt.fx * n), std::llround(pt.fy * n), n,
                                           pt.face, w, static_cast<int>(w / 2), X, Y);
  const double lon = X / w * 2 * M_PI;
  const double lat = Y / w * 2 * M_PI - M_PI / 2;  // negative is up
  const Vec s = {std::sin(lon) * std::cos(lat), std::cos(lon) * std::cos(lat), std::sin(lat)};
  const double c = std::clamp(s[0] * d[0] + s[1] * d[1] + s[2] * d[2], -1.0, 1.0);
  if (std::acos(c) > 0.2 * kDeg) {
    throw std::logic_error("the cube geometry puts pixel (" + std::to_string(x) + ", " +
                           std::to_string(y) + ") elsewhere");
  }
  return pt;
}

std::optional<VQ::Test::Rgb> ExpectedColour(const CubeView& view, int x, int y, double margin) {
  const CubePoint pt = PointAt(view, x, y);
  auto near = [margin](double v, double edge) { return std::fabs(v - edge) < margin; };
  if (near(pt.fx, 0) || near(pt.fx, 1) || near(pt.fy, 0) || near(pt.fy, 1)) return {};
  const double m = VQ::Test::kCubeMarkerExtent;
  if ((near(pt.fx, m) && pt.fy < m + margin) || (near(pt.fy, m) && pt.fx < m + margin)) return {};
  return VQ::Test::CubeColourAt(pt.face, pt.fx, pt.fy);
}

Box ToolbarBox(const CubeView& view) {
  return {view.width / 2 - 75, view.height - 50, view.width / 2 + 75, view.height};
}

std::string CompareGrid(const VQ::Test::Picture& picture, const CubeView& view, int columns,
                        int rows, int tolerance, unsigned* faces_seen) {
  std::string mismatches;
  const Box toolbar = ToolbarBox(view);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int x = static_cast<int>((c + 0.5) * view.width / columns);
      const int y = static_cast<int>((r + 0.5) * view.height / rows);
      const auto want = ExpectedColour(view, x, y);
      if (!want || toolbar.Holds(x, y)) continue;
      if (faces_seen) *faces_seen |= 1u << PointAt(view, x, y).face;
      const VQ::Test::Rgb got = picture.at(x, y);
      if (!VQ::Test::Near(got, *want, tolerance)) {
        mismatches += "(" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                      VQ::Test::Text(got) + " instead of " + VQ::Test::Text(*want) + "\n";
      }
    }
  }
  return mismatches;
}

}  // namespace Html5ViewerTest
