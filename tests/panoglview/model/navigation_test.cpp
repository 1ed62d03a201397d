/*
 * Checks the view arithmetic of the panorama windows without opening one: limits, key and drag
 * speeds, wheel steps, the start view and the shown text. A ViewGeometry carries the current
 * angles and client size, and the movement functions return a delta for the caller to add, so a
 * refused movement shows as 0 in its component. LimitMemory, WheelAccumulator and Navigator carry
 * state from call to call, so the order of calls matters in the tests that use them.
 */
#include "panoglview/model/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "panoglview/model/tile_plan.h"

namespace {

using namespace VQ::PanoGLView;

ViewGeometry View(double pan, double tilt, double fov, int w, int h) {
  return {pan, tilt, fov, double(w) / h, w, h};
}

// The range starts at -180 and is as wide as the image: -180 + 120 = -60. The first argument is
// half the vertical field and bounds the tilt on both sides.
TEST(Limits, CylinderOf120DegreesSpansMinus180ToMinus60) {
  const PanoViewLimits l = CylinderLimits(14.67, 120.0);
  EXPECT_DOUBLE_EQ(l.pan.min, -180.0);
  EXPECT_DOUBLE_EQ(l.pan.max, -60.0);
  EXPECT_DOUBLE_EQ(l.tilt.min, -14.67);
  EXPECT_DOUBLE_EQ(l.fov.max, 179.0);
  EXPECT_TRUE(l.ContainsPan(-120.0));
  EXPECT_FALSE(l.ContainsPan(-60.0));  // strict
  EXPECT_FALSE(l.ContainsPan(0.0));
}

TEST(Limits, RangesThatWrapAndUnsetBounds) {
  // A minimum above the maximum means a range across +-180: 170 to 180 and -180 to -170, so 0 lies
  // outside.
  PanoAngleRange wrapped{170.0, -170.0};
  EXPECT_TRUE(wrapped.ContainsAngle(175.0));
  EXPECT_TRUE(wrapped.ContainsAngle(-175.0));
  EXPECT_FALSE(wrapped.ContainsAngle(0.0));
  PanoAngleRange unset;
  EXPECT_TRUE(unset.ContainsAngle(-179.9));
  // ContainsAngle leaves out -180 even with no bound set, while Contains, which does not treat its
  // value as an angle on a circle, takes even 1e9.
  EXPECT_FALSE(unset.ContainsAngle(-180.0));
  EXPECT_TRUE(unset.Contains(1e9));
  PanoAngleRange up_to{kUnsetAngle, 10.0};
  EXPECT_TRUE(up_to.Contains(-1e9));
  EXPECT_FALSE(up_to.Contains(10.5));
}

// A cylinder of hfov 120 (4000 x 1000): the view's left edge just inside the pan range.
class CylinderAtItsLeftEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const double half_v = CylinderHalfVFovDegrees(4000, 1000, 120.0);
    limits_ = CylinderLimits(half_v, 120.0);
    view_ = View(0, 0, 20, 600, 400);
    // Turn until the top-left pixel shows pan -179.
    const double left = DisplayedPan(ScreenToAngles(view_, 0, 0).lon);
    // Turning the view moves its corner by the same amount, so the difference between -179 and the
    // corner's pan at view pan 0 is the turn needed. That leaves one degree before the limit at
    // -180.
    view_.pan = WrapPan(view_.pan + (-179.0 - left));
    ASSERT_NEAR(DisplayedPan(ScreenToAngles(view_, 0, 0).lon), -179.0, 1e-6);
  }
  PanoViewLimits limits_;
  ViewGeometry view_;
  LimitMemory memory_;
};

TEST_F(CylinderAtItsLeftEnd, LeftwardPanStopsWhileTheTiltApplies) {
  // Three degrees to the left would bring the corner from -179 to -182, past the end. The
  // components are judged apart, so the refused pan does not take the tilt with it.
  const PanoViewAngles d = LimitedDelta(view_, limits_, {-3.0, 2.0, 0.0}, memory_);
  EXPECT_EQ(d.pan, 0.0);
  EXPECT_EQ(d.tilt, 2.0);
}

