#include "velquin/inpaint/ceilfloor_geometry.h"

#include <vector>

namespace VQ::Inpaint::CeilFloor {

double DiscRadius(int w, int h) {
  if (w == h) return (w / 2) * 0.98;
  return std::sqrt(double(w) * w + double(h) * h) / 2;
}

int BandHeight(int angle, int panoWidth) {
  return static_cast<int>(std::floor(double(angle) * panoWidth / 360 + 0.5));
}

CubeFaceGeometry CubeFace(int panoWidth, int angle, int w, int h, bool ceiling) {
  CubeFaceGeometry geo;
  geo.face = panoWidth / 6;
  const std::int64_t e = w >= h ? geo.face : std::int64_t(w) * geo.face / h;
  geo.width = static_cast<int>(std::tan(angle * (2 * 3.14159265358979323846) / 360) * double(e));
  geo.height = static_cast<int>(std::int64_t(h) * geo.width / w);
  geo.placeX = (geo.face - geo.width) / 2 + (ceiling ? 4 : 5) * geo.face;
  geo.placeY = (geo.face - geo.height) / 2;
  geo.innerRadius = double(geo.width) / w * DiscRadius(w, h) * 0.92;
  geo.featherRadius = geo.width / w + 1;
  return geo;
}

void FeatherAlpha(std::uint8_t* alpha, const CubeFaceGeometry& geo) {
  const int f = geo.width, g = geo.height, r = geo.featherRadius;
  const std::vector<std::uint8_t> drawn(alpha, alpha + std::size_t(f) * g);
  const float window = float((2 * r + 1) * (2 * r + 1));
  const double v2 = geo.innerRadius * geo.innerRadius;
  for (int y = r; y < g - r; ++y)
    for (int x = r; x < f - r; ++x) {
      const double cx = x - f / 2.0, cy = y - f / 2.0;
      if (cx * cx + cy * cy <= v2 || drawn[std::size_t(y) * f + x] == 0) continue;
      float sum = 0;
      for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx) sum += drawn[std::size_t(yy) * f + xx];
      alpha[std::size_t(y) * f + x] = static_cast<std::uint8_t>(static_cast<int>(sum / window));
    }
}

}  // namespace VQ::Inpaint::CeilFloor
