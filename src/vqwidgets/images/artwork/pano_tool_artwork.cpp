// The panorama project's conversion tools (24 x 24, masked, with their grey disabled faces): a
// globe with a red arrow to a cube ("s2c0", "s2c3") and to a little planet, a green disc in a
// ring of sky ("s2L0", "s2L3").
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kInk = 0x24476B;
constexpr unsigned kRed = 0xD02020;
constexpr unsigned kSea = 0x9CC7E6;
constexpr unsigned kGround = 0x3C9A3C;
constexpr unsigned kSky = 0x6FB7E8;

// The globe on the left: an outlined disc with its equator and central meridian.
long Globe(double x, double y) {
  const double r = std::hypot(x - 6.5, y - 12);
  if (r > 5.8) return -1;
  if (r > 4.8) return kInk;
  if (std::fabs(y - 12) <= 0.5 || std::fabs(x - 6.5) <= 0.5) return kInk;
  return kSea;
}

// The arrow between the two, pointing right.
long Arrow(double x, double y) {
  if (x >= 11.5 && x <= 14 && std::fabs(y - 12) <= 0.6) return kRed;
  if (x >= 13 && x <= 15.5 && std::fabs(y - 12) <= (15.5 - x) * 0.9) return kRed;
  return -1;
}

long SphereToCube(double x, double y) {
  if (const long c = Globe(x, y); c >= 0) return c;
  if (const long c = Arrow(x, y); c >= 0) return c;
  // A wire cube: front face, back face up and right, and the corners joined.
  const double segments[][4] = {{16, 10, 21, 10}, {21, 10, 21, 15}, {21, 15, 16, 15},
                                {16, 15, 16, 10}, {18, 8, 23, 8},   {23, 8, 23, 13},
                                {16, 10, 18, 8},  {21, 10, 23, 8},  {21, 15, 23, 13}};
  for (const auto& s : segments) {
    if (SegmentDistance(x, y, s[0], s[1], s[2], s[3]) <= 0.55) return kInk;
  }
  return -1;
}

long SphereToLittlePlanet(double x, double y) {
  if (const long c = Globe(x, y); c >= 0) return c;
  if (const long c = Arrow(x, y); c >= 0) return c;
  const double r = std::hypot(x - 19.5, y - 12);
  if (r <= 2.6) return kGround;
  if (r <= 4.2) return kSky;
  return -1;
}

}  // namespace

void AddPanoToolArtwork(std::vector<Picture>& out) {
  AddWithDisabled(out, "s2c0", "s2c3", DrawShape(24, 24, SphereToCube));
  AddWithDisabled(out, "s2L0", "s2L3", DrawShape(24, 24, SphereToLittlePlanet));
}

}  // namespace VQ::Widgets::Artwork
