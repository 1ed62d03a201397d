/*
 * Works out how an image is cut into texture tiles for cubes, bordered tiles and plain cylinders,
 * along with the cylinder's proportions and a check of the GL version text. The planners use
 * integer arithmetic on the image size and return plans by value. For an empty image the bordered
 * and plain cylinder planners return an untouched plan, so callers must expect that.
 */
#include "panoglview/model/tile_plan.h"

#include <algorithm>
#include <cmath>

namespace VQ::PanoGLView {

namespace {

constexpr double kPi = 3.14159265358979323846;

// For a tile size T, extents 2T and 2T + 1 both get 3 tiles. The content of a tile, extent /
// tiles, therefore stays at T - 1 or less.
int BorderedTilesFor(int extent) {
  const int tiles = (extent + kBorderedTileSize - 1) / kBorderedTileSize;
  // An exact multiple gets one more tile, so a tile's content plus its next pixel fits.
  return extent % kBorderedTileSize == 0 ? tiles + 1 : tiles;
}

int PowerOfTwoAtLeast(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

bool PixelRect::IsInside(int image_width, int image_height) const {
  return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= image_width &&
         y + height <= image_height;
}

PixelRect CubePlan::Face(int face) const {
  if (sideBySide) return {face * faceSize, 0, faceSize, faceSize};
  return {0, face * faceSize, faceSize, faceSize};
}

int CubeTileSize(int s) {
  if (s > 1023) return 512;
  if (s > 511) return 256;
  if (s > 255) return 128;
  if (s >= 128) return 64;
  return 32;
}

CubePlan PlanCube(int width, int height) {
  CubePlan plan;
  plan.faceSize = std::max(0, std::min(width, height));
  plan.tileSize = CubeTileSize(plan.faceSize);
  // Counts whole tiles: a face of 300 has tiles of 128 and gets 2 per side, and a face below 32
  // gets 0.
  plan.tilesPerSide = plan.faceSize / plan.tileSize;
  plan.sideBySide = width > height;
  return plan;
}

BorderedPlan PlanBorderedTiles(int width, int height) {
  BorderedPlan plan;
  if (width <= 0 || height <= 0) return plan;
  plan.tilesAcross = BorderedTilesFor(width);
  plan.tilesDown = BorderedTilesFor(height);
  plan.contentW = width / plan.tilesAcross;
  plan.contentH = height / plan.tilesDown;
  return plan;
}

PlainCylinderPlan PlanPlainCylinder(int width, int height) {
  PlainCylinderPlan plan;
  if (width <= 0 || height <= 0) return plan;
  plan.scaledW = width - width % 128;
  // The product is formed in 64 bits because height times width can exceed an int. A 1000 x 500
  // image becomes 896 x 448, which is 7 by 7 tiles of 128 x 64.
  const int h = static_cast<int>(static_cast<long long>(height) * plan.scaledW / width);
  plan.scaledH = h - h % 64;
  if (plan.scaledW <= 0 || plan.scaledH <= 0) return plan;
  plan.tileW = PowerOfTwoAtLeast(std::min(plan.scaledW, 128));
  plan.tileH = PowerOfTwoAtLeast(std::min(plan.scaledH, 64));
  plan.tilesAcross = (plan.scaledW + plan.tileW - 1) / plan.tileW;
  plan.tilesDown = (plan.scaledH + plan.tileH - 1) / plan.tileH;
  return plan;
}

double NormalisedHfov(double hfov) { return (hfov <= 0.0 || hfov > 360.0) ? 360.0 : hfov; }

// The tangent is half the image height over the radius at which its width spans hfov. A 3600 x 600
// image over 360 degrees gives 0.524, about 27.6 degrees.
double CylinderHalfVFovDegrees(int width, int height, double hfov) {
  return std::atan(height * kPi * hfov / (width * 360.0)) * 180.0 / kPi;
}

float CylinderHalfHeight(int width, int height, double hfov, int radius) {
  const float arc = static_cast<float>(hfov * kPi * radius / 180.0);
  return static_cast<float>(height * arc / (2.0 * width));
}

bool IsGLVersionRecentEnough(const std::string& version_text) {
  std::string lead;
  for (char c : version_text) {
    if (lead.size() >= 31 || !((c >= '0' && c <= '9') || c == '.')) break;
    lead.push_back(c);
  }
  const auto has = [&](const char* s) { return lead.find(s) != std::string::npos; };
  // The exclusions are needed because "2.1.0" also contains "1.0". Text that does not start with a
  // digit or dot leaves lead empty and counts as recent.
  const bool old = (has("1.0") || has("1.1")) && !has("2.1") && !has("3.1") && !has("4.1");
  return !old;
}

}  // namespace VQ::PanoGLView