TEST_F(CylinderAtItsLeftEnd, ReversingMovesAtOnce) {
  // The result is dropped on purpose: the call is here so that memory_ has seen a refused move
  // before the direction is reversed.
  LimitedDelta(view_, limits_, {-3.0, 0.0, 0.0}, memory_);
  const PanoViewAngles d = LimitedDelta(view_, limits_, {3.0, 0.0, 0.0}, memory_);
  EXPECT_EQ(d.pan, 3.0);
  // A key's leftward step comes wrapped to 360 - x and stops the same way.
  EXPECT_EQ(LimitedDelta(view_, limits_, {357.0, 0.0, 0.0}, memory_).pan, 0.0);
}

TEST_F(CylinderAtItsLeftEnd, TiltAndZoomStopAtTheImageEdges) {
  // The top edge sits 10 degrees up; the image ends at 14.67.
  EXPECT_EQ(LimitedDelta(view_, limits_, {0.0, -4.0, 0.0}, memory_).tilt, -4.0);
  // Negative tilt looks up: 10 + 4 = 14 stays below 14.67, but 10 + 5 = 15 does not, and the step
  // is refused whole instead of being cut to 4.67.
  EXPECT_EQ(LimitedDelta(view_, limits_, {0.0, -5.0, 0.0}, memory_).tilt, 0.0);
  // Zooming out would push the left edge past -180.
  EXPECT_EQ(LimitedDelta(view_, limits_, {0.0, 0.0, 4.0}, memory_).fov, 0.0);
  // Narrowing from 20 to 16 draws the edges inward and passes. Widening to 24 would have moved the
  // left edge out by about 2.9 degrees, with one degree left.
  EXPECT_EQ(LimitedDelta(view_, limits_, {0.0, 0.0, -4.0}, memory_).fov, -4.0);
}

TEST(Limits, UnsetBoundsLetEveryMovePass) {
  LimitMemory memory;
  // The sums, tilt 100 and fov 140, are beyond what UnlimitedDelta lets through; with unset bounds
  // LimitedDelta adds no stop of its own.
  const PanoViewAngles d = LimitedDelta(View(123, 40, 90, 500, 320), PanoViewLimits(),
                                        {30.0, 60.0, 50.0}, memory);
  EXPECT_EQ(d.pan, 30.0);
  EXPECT_EQ(d.tilt, 60.0);
  EXPECT_EQ(d.fov, 50.0);
}

// One start view and step with the tilt and fov expected back. The bounds are strict and a step
// that reaches one is dropped: 89 + 1 = 90 gives 0, as does 1.2 - 0.2 = 1. The wide end is
// measured across, (110 + 10) x 1.5 = 180, while 119.9 x 1.5 = 179.85 passes.
struct StopCase {
  const char* name;
  double tilt, fov;
  PanoViewAngles delta;
  double want_tilt, want_fov;
};
// Aspect 1.5 throughout.
const StopCase kStops[] = {
    {"TiltKept", 88, 60, {0, 1.5, 0}, 1.5, 0},
    {"TiltToNinety", 89, 60, {0, 1.0, 0}, 0, 0},
    {"TiltPastMinusNinety", -89, 60, {0, -2.0, 0}, 0, 0},
    {"ZoomToOneDegree", 60, 1.2, {0, 0, -0.2}, 0, 0},
    {"ZoomKept", 0, 1.2, {0, 0, -0.1}, 0, -0.1},
    {"WideToHundredEighty", 0, 110, {0, 0, 10}, 0, 0},
    {"WideKept", 0, 110, {0, 0, 9.9}, 0, 9.9},
};
class NoLimits : public ::testing::TestWithParam<StopCase> {};
TEST_P(NoLimits, Stops) {
  const StopCase& c = GetParam();
  PanoViewAngles d = c.delta;
  d.pan = 77.0;
  const PanoViewAngles got = UnlimitedDelta(View(10, c.tilt, c.fov, 600, 400), d);
  EXPECT_EQ(got.pan, 77.0) << "the pan always moves";
  EXPECT_DOUBLE_EQ(got.tilt, c.want_tilt);
  EXPECT_DOUBLE_EQ(got.fov, c.want_fov);
}
INSTANTIATE_TEST_SUITE_P(All, NoLimits, ::testing::ValuesIn(kStops),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Sampling, ColumnsAndRows) {
  EXPECT_EQ(SampleColumns(1), (std::vector<int>{0}));
  EXPECT_EQ(SampleColumns(2), (std::vector<int>{0, 1}));
  EXPECT_EQ(SampleColumns(5), (std::vector<int>{0, 2, 4}));
  // The step matches 599 / 2 = 299 in whole numbers, so the third sample is 598, one short of the
  // last column.
  EXPECT_EQ(SampleColumns(600), (std::vector<int>{0, 299, 598}));
  EXPECT_EQ(SampleRows(1), (std::vector<int>{0}));
  EXPECT_EQ(SampleRows(400), (std::vector<int>{0, 399}));
}

