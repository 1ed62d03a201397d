#pragma once
// How a panorama image becomes many small textures, free of GL: the cube faces' tile size,
// the bordered 256-texel tiles of spheres and cylinders, the small canvas's plain cylinder
// tiles, the cylinder's geometry and the driver-version rule that picks the wrap mode.
// Plain functions, usable from any thread.
#include <string>

namespace VQ::PanoGLView {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool IsInside(int image_width, int image_height) const;
};

// Six square faces (front, right, back, left, top, bottom) side by side when the strip is
// wider than high, else stacked. Each face is scaled to a multiple of its tile.
struct CubePlan {
  int faceSize = 0;      // edge of one face in the strip
  int tileSize = 0;      // 32 .. 512 texels
  int tilesPerSide = 0;  // tiles across and down one face
  bool sideBySide = true;
  int ScaledFace() const { return tilesPerSide * tileSize; }
  int TextureCount() const { return 6 * tilesPerSide * tilesPerSide; }
  PixelRect Face(int face) const;
};
int CubeTileSize(int face_size);
CubePlan PlanCube(int width, int height);

// Bordered tiles: each 256 x 256 texture holds cw x ch pixels of the source plus a border.
inline constexpr int kBorderedTileSize = 256;
struct BorderedPlan {
  int tilesAcross = 0;  // B
  int tilesDown = 0;    // C
  int contentW = 0;     // cw
  int contentH = 0;     // ch
  int TileCount() const { return tilesAcross * tilesDown; }
  double TexExtentS() const { return double(contentW) / kBorderedTileSize; }
  double TexExtentT() const { return double(contentH) / kBorderedTileSize; }
};
BorderedPlan PlanBorderedTiles(int width, int height);

// The small canvas's cylinder: the image scaled to multiples of 128 x 64, one texture per tile.
struct PlainCylinderPlan {
  int scaledW = 0;
  int scaledH = 0;
  int tileW = 0;
  int tileH = 0;
  int tilesAcross = 0;
  int tilesDown = 0;
  bool IsEmpty() const { return tilesAcross <= 0 || tilesDown <= 0; }
};
PlainCylinderPlan PlanPlainCylinder(int width, int height);

// A horizontal field of view outside (0, 360] becomes 360.
double NormalisedHfov(double hfov);
// atan(height pi hfov / (width 360)), degrees: half the vertical field of view of a cylinder.
double CylinderHalfVFovDegrees(int width, int height, double hfov);
// Half the height of the cylinder model around a viewer at the centre (radius units).
float CylinderHalfHeight(int width, int height, double hfov, int radius);

// The driver's version text is recent enough for clamp-to-edge wrapping (OpenGL 1.2): only its
// leading run of digits and points counts (at most 31 characters).
bool IsGLVersionRecentEnough(const std::string& version_text);

}  // namespace VQ::PanoGLView
