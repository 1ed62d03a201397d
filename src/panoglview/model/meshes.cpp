/*
 * Computes vertices for drawing a tiled panorama on a sphere, a cube or a cylinder seen from the
 * inside. For spheres, MakeSphereMesh first turns a tile plan into angles and quad counts, and
 * SphereRowStrip then builds one row of one tile from them. Cube and cylinder tiles are built in a
 * single call from their tile counts or mesh description. Neighbouring tiles meet because their
 * edges follow from the tile index, and no state is kept.
 */
#include "panoglview/model/meshes.h"

#include <cmath>

namespace VQ::PanoGLView {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Latitude runs downwards here: -pi/2 gives y = +1, the top of the sphere, hence the minus before
// the sine.
MeshVertex SphereVertex(double s, double t, double lon, double lat) {
  return {static_cast<float>(s), static_cast<float>(t),
          static_cast<float>(std::cos(lon) * std::cos(lat)), static_cast<float>(-std::sin(lat)),
          static_cast<float>(std::sin(lon) * std::cos(lat))};
}

}  // namespace

SphereMesh MakeSphereMesh(const BorderedPlan& plan, bool half_sphere) {
  SphereMesh mesh;
  mesh.tilesAcross = plan.tilesAcross;
  mesh.tilesDown = plan.tilesDown;
  // With no tiles the quad counts and angles stay 0, and the divisions by b and c are not reached.
  if (plan.tilesAcross <= 0 || plan.tilesDown <= 0) return mesh;
  const int b = plan.tilesAcross;
  const int c = plan.tilesDown;
  // Rounded up so that a full turn has at least 128 quads: 3 tiles get 43 each, 129 in total. A
  // half sphere keeps the same count over half the angle.
  mesh.quadsPerTileH = (kSphereSegments + b - 1) / b;
  mesh.quadsPerTileV = (kSphereSegments + 2 * c - 1) / (2 * c);
  mesh.tileAngleH = (half_sphere ? kPi : 2.0 * kPi) / b;
  mesh.tileAngleV = kPi / c;
  mesh.quadAngleH = mesh.tileAngleH / mesh.quadsPerTileH;
  mesh.quadAngleV = mesh.tileAngleV / mesh.quadsPerTileV;
  mesh.texExtentS = plan.TexExtentS();
  mesh.texExtentT = plan.TexExtentT();
  return mesh;
}

std::vector<MeshVertex> SphereRowStrip(const SphereMesh& mesh, int tile_row, int tile_col,
                                       int n) {
  std::vector<MeshVertex> strip;
  strip.reserve(2 * (mesh.quadsPerTileH + 1));
  const double lat0 = tile_row * mesh.tileAngleV - kPi / 2.0;
  const double lat_n = lat0 + n * mesh.quadAngleV;
  const double lat_n1 = lat0 + (n + 1) * mesh.quadAngleV;
  const double t_n = mesh.texExtentT * n / mesh.quadsPerTileV;
  const double t_n1 = mesh.texExtentT * (n + 1) / mesh.quadsPerTileV;
  for (int l = 0; l <= mesh.quadsPerTileH; ++l) {
    // Longitude runs backwards from the tile's right edge, so s starts at texExtentS and falls to
    // 0. With 4 tiles on a full sphere, column 0 goes from 0 to -pi/2.
    const double lon = (tile_col + 1) * mesh.tileAngleH - kPi / 2.0 - l * mesh.quadAngleH;
    const double s = mesh.texExtentS * (1.0 - double(l) / mesh.quadsPerTileH);
    strip.push_back(SphereVertex(s, t_n1, lon, lat_n1));
    strip.push_back(SphereVertex(s, t_n, lon, lat_n));
  }
  return strip;
}

std::vector<MeshVertex> CubeTileQuad(int face, int tile_row, int tile_col, int tiles_across,
                                     int tiles_down) {
  const float a = 2.f / tiles_across;
  const float b = 2.f / tiles_down;
  const float u = tile_col * a - 1.f;  // along s from -1
  const float v = 1.f - tile_row * b;  // along t from +1
  // Position of texture (s, t) in tile units: origin plus s along the face's s axis, t along its
  // t axis (each face's table row).
  auto at = [&](float s, float t) -> MeshVertex {
    const float ps = s * a;
    const float pt = t * b;
    // Faces 0 to 3 form a closed ring: the edge where s ends on one is where s starts on the next,
    // for example x = 1, z = -1 between faces 0 and 1. Changing one sign opens a seam.
    switch (face) {
      case 0: return {s, t, u + ps, v - pt, -1.f};
      case 1: return {s, t, 1.f, v - pt, u + ps};
      case 2: return {s, t, -(u + ps), v - pt, 1.f};
      case 3: return {s, t, -1.f, v - pt, -(u + ps)};
      case 4: return {s, t, u + ps, 1.f, v - pt};
      default: return {s, t, u + ps, -1.f, -(v - pt)};
    }
  };
  return {at(0.f, 0.f), at(1.f, 0.f), at(1.f, 1.f), at(0.f, 1.f)};
}

std::vector<MeshVertex> CylinderTileQuads(const CylinderMesh& mesh, int tile_row, int tile_col) {
  std::vector<MeshVertex> quads;
  if (mesh.tilesAcross <= 0 || mesh.tilesDown <= 0 || mesh.slices <= 0) return quads;
  quads.reserve(4 * mesh.slices);
  const float d = 2.f * mesh.halfHeight / mesh.tilesDown;
  const float step = static_cast<float>(mesh.hfov * kPi / 180.0) / mesh.tilesAcross;
  const float top = mesh.halfHeight - tile_row * d;
  const float bottom = top - d;
  const float r = static_cast<float>(mesh.radius);
  const float ts = static_cast<float>(mesh.texExtentS);
  const float tt = static_cast<float>(mesh.texExtentT);
  for (int l = 0; l < mesh.slices; ++l) {
    // Angles come from the slice index rather than a running sum, so the last a1 of a tile equals
    // the first a0 of the next. The float cast matters, since l / slices in integers would be 0.
    const float a0 = (float(l) / mesh.slices + tile_col) * step;
    const float a1 = (float(l + 1) / mesh.slices + tile_col) * step;
    const float s0 = ts * l / mesh.slices;
    const float s1 = ts * (l + 1) / mesh.slices;
    quads.push_back({s1, 0.f, -r * std::sin(a1), top, r * std::cos(a1)});
    quads.push_back({s1, tt, -r * std::sin(a1), bottom, r * std::cos(a1)});
    quads.push_back({s0, tt, -r * std::sin(a0), bottom, r * std::cos(a0)});
    quads.push_back({s0, 0.f, -r * std::sin(a0), top, r * std::cos(a0)});
  }
  return quads;
}

}  // namespace VQ::PanoGLView
