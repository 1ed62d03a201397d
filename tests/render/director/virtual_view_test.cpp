// The director's turn of the virtual pole view: straight up for the zenith, straight down for
// anything else, with both transforms rebuilt for the view.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/support/director_test_support.h"
#include "tests/render/support/exec_test_support.h"

namespace {

using VQ::Test::MemoryFigures;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::SceneJob;

struct TurnCase {
  const char* name;
  int which;
  double pitch;
};
const TurnCase kTurns[] = {{"Zenith", 1, 90.0}, {"Nadir", 0, -90.0}, {"AnyOtherValue", 7, -90.0}};

class VirtualView : public ::testing::TestWithParam<TurnCase> {};

TEST_P(VirtualView, TurnsTowardsThePoleAndRebuildsBothTransforms) {
  const TurnCase& c = GetParam();
  MemoryFigures memory(16ull << 30);
  // Two rings at +-50 degrees reach both poles with no photo looking at either.
  SceneJob<vigra::UInt8> job(800, 400);
  for (int i = 0; i < 6; ++i) {
    job.AddPhoto(-150.0 + 60 * i, 50, 100, 120, 120);
    job.AddPhoto(-120.0 + 60 * i, -50, 100, 120, 120);
  }
  PanoDirector<vigra::UInt8> d = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  ASSERT_TRUE(d.needVirtualZenith && d.needVirtualNadir);
  // Turned the other way first, so both transforms must really be rebuilt.
  d.SetupVirtualZenithNadirView(c.which == 1 ? 0 : 1);
  EXPECT_TRUE(d.SetupVirtualZenithNadirView(c.which));
  EXPECT_EQ(d.virtualViewParams.GetPitch(), c.pitch);
  ProjParams toPano, toView;
  d.equirectParams.InitProjParams(d.virtualViewParams, toPano, 1);
  d.equirectParams.InitProjParams(d.virtualViewParams, toView, 0);
  // The view's centre looks at the pole: the top (zenith) or bottom row of the sphere.
  double x = 0, y = 0;
  ASSERT_TRUE(d.virtualToPano.ImageToPano(0.0, 0.0, x, y));
  const double edge = d.equirectParams.height * 0.5;
  EXPECT_NEAR(y, c.pitch > 0 ? -edge : edge, 1.0);
  double u = 0, v = 0, wantU = 0, wantV = 0;
  ASSERT_TRUE(d.panoToVirtual.PanoToImage(10.0, y * 0.9, u, v, true));
  ASSERT_TRUE(toView.PanoToImage(10.0, y * 0.9, wantU, wantV, true));
  EXPECT_EQ(u, wantU);
  EXPECT_EQ(v, wantV);
  double a = 0, b = 0;
  ASSERT_TRUE(toPano.ImageToPano(3.0, -2.0, a, b));
  ASSERT_TRUE(d.virtualToPano.ImageToPano(3.0, -2.0, x, y));
  EXPECT_EQ(x, a);
  EXPECT_EQ(y, b);
}
INSTANTIATE_TEST_SUITE_P(All, VirtualView, ::testing::ValuesIn(kTurns),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
