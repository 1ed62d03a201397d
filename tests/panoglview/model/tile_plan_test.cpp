/*
 * Turns fixed image sizes into texture grids and cylinder angles and compares them with
 * hand-worked numbers, with no window or GL context. Tables drive the tests for cube strips,
 * bordered tiles and GL version strings, while the plain cylinder grid and the field-of-view sums
 * have tests of their own. Each test calls the planning functions directly on its own input, so no
 * state is shared and the order of the tests does not matter.
 */
#include "panoglview/model/tile_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace VQ::PanoGLView;

// The expected plan for a strip of six square faces. For Wide600 the face is the shorter side,
// 100; three tiles of 32 fit along it, which gives 6 x 3 x 3 = 54 textures and a scaled face of 3
// x 32 = 96.
struct StripCase {
  const char* name;
  int width, height;
  int tile, per_side, textures, scaled_face;
  bool side_by_side;
};
const StripCase kStrips[] = {
    {"Wide6144", 6144, 1024, 512, 2, 24, 1024, true},
    {"Wide1536", 1536, 256, 128, 2, 24, 256, true},
    {"Wide600", 600, 100, 32, 3, 54, 96, true},
    {"Stacked", 512, 3072, 256, 2, 24, 512, false},
};
class CubeStrip : public ::testing::TestWithParam<StripCase> {};
TEST_P(CubeStrip, TilesPerFace) {
  const StripCase& c = GetParam();
  const CubePlan plan = PlanCube(c.width, c.height);
  EXPECT_EQ(plan.faceSize, std::min(c.width, c.height));
  EXPECT_EQ(plan.tileSize, c.tile);
  EXPECT_EQ(plan.tilesPerSide, c.per_side);
  EXPECT_EQ(plan.TextureCount(), c.textures);
  EXPECT_EQ(plan.ScaledFace(), c.scaled_face);
  EXPECT_EQ(plan.sideBySide, c.side_by_side);
  // Faces follow one another along the long side, so face f starts f face sizes from the origin,
  // in x for a wide strip and in y for a stacked one.
  for (int f = 0; f < 6; ++f) {
    const PixelRect r = plan.Face(f);
    EXPECT_TRUE(r.IsInside(c.width, c.height)) << "face " << f;
    EXPECT_EQ(c.side_by_side ? r.x : r.y, f * plan.faceSize);
  }
}
INSTANTIATE_TEST_SUITE_P(All, CubeStrip, ::testing::ValuesIn(kStrips),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CubeStrip, AShortStripLacksItsLastFaces) {
  const CubePlan plan = PlanCube(500, 100);  // room for five faces
  // Face 4 spans 400 to 500 and just fits, while face 5 would start at 500. PlanCube returns a
  // plan all the same, so a caller has to test each face against the image.
  EXPECT_TRUE(plan.Face(4).IsInside(500, 100));
  EXPECT_FALSE(plan.Face(5).IsInside(500, 100));
}

TEST(CubeStrip, TileSizeSteps) {
  // Pairs of face size and tile size, taken on both sides of the steps at 128, 256, 512 and 1024.
  // A face of 31 still gets 32, so a tile can be larger than its face.
  const int sizes[][2] = {{31, 32},   {127, 32},  {128, 64},  {255, 64},  {256, 128},
                          {511, 128}, {512, 256}, {1023, 256}, {1024, 512}, {8000, 512}};
  for (const auto& s : sizes) EXPECT_EQ(CubeTileSize(s[0]), s[1]) << "face " << s[0];
}

