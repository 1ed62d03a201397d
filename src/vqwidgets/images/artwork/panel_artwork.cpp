// Pictures of the stitch settings panels: the four panorama types and the little planet's
// nadir and zenith centres (16 x 16, masked), the output folder's browse button with its
// disabled face (16 x 16, masked), and the lens-type dialog's four sample photos (53 x 79):
// one small scene (sky, sun, a chequered ground, two posts) seen through each kind of lens.
#include <algorithm>
#include <cmath>
#include <functional>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kIcon = 16;

double Distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// Inside the convex polygon with corners in clockwise order (screen coordinates).
bool InConvex(double x, double y, const double (*corners)[2], int count) {
  for (int i = 0; i < count; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % count];
    if ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) < 0) return false;
  }
  return true;
}

long Sphere(double x, double y) {
  const double r = 6.8, d = Distance(x, y, 8, 8);
  if (d > r + 0.5) return -1;
  if (d > r - 0.9) return 0x1F3F73;
  const double ellipse = std::pow((x - 8) / (r * 0.45), 2) + std::pow((y - 8) / r, 2);
  if (std::fabs(y - 8) < 0.5 || std::fabs(ellipse - 1) < 0.2) return 0x1F3F73;
  return Distance(x, y, 5.5, 5.5) < 2.2 ? 0x8DB8F0 : 0x3A7BD5;
}

long Cube(double x, double y) {
  const double top[4][2] = {{8, 1}, {14.5, 4.5}, {8, 8}, {1.5, 4.5}};
  const double left[4][2] = {{1.5, 4.5}, {8, 8}, {8, 15}, {1.5, 11.5}};
  const double right[4][2] = {{8, 8}, {14.5, 4.5}, {14.5, 11.5}, {8, 15}};
  if (InConvex(x, y, top, 4)) return 0xF2C14E;
  if (InConvex(x, y, left, 4)) return std::fabs(x - 8) < 0.6 ? 0x6B4400 : 0xD98E04;
  if (InConvex(x, y, right, 4)) return 0xA66A00;
  return -1;
}

long Cylinder(double x, double y) {
  auto ellipse = [&](double cy) { return std::pow((x - 8) / 5.5, 2) + std::pow((y - cy) / 2.2, 2); };
  if (ellipse(3.5) <= 1) return ellipse(3.5) > 0.55 ? 0x2F6B3F : 0x9FD3A8;
  const bool body = x >= 2.5 && x <= 13.5 && y >= 3.5 && y <= 12.5;
  if (body || ellipse(12.5) <= 1) {
    if (x < 3.5 || x > 12.5 || (y > 12.5 && ellipse(12.5) > 0.55)) return 0x2F6B3F;
    return x < 7 ? 0x7DBE8E : 0x5DA271;
  }
  return -1;
}

long LittlePlanet(double x, double y) {
  const double d = Distance(x, y, 8, 8);
  if (d <= 4.6) return d > 3.7 ? 0x2E5E17 : 0x4C9A2A;
  // Five towers standing on the planet, pointing away from its centre.
  const double angle = std::atan2(y - 8, x - 8);
  for (int k = 0; k < 5; ++k) {
    const double a = -kPi / 2 + k * 2 * kPi / 5;
    double diff = std::fabs(angle - a);
    diff = std::min(diff, 2 * kPi - diff);
    if (d <= 7.6 && diff * d < 0.6) return 0x6B4226;
  }
  return -1;
}

// An arrow from the centre to the bottom (nadir) or the top (zenith), over a ring.
long Centre(double x, double y, bool down, unsigned colour) {
  const double v = down ? y : 16 - y;
  const double d = Distance(x, y, 8, 8);
  if (std::fabs(x - 8) < 0.8 && v >= 6 && v <= 11) return colour;
  if (v > 10 && v <= 14.5 && std::fabs(x - 8) <= 14.5 - v) return colour;
  if (std::fabs(d - 6.5) < 0.6 && !(std::fabs(x - 8) < 3 && v > 8)) return 0x7A7A7A;
  return d < 1.6 ? 0x404040 : -1;
}

long Folder(double x, double y) {
  const bool tab = x >= 1.5 && x <= 7 && y >= 2.5 && y <= 5;
  const bool body = x >= 1 && x <= 15 && y >= 4.5 && y <= 13.5;
  if (!tab && !body) return -1;
  const bool edge = x < 2 || x > 14 || y > 12.5 || (tab && y < 3.5) || (tab && !body && x > 6);
  if (edge) return 0xA0741A;
  return y > 7 ? 0xF8D568 : 0xE9B93A;
}

// ---- The lens samples ----

constexpr int kSampleWidth = 53, kSampleHeight = 79;

struct Rgb {
  double r, g, b;
};

