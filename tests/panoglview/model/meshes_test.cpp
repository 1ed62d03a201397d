#include "panoglview/model/meshes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace VQ::PanoGLView;
constexpr double kPi = 3.14159265358979323846;

double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
std::array<double, 3> P(const MeshVertex& v) { return {v.x, v.y, v.z}; }
std::array<double, 3> Sub(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Seen from the eye at the origin: > 0 when the triangle runs counter-clockwise on screen (the
// side OpenGL calls front).
double Facing(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
  return -Dot(Cross(Sub(P(b), P(a)), Sub(P(c), P(a))), P(a));
}

// Angle from the image's left edge and elevation of a world direction, in degrees; spheres are
// drawn turned by 180 degrees about y.
struct ImageAngles {
  double a, e;
};
ImageAngles OfWorld(double x, double y, double z) {
  double a = std::atan2(-x, z) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  return {a, std::atan2(y, std::hypot(x, z)) * 180.0 / kPi};
}

TEST(SphereMesh, ConstantsOfA4096Sphere) {
  const SphereMesh m = MakeSphereMesh(PlanBorderedTiles(4096, 2048), false);
  EXPECT_EQ(m.quadsPerTileH, 8);
  EXPECT_EQ(m.quadsPerTileV, 8);
  EXPECT_DOUBLE_EQ(m.tileAngleH, 2 * kPi / 17);
  EXPECT_DOUBLE_EQ(m.tileAngleV, kPi / 9);
  EXPECT_DOUBLE_EQ(m.texExtentS, 240.0 / 256.0);
  EXPECT_DOUBLE_EQ(m.texExtentT, 227.0 / 256.0);
  EXPECT_DOUBLE_EQ(MakeSphereMesh(PlanBorderedTiles(4096, 2048), true).tileAngleH, kPi / 17);
}

// Every vertex shows, through its texture coordinates, the image point lying in its direction.
struct SphereCase {
  const char* name;
  int width, height;
  bool half;
};
const SphereCase kSpheres[] = {{"Sphere", 4096, 2048, false},
                               {"HalfSphere", 1000, 1000, true},
                               {"SmallSphere", 300, 150, false}};
class SphereVertices : public ::testing::TestWithParam<SphereCase> {};
TEST_P(SphereVertices, TextureMatchesDirection) {
  const SphereCase& c = GetParam();
  const BorderedPlan plan = PlanBorderedTiles(c.width, c.height);
  const SphereMesh m = MakeSphereMesh(plan, c.half);
  const double span = c.half ? 180.0 : 360.0;
  const double w = plan.tilesAcross * plan.contentW, h = plan.tilesDown * plan.contentH;
  for (int j = 0; j < m.tilesDown; ++j) {
    for (int k = 0; k < m.tilesAcross; ++k) {
      for (int n = 0; n < m.quadsPerTileV; ++n) {
        const auto strip = SphereRowStrip(m, j, k, n);
        ASSERT_EQ(strip.size(), 2u * (m.quadsPerTileH + 1));
        for (std::size_t i = 0; i < strip.size(); ++i) {
          const MeshVertex& v = strip[i];
          ASSERT_NEAR(std::sqrt(Dot(P(v), P(v))), 1.0, 1e-6);
          // Drawn turned by 180 degrees about y.
          const ImageAngles got = OfWorld(-v.x, v.y, -v.z);
          const double x = k * plan.contentW + v.s * kBorderedTileSize;
          const double y = j * plan.contentH + v.t * kBorderedTileSize;
          const double want_a = x / w * span;
          if (std::abs(v.y) < 0.999) {  // longitude is undefined at the poles
            ASSERT_NEAR(std::fmod(got.a - want_a + 540.0, 360.0) - 180.0, 0.0, 1e-3)
                << "tile " << j << "," << k << " vertex " << i;
          }
          ASSERT_NEAR(got.e, 90.0 - y / h * 180.0, 1e-3) << "tile " << j << "," << k;
        }
        // Each quad of the strip faces the viewer inside (back faces are culled).
        for (std::size_t i = 0; i + 2 < strip.size(); i += 2) {
          // Both triangles of the quad (one is empty at a pole).
          const double f = Facing(strip[i], strip[i + 1], strip[i + 3]) +
                           Facing(strip[i], strip[i + 3], strip[i + 2]);
          ASSERT_GT(f, 0.0) << "tile " << j << "," << k << " row " << n << " quad " << i / 2;
        }
      }
    }
  }
}
INSTANTIATE_TEST_SUITE_P(All, SphereVertices, ::testing::ValuesIn(kSpheres),
                         [](const auto& i) { return std::string(i.param.name); });

// The centre of each face, and which image angle it shows.
TEST(CubeMesh, FacesSurroundTheEyeInStripOrder) {
  struct Centre {
    double x, y, z;
  };
  const Centre want[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) {
    const auto q = CubeTileQuad(f, 0, 0, 1, 1);
    ASSERT_EQ(q.size(), 4u);
    const double cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2, cz = (q[0].z + q[2].z) / 2;
    EXPECT_NEAR(cx, want[f].x, 1e-6) << "face " << f;
    EXPECT_NEAR(cy, want[f].y, 1e-6) << "face " << f;
    EXPECT_NEAR(cz, want[f].z, 1e-6) << "face " << f;
    // Texture (0,0), (1,0), (1,1), (0,1) in that order; clockwise from inside, as front faces
    // are culled.
    EXPECT_EQ(q[1].s, 1.f);
    EXPECT_EQ(q[2].t, 1.f);
    EXPECT_LT(Facing(q[0], q[1], q[2]), 0.0) << "face " << f;
  }
  // The front face shows angle 180 (the middle of a sphere), the right face 270.
  EXPECT_NEAR(OfWorld(0, 0, -1).a, 180.0, 1e-9);
  EXPECT_NEAR(OfWorld(1, 0, 0).a, 270.0, 1e-9);
}

// Where two faces meet, the edge pixels of both lie on the same line, in the same order.
TEST(CubeMesh, NeighbouringFacesShareTheirEdges) {
  const int n = 3;
  auto corner = [&](int face, int row, int col, int which) { return CubeTileQuad(face, row, col, n, n)[which]; };
  auto same = [](const MeshVertex& a, const MeshVertex& b) {
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.z - b.z) < 1e-6;
  };
  for (int i = 0; i < n; ++i) {
    // Side faces continue to the right: the right edge (vertices 1, 2) of the last column of
    // face f is the left edge (vertices 0, 3) of the first column of face f + 1.
    for (int f = 0; f < 4; ++f) {
      const int g = (f + 1) % 4;
      EXPECT_TRUE(same(corner(f, i, n - 1, 1), corner(g, i, 0, 0))) << f << "->" << g;
      EXPECT_TRUE(same(corner(f, i, n - 1, 2), corner(g, i, 0, 3))) << f << "->" << g;
    }
    // The top face's bottom edge meets the front face's top edge; the bottom face's top edge its
    // bottom edge; both run left to right like the front.
    EXPECT_TRUE(same(corner(4, n - 1, i, 3), corner(0, 0, i, 0)));
    EXPECT_TRUE(same(corner(4, n - 1, i, 2), corner(0, 0, i, 1)));
    EXPECT_TRUE(same(corner(5, 0, i, 0), corner(0, n - 1, i, 3)));
    EXPECT_TRUE(same(corner(5, 0, i, 1), corner(0, n - 1, i, 2)));
    // Their left edges lie on the left face's side.
    EXPECT_EQ(corner(4, i, 0, 0).x, -1.f);
    EXPECT_EQ(corner(5, i, 0, 0).x, -1.f);
  }
}

TEST(CylinderMesh, TilesCoverTheFieldAndTheHeight) {
  CylinderMesh m;
  m.tilesAcross = 4;
  m.tilesDown = 2;
  m.halfHeight = 0.5f;
  m.hfov = 120.0;
  m.texExtentS = 240.0 / 256.0;
  m.texExtentT = 200.0 / 256.0;
  const auto first = CylinderTileQuads(m, 0, 0);
  const auto last = CylinderTileQuads(m, 1, 3);
  ASSERT_EQ(first.size(), 64u);
  // Image left edge at angle 0 (straight behind the start view), top at +half height.
  EXPECT_NEAR(first[3].x, 0.0, 1e-6);
  EXPECT_NEAR(first[3].z, 1.0, 1e-6);
  EXPECT_FLOAT_EQ(first[3].y, 0.5f);
  EXPECT_FLOAT_EQ(first[0].s, static_cast<float>(m.texExtentS / 16));
  EXPECT_FLOAT_EQ(first[1].t, static_cast<float>(m.texExtentT));
  // Image right edge at 120 degrees, bottom at -half height; texture up to the extents.
  const MeshVertex& end = last[last.size() - 3];
  EXPECT_NEAR(OfWorld(end.x, 0, end.z).a, 120.0, 1e-4);
  EXPECT_FLOAT_EQ(end.y, -0.5f);
  EXPECT_FLOAT_EQ(end.s, static_cast<float>(m.texExtentS));
  // Clockwise from inside, as front faces are culled.
  EXPECT_LT(Facing(first[0], first[1], first[2]), 0.0);
}

}  // namespace