TEST(Keys, LeftAndRightTogetherMakeAFullTurn) {
  HeldMovements held;
  held.panLeft = held.panRight = true;
  // Left adds 360 - 0.45 and right adds 0.45, so the two do not cancel to 0 but sum to 360, which
  // WrapPan removes.
  const PanoViewAngles d = AddHeldMovements({}, held, 60.0, 1.5, kImmersiveRates);
  EXPECT_DOUBLE_EQ(d.pan, 360.0);
  EXPECT_DOUBLE_EQ(WrapPan(30.0 + d.pan), 30.0);
}

struct RateCase {
  const char* name;
  HeldMovements held;
  NavigationRates rates;
  PanoViewAngles want;  // fov 60, aspect 1.5
};
// The arguments run zoom in, zoom out, pan left, pan right, tilt up, tilt down; the rows of kRates
// rely on this order.
HeldMovements Held(bool zi, bool zo, bool pl, bool pr, bool tu, bool td) {
  HeldMovements h;
  h.zoomIn = zi; h.zoomOut = zo; h.panLeft = pl; h.panRight = pr; h.tiltUp = tu; h.tiltDown = td;
  return h;
}
// The steps scale with fov 60, the pan also with the aspect. Immersive: zoom 0.015 x 60 = 0.9, pan
// 0.005 x 60 x 1.5 = 0.45, tilt 0.005 x 60 = 0.3. The small preview uses 0.003 for zoom and pan,
// giving 0.18 and 0.27, but tilts at the same 0.3.
const RateCase kRates[] = {
    {"ImmersiveZoomIn", Held(1, 0, 0, 0, 0, 0), kImmersiveRates, {0, 0, -0.9}},
    {"ImmersiveZoomOut", Held(0, 1, 0, 0, 0, 0), kImmersiveRates, {0, 0, 0.9}},
    {"ImmersiveLeft", Held(0, 0, 1, 0, 0, 0), kImmersiveRates, {360 - 0.45, 0, 0}},
    {"ImmersiveRightDown", Held(0, 0, 0, 1, 0, 1), kImmersiveRates, {0.45, 0.3, 0}},
    {"SmallZoomIn", Held(1, 0, 0, 0, 0, 0), kSmallPreviewRates, {0, 0, -0.18}},
    {"SmallRight", Held(0, 0, 0, 1, 0, 0), kSmallPreviewRates, {0.27, 0, 0}},
    {"SmallUp", Held(0, 0, 0, 0, 1, 0), kSmallPreviewRates, {0, -0.3, 0}},
};
class HeldRates : public ::testing::TestWithParam<RateCase> {};
TEST_P(HeldRates, PerTick) {
  const RateCase& c = GetParam();
  const PanoViewAngles d = AddHeldMovements({}, c.held, 60.0, 1.5, c.rates);
  EXPECT_NEAR(d.pan, c.want.pan, 1e-12);
  EXPECT_NEAR(d.tilt, c.want.tilt, 1e-12);
  EXPECT_NEAR(d.fov, c.want.fov, 1e-12);
}
INSTANTIATE_TEST_SUITE_P(All, HeldRates, ::testing::ValuesIn(kRates),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Drag, RatesGrowWithTheDistance) {
  // 600 x 400 client, fov 60: ln(1 + 2 x 60 / 400) x 15 across.
  PanoViewAngles d = DragDelta(60, 0, 600, 400, 60.0);
  EXPECT_NEAR(d.pan, std::log(1.3f) * 15.0, 1e-6);
  EXPECT_EQ(d.tilt, 0.0);
  // The smaller component counts double.
  d = DragDelta(-30, 90, 600, 400, 60.0);
  EXPECT_NEAR(d.tilt, std::log(1.3f) * 15.0, 1e-6);
  // Here the doubled smaller part wins: 2 x 30 / 400 = 0.15 gives a pan of about 4.19, against a
  // tilt of 3.94 from 2 x 90 / 600 = 0.3.
  EXPECT_NEAR(d.pan, -2.0 * std::log(1.15f) * 15.0, 1e-6);
  d = DragDelta(0, -10, 600, 400, 60.0);
  EXPECT_LT(d.tilt, 0.0);
  EXPECT_EQ(d.pan, 0.0);
}