Rgb FromHex(unsigned rgb) {
  return {static_cast<double>((rgb >> 16) & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
          static_cast<double>(rgb & 0xFF)};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Distance along the ray (x right, y up, z forward) to a post standing on the ground (y = -1)
// at (px, pz), or -1 when the ray misses it.
double HitPost(double dx, double dy, double dz, double px, double pz, double radius, double top) {
  const double a = dx * dx + dz * dz, b = -2 * (dx * px + dz * pz);
  const double c = px * px + pz * pz - radius * radius;
  const double disc = b * b - 4 * a * c;
  if (a <= 0 || disc < 0) return -1;
  const double t = (-b - std::sqrt(disc)) / (2 * a);
  const double height = t * dy;
  return t > 0 && height >= -1 && height <= top ? t : -1;
}

Rgb Scene(double dx, double dy, double dz) {
  const double norm = std::sqrt(dx * dx + dy * dy + dz * dz);
  dx /= norm, dy /= norm, dz /= norm;
  const double ground_t = dy < 0 ? -1 / dy : 1e30;
  struct Post {
    double x, z, radius, top;
    unsigned colour;
  };
  const Post posts[] = {{-1.6, 5.0, 0.35, 1.8, 0xB03A2E}, {2.0, 3.5, 0.3, 1.2, 0xF0F0F0}};
  double nearest = ground_t;
  Rgb colour{};
  bool post = false;
  for (const Post& p : posts) {
    const double t = HitPost(dx, dy, dz, p.x, p.z, p.radius, p.top);
    if (t > 0 && t < nearest) {
      nearest = t;
      // Shaded by the side of the post the ray meets.
      const double nx = (dx * t - p.x) / p.radius;
      colour = Mix(FromHex(p.colour), FromHex(0x202020), std::clamp(0.5 + 0.4 * nx, 0.0, 0.9));
      post = true;
    }
  }
  if (post) return colour;
  if (dy >= 0) {
    const double sun = std::acos(std::clamp(dx * 0.36 + dy * 0.47 + dz * 0.806, -1.0, 1.0));
    if (sun < 0.14) return FromHex(0xFFE680);
    return Mix(FromHex(0xCFE8FF), FromHex(0x2F6FCC), std::asin(dy) / (kPi / 2));
  }
  const double gx = dx * ground_t, gz = dz * ground_t;
  const bool even = (static_cast<long>(std::floor(gx)) + static_cast<long>(std::floor(gz))) % 2 == 0;
  const Rgb tile = FromHex(even ? 0x6BA34D : 0x4F7F37);
  return Mix(tile, FromHex(0x7FA36A), std::clamp((ground_t - 8) / 30, 0.0, 1.0));
}

// A sample photo through a lens: `direction` maps a point of the frame (centred, y down) to a
// ray, false outside the lens's image circle (black there). 3 x 3 samples per pixel.
wxImage Sample(const std::function<bool(double u, double v, double* d)>& direction) {
  wxImage image(kSampleWidth, kSampleHeight);
  for (int y = 0; y < kSampleHeight; ++y) {
    for (int x = 0; x < kSampleWidth; ++x) {
      Rgb sum{0, 0, 0};
      for (int sy = 0; sy < 3; ++sy) {
        for (int sx = 0; sx < 3; ++sx) {
          const double u = x + (sx + 0.5) / 3 - kSampleWidth / 2.0;
          const double v = y + (sy + 0.5) / 3 - kSampleHeight / 2.0;
          double d[3];
          if (!direction(u, v, d)) continue;
          const Rgb c = Scene(d[0], d[1], d[2]);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      }
      image.SetRGB(x, y, static_cast<unsigned char>(sum.r / 9 + 0.5),
                   static_cast<unsigned char>(sum.g / 9 + 0.5),
                   static_cast<unsigned char>(sum.b / 9 + 0.5));
    }
  }
  return image;
}

// An equidistant fisheye whose angle from the axis reaches 90 degrees at `radius` pixels.
std::function<bool(double, double, double*)> Fisheye(double radius) {
  return [radius](double u, double v, double* d) {
    const double r = std::hypot(u, v);
    if (r > radius) return false;
    const double theta = r / radius * (kPi / 2), phi = std::atan2(-v, u);
    d[0] = std::sin(theta) * std::cos(phi);
    d[1] = std::sin(theta) * std::sin(phi);
    d[2] = std::cos(theta);
    return true;
  };
}

bool Rectilinear(double u, double v, double* d) {
  const double focal = (kSampleHeight / 2.0) / std::tan(40 * kPi / 180);
  d[0] = u;
  d[1] = -v;
  d[2] = focal;
  return true;
}

}  // namespace

void AddPanelArtwork(std::vector<Picture>& out) {
  out.push_back({"pano_type_spherical", DrawShape(kIcon, kIcon, Sphere), true});
  out.push_back({"pano_type_cubic", DrawShape(kIcon, kIcon, Cube), true});
  out.push_back({"pano_type_cylindrical", DrawShape(kIcon, kIcon, Cylinder), true});
  out.push_back({"pano_type_little_planet", DrawShape(kIcon, kIcon, LittlePlanet), true});
  const auto centre = [](bool bottom, unsigned colour) {
    return DrawShape(kIcon, kIcon,
                     [=](double x, double y) { return Centre(x, y, bottom, colour); });
  };
  out.push_back({"nadir", centre(true, 0x8B5A2B), true});
  out.push_back({"zenith", centre(false, 0x2E86DE), true});
  const wxImage folder = DrawShape(kIcon, kIcon, Folder);
  out.push_back({"browse_folder", folder, true});
  out.push_back({"browse_folder_disabled", Greyed(folder), true});
  // The whole image circle; cut off at the left and right edges; the frame filled edge to
  // edge (corners at 90 degrees); an ordinary lens.
  out.push_back({"lens_circular_fisheye", Sample(Fisheye(kSampleWidth / 2.0 - 1)), false});
  out.push_back({"lens_drum_fisheye", Sample(Fisheye(36)), false});
  out.push_back({"lens_fullframe_fisheye",
                 Sample(Fisheye(std::hypot(kSampleWidth / 2.0, kSampleHeight / 2.0))), false});
  out.push_back({"lens_normal", Sample(Rectilinear), false});
}

}  // namespace VQ::Widgets::Artwork