struct BorderCase {
  const char* name;
  int width, height;
  int across, down, cw, ch;
};
// Content is the length divided by the tile count, rounded down: 4096 / 17 gives 240 and 2048 / 9
// gives 227. ExactTile needs two tiles a side because one tile holds at most 255 pixels of
// content.
const BorderCase kBordered[] = {
    {"Sphere4096", 4096, 2048, 17, 9, 240, 227},
    {"Sphere16000", 16000, 8000, 63, 32, 253, 250},
    {"OneTile", 200, 100, 1, 1, 200, 100},
    {"ExactTile", 256, 256, 2, 2, 128, 128},
    {"JustOver", 257, 255, 2, 1, 128, 255},
};
class BorderedTiles : public ::testing::TestWithParam<BorderCase> {};
TEST_P(BorderedTiles, CountsAndContent) {
  const BorderCase& c = GetParam();
  const BorderedPlan plan = PlanBorderedTiles(c.width, c.height);
  EXPECT_EQ(plan.tilesAcross, c.across);
  EXPECT_EQ(plan.tilesDown, c.down);
  EXPECT_EQ(plan.contentW, c.cw);
  EXPECT_EQ(plan.contentH, c.ch);
  // A tile's content and its next pixel always fit before the border texel.
  EXPECT_LE(plan.contentW, kBorderedTileSize - 1);
  EXPECT_LE(plan.contentH, kBorderedTileSize - 1);
  // Rounding down can leave pixels over, 4096 - 17 x 240 = 16 for Sphere4096, but the grid must
  // not reach past the image.
  EXPECT_LE(plan.tilesAcross * plan.contentW, c.width);
  EXPECT_LE(plan.tilesDown * plan.contentH, c.height);
}
INSTANTIATE_TEST_SUITE_P(All, BorderedTiles, ::testing::ValuesIn(kBordered),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PlainCylinder, ScaledToWholeTiles) {
  const PlainCylinderPlan plan = PlanPlainCylinder(1000, 300);
  EXPECT_EQ(plan.scaledW, 896);
  EXPECT_EQ(plan.scaledH, 256);  // 300 x 896 / 1000 = 268, less 268 mod 64
  EXPECT_EQ(plan.tileW, 128);
  EXPECT_EQ(plan.tileH, 64);
  EXPECT_EQ(plan.tilesAcross, 7);
  EXPECT_EQ(plan.tilesDown, 4);
}

TEST(PlainCylinder, TooSmallForOneTileIsEmpty) {
  EXPECT_TRUE(PlanPlainCylinder(100, 50).IsEmpty());
  // The width is enough here, but 60 x 896 / 1000 is about 53, less than one tile of 64.
  EXPECT_TRUE(PlanPlainCylinder(1000, 60).IsEmpty());
  EXPECT_TRUE(PlanPlainCylinder(0, 0).IsEmpty());
}

TEST(Cylinder, HfovOutsideTheCircleIsAFullTurn) {
  const double cases[][2] = {{0, 360}, {400, 360}, {-20, 360}, {360, 360}, {120, 120}, {0.5, 0.5}};
  for (const auto& c : cases) EXPECT_EQ(NormalisedHfov(c[0]), c[1]) << c[0];
}

TEST(Cylinder, VerticalFieldAndModelHeight) {
  // 4000 x 1000 over 180 degrees: the image is 1000 / (4000 / pi) = pi / 4 radius units high.
  EXPECT_NEAR(2.0 * CylinderHalfVFovDegrees(4000, 1000, 180.0), 42.88, 0.01);
  EXPECT_NEAR(CylinderHalfHeight(4000, 1000, 180.0, 1), 3.14159265 / 8.0, 1e-6);
  // The half angle is the one under the model's top edge.
  EXPECT_NEAR(std::tan(CylinderHalfVFovDegrees(4000, 1000, 180.0) * 3.14159265 / 180.0),
              CylinderHalfHeight(4000, 1000, 180.0, 1), 1e-6);
}

struct VersionCase {
  const char* name;
  const char* text;
  bool recent;
};
const VersionCase kVersions[] = {
    {"Old110Build", "1.1.0 build 1234", false},
    {"Old10", "1.0", false},
    {"Gl12", "1.2", true},
    {"Gl212", "2.1.2", true},
    {"Gl460", "4.6.0", true},
    {"Mesa", "4.5 (Compatibility Profile) Mesa 22.3.6", true},
    {"OnlyLeadCounts", "1.1 Mesa 2.1", false},
    {"Gl410", "4.1.0", true},
};
class GLVersion : public ::testing::TestWithParam<VersionCase> {};
TEST_P(GLVersion, ClampToEdgeNeeds12) {
  EXPECT_EQ(IsGLVersionRecentEnough(GetParam().text), GetParam().recent) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(All, GLVersion, ::testing::ValuesIn(kVersions),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