TEST(Drag, CursorFollowsTheDirection) {
  const struct {
    int dx, dy;
    NavCursor want;
  } cases[] = {{5, 5, NavCursor::DownRight}, {5, 0, NavCursor::Right}, {5, -5, NavCursor::UpRight},
               {-5, -5, NavCursor::UpLeft},  {-5, 5, NavCursor::DownLeft}, {-5, 0, NavCursor::Left},
               {0, -5, NavCursor::Up},       {0, 5, NavCursor::Down},  {0, 0, NavCursor::UpLeft}};
  // The third argument is the cursor in use; with no offset, as in the last case, it is returned
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(DragCursor(c.dx, c.dy, NavCursor::UpLeft), c.want);
}

TEST(Wheel, ZeroDeltaCountsAs120AndEachNotchIsOneStep) {
  WheelAccumulator wheel;
  double fov = 60.0;
  for (int i = 0; i < 3; ++i) {
    const int step = wheel.Feed(-120, 0);
    ASSERT_EQ(step, 1) << "notch " << i;
    // A step of 1 widens by 5 % of the current field, so the notches compound: 60, 63, 66.15,
    // 69.46.
    fov += WheelZoomDelta(step, fov);
  }
  EXPECT_NEAR(fov, 60.0 * 1.05 * 1.05 * 1.05, 1e-12);
  // Half a notch is kept until the second half completes it. Positive rotation gives -1, which
  // zooms in.
  EXPECT_EQ(wheel.Feed(60, 120), 0);
  EXPECT_EQ(wheel.Feed(60, 120), -1);
  EXPECT_EQ(WheelZoomDelta(-1, 60.0), -3.0);
}

TEST(Wheel, ABigTurnStepsOnceAnEvent) {
  WheelAccumulator wheel;
  EXPECT_EQ(wheel.Feed(-360, 120), 1);
  // One step uses up 120 of the turn: -360 + 120 = -240, enough for two more calls with no
  // rotation of their own.
  EXPECT_EQ(wheel.pending(), -240);
  EXPECT_EQ(wheel.Feed(0, 120), 1) << "a later mouse event takes the next step";
  EXPECT_EQ(wheel.Feed(0, 120), 1);
  EXPECT_EQ(wheel.Feed(0, 120), 0);
}

TEST(Navigator, KeysDragAndTheTimer) {
  Navigator nav(kImmersiveRates);
  nav.KeyDown(NavKey::Left);
  nav.KeyDown(NavKey::Shift);
  EXPECT_TRUE(nav.held().panLeft && nav.held().zoomIn);
  // KeyUp returns true when neither a held movement nor a drag needs the timer any longer.
  EXPECT_FALSE(nav.KeyUp(NavKey::Left)) << "Shift still held";
  EXPECT_TRUE(nav.KeyUp(NavKey::Shift));
  nav.KeyDown(NavKey::Down);
  nav.KeyDown(NavKey::Space);
  // Space drops the held movements, though Down has not been released.
  EXPECT_FALSE(nav.held().Any());
  EXPECT_TRUE(nav.KeyUp(NavKey::Space));

  nav.KeyDown(NavKey::Up);
  nav.LeftDown(100, 100);
  EXPECT_FALSE(nav.held().Any()) << "a press clears the held movements";
  EXPECT_FALSE(nav.KeyUp(NavKey::Up)) << "the drag keeps the timer";
  nav.MouseAt(160, 100);
  EXPECT_EQ(nav.dragDx(), 60);
  const PanoViewAngles tick = nav.TickDelta(View(0, 0, 60, 600, 400));
  // The offset of 60 pixels from the press gives the same tick as in the drag test, about 3.94
  // degrees; the Up key adds nothing, as the press cleared it.
  EXPECT_NEAR(tick.pan, std::log(1.3f) * 15.0, 1e-6);
  EXPECT_TRUE(nav.LeftUp());
  nav.MouseAt(300, 300);
  EXPECT_EQ(nav.dragDx(), 60) << "no drag after the release";
  EXPECT_EQ(nav.TickDelta(View(0, 0, 60, 600, 400)).pan, 0.0);
}

