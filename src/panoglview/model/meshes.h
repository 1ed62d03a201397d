#pragma once
// The meshes the canvases draw their textures on, free of GL: vertex lists in the order they
// are sent. Usable from any thread.
#include <vector>

#include "panoglview/model/tile_plan.h"

namespace VQ::PanoGLView {

struct MeshVertex {
  float s, t;     // texture coordinates
  float x, y, z;  // position
};

// Sphere (and half sphere) of radius 1: 128 longitude quads around a full sphere, 64 down.
inline constexpr int kSphereSegments = 128;
struct SphereMesh {
  int tilesAcross = 0;
  int tilesDown = 0;
  int quadsPerTileH = 0;
  int quadsPerTileV = 0;
  double tileAngleH = 0.0;  // radians
  double tileAngleV = 0.0;
  double quadAngleH = 0.0;
  double quadAngleV = 0.0;
  double texExtentS = 1.0;
  double texExtentT = 1.0;
};
SphereMesh MakeSphereMesh(const BorderedPlan& plan, bool half_sphere);
// Row `n` of tile (row, column) as one quad strip: for each of the quadsPerTileH + 1 columns the
// vertex on the lower edge of the row, then the one on its upper edge.
std::vector<MeshVertex> SphereRowStrip(const SphereMesh& mesh, int tile_row, int tile_col,
                                       int n);

// Cube of half-edge 1 around the eye: tile (row, column) of a face as one quad.
std::vector<MeshVertex> CubeTileQuad(int face, int tile_row, int tile_col, int tiles_across,
                                     int tiles_down);

// Cylinder: `slices` quads across each tile; texture coordinates up to (extent_s, extent_t).
struct CylinderMesh {
  int tilesAcross = 0;
  int tilesDown = 0;
  int slices = 16;
  float halfHeight = 0.f;
  int radius = 1;
  double hfov = 360.0;  // degrees
  double texExtentS = 1.0;
  double texExtentT = 1.0;
};
// The quads of tile (row, column), four vertices each.
std::vector<MeshVertex> CylinderTileQuads(const CylinderMesh& mesh, int tile_row, int tile_col);

}  // namespace VQ::PanoGLView
