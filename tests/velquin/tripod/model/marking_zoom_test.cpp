// The marking view's zoom without a window: the twelve steps and their limits, the fit, the
// notification value, and pointer positions reaching the image after several zooms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "velquin/tripod/model/marking_zoom.h"

namespace {

using velquin::MarkingZoom;
using velquin::MarkPoint;

// A 1000 x 1000 preview in an 880 x 450 client, the dialog's usual view.
MarkingZoom DialogView() {
  MarkingZoom z(1000, 1000);
  z.OnClientSize(880, 450);
  return z;
}

struct StepCase {
  const char* name;
  int start_percent;     // reached by SetZoomPercent; 0: fit a 370 x 400 area (37 %)
  double after_in;       // scale after ZoomIn
  double after_out;      // scale after ZoomOut
};
const StepCase kSteps[] = {
    {"From100", 100, 1.5, 0.75},    {"FromFit37", 0, 0.5, 0.25},
    {"From75", 75, 1.0, 0.5},       {"From250", 250, 3.0, 2.0},
    {"From4", 4, 0.06, 0.03},       {"From6", 6, 0.12, 0.03},
    {"At800", 800, 8.0, 4.0},       {"At3", 3, 0.06, 0.03},
};
class ZoomSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomSteps, InAndOutFromAStart) {
  const StepCase& c = GetParam();
  for (bool in : {true, false}) {
    MarkingZoom z = DialogView();
    if (c.start_percent == 0) {
      z.BestFit(370, 400);
    } else {
      z.SetZoomPercent(c.start_percent);
    }
    if (in) {
      z.ZoomIn();
    } else {
      z.ZoomOut();
    }
    EXPECT_DOUBLE_EQ(z.Scale(), in ? c.after_in : c.after_out) << (in ? "in" : "out");
    EXPECT_FALSE(z.IsBestFit());
  }
}
INSTANTIATE_TEST_SUITE_P(All, ZoomSteps, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MarkingZoom, TheLimitsStopTheStepsButTheValueIsStillReported) {
  MarkingZoom z = DialogView();
  z.SetZoomPercent(800);
  ASSERT_TRUE(z.CanZoomIn()) << "at 800 % the wheel still asks for a step in";
  EXPECT_FALSE(z.ZoomIn().has_value());
  EXPECT_DOUBLE_EQ(z.Scale(), 8.0);
  EXPECT_DOUBLE_EQ(z.EventValue(), 800.0);
  const std::size_t steps = z.Steps().size();
  z.SetZoomPercent(3);
  EXPECT_EQ(z.Steps().size(), steps + 1);
  EXPECT_FALSE(z.CanZoomOut()) << "0.03 against its single-precision self";
  EXPECT_FALSE(z.ZoomOut().has_value());
  EXPECT_EQ(z.GetZoomPercent(), 3);
}

TEST(MarkingZoom, FitSetsTheModeAndTheNotificationSaysMinusOne) {
  MarkingZoom z = DialogView();
  ASSERT_TRUE(z.BestFit(880, 450).has_value());
  EXPECT_DOUBLE_EQ(z.Scale(), 0.45);
  EXPECT_TRUE(z.IsBestFit());
  EXPECT_DOUBLE_EQ(z.EventValue(), -1.0);
  EXPECT_EQ(z.GetZoomPercent(), 45);
  // A step leaves the mode; the value is the percentage again.
  z.ZoomIn();
  EXPECT_DOUBLE_EQ(z.Scale(), 0.5);
  EXPECT_DOUBLE_EQ(z.EventValue(), 50.0);
}

TEST(MarkingZoom, AStepInAtEightHundredInFitModeKeepsTheScaleAndLeavesTheMode) {
  // A 100 x 50 picture in an 800 x 400 client fits at exactly 8.
  MarkingZoom z(100, 50);
  z.OnClientSize(800, 400);
  z.BestFit(800, 400);
  ASSERT_DOUBLE_EQ(z.Scale(), 8.0);
  ASSERT_TRUE(z.IsBestFit());
  EXPECT_FALSE(z.ZoomIn().has_value());
  EXPECT_FALSE(z.IsBestFit());
  EXPECT_DOUBLE_EQ(z.Scale(), 8.0);
}

TEST(MarkingZoom, TheImageCentreKeepsItsPlaceInTheClientArea) {
  MarkingZoom z = DialogView();
  EXPECT_DOUBLE_EQ(z.Origin().x, -60);
  EXPECT_DOUBLE_EQ(z.Origin().y, -275);
  for (int percent : {150, 25, 800, 3, 100}) {
    z.SetZoomPercent(percent);
    const double s = z.Scale();
    EXPECT_NEAR((z.Origin().x + 500) * s, 440, 1e-9) << percent;
    EXPECT_NEAR((z.Origin().y + 500) * s, 225, 1e-9) << percent;
  }
  // Each step records its ratio and the whole-unit shift of the origin.
  MarkingZoom one = DialogView();
  const auto step = one.ZoomIn();
  ASSERT_TRUE(step.has_value());
  EXPECT_DOUBLE_EQ(step->ratio, 1.5);
  EXPECT_DOUBLE_EQ(step->dx, -146);  // -206.67 - (-60), truncated
  EXPECT_DOUBLE_EQ(step->dy, -75);
}

TEST(MarkingZoom, PointerPositionsReachTheSameImagePixelsAfterSeveralZooms) {
  // A client pixel over image pixel P, wherever the zooms put the image, maps back to P; the
  // whole-unit shifts leave less than a pixel per step.
  const std::vector<std::vector<int>> sequences = {
      {}, {150}, {150, 200}, {50, 75, 400}, {-1, 0, 0}, {800, 12, 100}};
  const MarkPoint probes[] = {{0, 0}, {500, 500}, {999, 999}, {250, 740}};
  for (const auto& seq : sequences) {
    MarkingZoom z = DialogView();
    for (int p : seq) {
      if (p == -1) {
        z.BestFit(880, 450);
      } else if (p == 0) {
        z.ZoomIn();
      } else {
        z.SetZoomPercent(p);
      }
    }
    for (const MarkPoint& image : probes) {
      const double s = z.Scale();
      const MarkPoint frame =
          z.DeviceToFrame((image.x + z.Origin().x) * s, (image.y + z.Origin().y) * s);
      EXPECT_NEAR(frame.x, image.x + z.Origin().x, 1e-9);
      const MarkPoint back = z.FrameToImage(frame, 880, 450);
      const double tolerance = static_cast<double>(seq.size());
      EXPECT_LE(std::fabs(back.x - image.x), tolerance) << seq.size() << " zooms";
      EXPECT_LE(std::fabs(back.y - image.y), tolerance) << seq.size() << " zooms";
    }
  }
}

TEST(MarkingZoom, ASizeEventCentresTheImageAndKeepsTheScale) {
  MarkingZoom z = DialogView();
  z.SetZoomPercent(200);
  z.OnClientSize(801, 601);
  EXPECT_DOUBLE_EQ(z.Origin().x, 400 - 500);
  EXPECT_DOUBLE_EQ(z.Origin().y, 300 - 500);
  EXPECT_DOUBLE_EQ(z.Scale(), 2.0);
  EXPECT_EQ(z.Steps().size(), 1u);
}

}  // namespace
