// Pictures of the little-planet choice: the planet seen with the nadir at its centre (ground
// in the middle, trees standing outwards into a sky halo) and with the zenith at its centre
// (sky in the middle, the ground a ring with its trees pointing inwards). Masked.
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kSky = 0x9CCBF0;
constexpr unsigned kDeepSky = 0x3F7FC8;
constexpr unsigned kGround = 0x5E9E32;
constexpr unsigned kTree = 0x2C5218;
constexpr double kPi = 3.14159265358979323846;

// Eight trees: narrow wedges between the radii r0 and r1.
bool OnTree(double dx, double dy, double r0, double r1) {
  const double r = std::hypot(dx, dy);
  if (r < r0 || r > r1) return false;
  const double a = std::atan2(dy, dx) + kPi / 8;  // trees off the axes
  const double sector = kPi / 4;
  const double off = std::fabs(std::fmod(a + 2 * kPi, sector) - sector / 2);
  return off * r < 1.2;
}

wxImage NadirPlanet() {
  const int w = 54, h = 40;
  const double cx = 26.5, cy = 19.5;
  wxImage image = KeyedCanvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
      if (r <= 10.5)
        Put(image, x, y, kGround);
      else if (OnTree(dx, dy, 10.5, 17.5))
        Put(image, x, y, kTree);
      else if (r <= 19.5)
        Put(image, x, y, kSky);
    }
  return image;
}

wxImage ZenithPlanet() {
  const int w = 42, h = 42;
  const double c = 20.5;
  wxImage image = KeyedCanvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - c, dy = y - c, r = std::hypot(dx, dy);
      if (OnTree(dx, dy, 7.0, 14.0))
        Put(image, x, y, kTree);
      else if (r <= 12.5)
        Put(image, x, y, kDeepSky);
      else if (r <= 20.5)
        Put(image, x, y, kGround);
    }
  return image;
}

}  // namespace

void AddPlanetArtwork(std::vector<Picture>& out) {
  out.push_back({"nadir_big", NadirPlanet(), true});
  out.push_back({"zenith_big", ZenithPlanet(), true});
}

}  // namespace VQ::Widgets::Artwork
