// Pictures of the floating tool panels (masked): the collapse button's upward chevron
// (10 x 10); the yaw/pitch/roll tool's drag hint, a globe with a curved double arrow around
// it (28 x 28); and its reset button, a circular arrow around a dot (25 x 25).
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angle of (x, y) around (cx, cy) in [0, 2 pi), counted clockwise on screen from the right.
double Angle(double x, double y, double cx, double cy) {
  const double a = std::atan2(y - cy, x - cx);
  return a < 0 ? a + 2 * kPi : a;
}

bool InAngles(double a, double from, double to) {
  return from <= to ? a >= from && a <= to : a >= from || a <= to;
}

// Inside the triangle with corners in any order.
bool InTriangle(double x, double y, const double (&p)[3][2]) {
  auto side = [&](int i, int j) {
    return (p[j][0] - p[i][0]) * (y - p[i][1]) - (p[j][1] - p[i][1]) * (x - p[i][0]);
  };
  const double a = side(0, 1), b = side(1, 2), c = side(2, 0);
  return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

// An arrowhead at the point of the circle (cx, cy, r) at angle `a`, pointing along the
// clockwise (`clockwise`) or counter-clockwise tangent.
bool InArrowHead(double x, double y, double cx, double cy, double r, double a, bool clockwise,
                 double length, double half_width) {
  const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
  const double sign = clockwise ? 1 : -1;
  const double tx = -std::sin(a) * sign, ty = std::cos(a) * sign;  // the tangent
  const double nx = std::cos(a), ny = std::sin(a);                 // the outward normal
  const double tri[3][2] = {{px + tx * length, py + ty * length},
                            {px + nx * half_width, py + ny * half_width},
                            {px - nx * half_width, py - ny * half_width}};
  return InTriangle(x, y, tri);
}

long Collapse(double x, double y) {
  const double d = std::fmin(SegmentDistance(x, y, 1.5, 6.8, 5, 3.2),
                             SegmentDistance(x, y, 5, 3.2, 8.5, 6.8));
  return d < 0.85 ? 0x404040 : -1;
}

long YprDrag(double x, double y) {
  constexpr double c = 14;
  const double d = std::hypot(x - c, y - c);
  // The double arrow: an arc over the top from left to right, a head at each end.
  const double a = Angle(x, y, c, c);
  const double from = 200 * kPi / 180, to = 340 * kPi / 180;
  if (std::fabs(d - 12) < 1.1 && InAngles(a, from, to)) return 0xE07B00;
  if (InArrowHead(x, y, c, c, 12, from, false, 4, 3) ||
      InArrowHead(x, y, c, c, 12, to, true, 4, 3)) {
    return 0xE07B00;
  }
  // The globe: outline, equator and a meridian.
  constexpr double r = 8.5;
  if (d > r + 0.6) return -1;
  if (d > r - 0.8) return 0x1F3F73;
  const double meridian = std::pow((x - c) / (r * 0.45), 2) + std::pow((y - c) / r, 2);
  if (std::fabs(y - c - 1) < 0.55 || std::fabs(meridian - 1) < 0.22) return 0x1F3F73;
  return std::hypot(x - 11, y - 11) < 2.6 ? 0x8DB8F0 : 0x3A7BD5;
}

long YprReset(double x, double y) {
  constexpr double c = 12.5, r = 8;
  const double d = std::hypot(x - c, y - c);
  const double a = Angle(x, y, c, c);
  // Clockwise from 320 degrees round to the top (270), the head pointing into the gap.
  const double gap_from = 270 * kPi / 180, gap_to = 320 * kPi / 180;
  if (std::fabs(d - r) < 1.25 && !(a > gap_from && a < gap_to)) return 0x24508F;
  if (InArrowHead(x, y, c, c, r, gap_from, true, 4.5, 3.6)) return 0x24508F;
  return d < 2 ? 0x24508F : -1;
}

}  // namespace

void AddToolPanelArtwork(std::vector<Picture>& out) {
  out.push_back({"collapse", DrawShape(10, 10, Collapse), true});
  out.push_back({"ypr_drag", DrawShape(28, 28, YprDrag), true});
  out.push_back({"ypr_reset", DrawShape(25, 25, YprReset), true});
}

}  // namespace VQ::Widgets::Artwork