TEST(Navigator, MoveUsesTheLimitsOnlyWhenEnabled) {
  Navigator nav(kImmersiveRates);
  // The arguments come in pairs with the maximum first: pan, tilt, fov. Swapped pan values would
  // describe a wrapped range instead.
  nav.SetLimits(-60, -180, 10, -10, 179, 1);
  EXPECT_DOUBLE_EQ(nav.limits().pan.max, -60);
  EXPECT_DOUBLE_EQ(nav.limits().tilt.min, -10);
  EXPECT_DOUBLE_EQ(nav.limits().fov.min, 1);
  const ViewGeometry v = View(0, 0, 60, 600, 400);  // looks at pan 0: outside {-180, -60}
  EXPECT_EQ(nav.Move(v, {5, 0, 0}).pan, 5.0);
  // The third argument applies the limits to this one call, while they are still switched off for
  // the navigator.
  EXPECT_EQ(nav.Move(v, {5, 0, 0}, true).pan, 0.0);
  nav.EnableLimits(true);
  EXPECT_EQ(nav.Move(v, {5, 0, 0}).pan, 0.0);
}

TEST(StartView, CentredAndNarrowedIntoTheLimits) {
  const PanoViewLimits cyl = CylinderLimits(14.67, 120.0);
  const StartView v = ViewWithinLimits(cyl, 75.0, 1.5);
  EXPECT_DOUBLE_EQ(v.pan, -120.0);
  EXPECT_DOUBLE_EQ(v.tilt, 0.0);
  // The narrowest of the fields decides: the image height 2 x 14.67 = 29.34 is less than 120 / 1.5
  // = 80 and the current 75. 0.8 of it is about 23.5.
  EXPECT_DOUBLE_EQ(v.fov, 0.8 * 29.34);
  // A pan range across +-180.
  const StartView w = ViewWithinLimits(PanoViewLimits({170, -170}, {}, {}), 75.0, 1.0);
  // The range is 20 degrees wide with its middle at 180, written as -180; 0.8 x 20 / 1.0 = 16.
  EXPECT_DOUBLE_EQ(w.pan, -180.0);
  EXPECT_DOUBLE_EQ(w.fov, 16.0);
  // Nothing set: centre 0, fov 0.8 of the current one.
  const StartView n = ViewWithinLimits(PanoViewLimits(), 50.0, 1.5);
  EXPECT_EQ(n.pan, 0.0);
  EXPECT_DOUBLE_EQ(n.fov, 40.0);
}

TEST(Resize, SmallPreviewKeepsNarrowingItsField) {
  const PanoViewLimits none;
  const double wider = SmallPreviewFovAfterResize(75.0, 500.0 / 320, 640.0 / 320, none);
  EXPECT_NEAR(wider, 58.59, 0.01);
  const double back = SmallPreviewFovAfterResize(wider, 640.0 / 320, 500.0 / 320, none);
  // Going back to the old size does not restore 75: the field is multiplied by the smaller aspect
  // over the larger one both ways, 75 to 58.59 to 45.78.
  EXPECT_NEAR(back, wider * (500.0 / 640.0), 1e-9);
  PanoViewLimits min_fov;
  min_fov.SetFovMin(60.0);
  EXPECT_EQ(SmallPreviewFovAfterResize(75.0, 500.0 / 320, 640.0 / 320, min_fov), 60.0);
  // With no minimum set, the field still may not fall below 1 degree.
  EXPECT_EQ(FovWithinMinimum(0.5, none), 1.0);
  EXPECT_EQ(FovWithinMinimum(30.0, none), 30.0);
}

TEST(ShownView, CentreAndHorizontalField) {
  const ShownView s = ShownViewOf(View(0, 0, 75, 500, 320));
  EXPECT_NEAR(s.fov, 100.34, 0.01);
  EXPECT_EQ(FormatShownView(s), "PAN:0, Tilt:0, Fov:100");
  const ShownView t = ShownViewOf(View(30, 10, 60, 500, 320));
  EXPECT_NEAR(t.pan, 30.0, 1e-9);
  EXPECT_NEAR(t.tilt, -10.0, 1e-9);
  // -0.4 must print as 0, not -0, and the halves go to the even number: 12.5 to 12 and, below,
  // 100.5 to 100.
  EXPECT_EQ(FormatShownView({-0.4, 12.5, 90.0}), "PAN:0, Tilt:12, Fov:90");
  EXPECT_EQ(FormatShownView({-179.6, -45.0, 100.5}), "PAN:-180, Tilt:-45, Fov:100");
}

}  // namespace
