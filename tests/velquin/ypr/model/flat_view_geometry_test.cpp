// The flat preview's geometry without a display: best fit, zoom about an anchor, preset and
// wheel steps, panning, the limit bars with their crop rectangle, and the hover states.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "velquin/ypr/model/flat_view_geometry.h"

namespace {

using namespace bn_panostitch::common_gui;

// Both sizes go in before ZoomToFit, since the fit takes the smaller of the two client-to-image
// ratios: 400 / 2000 against 400 / 1000 gives 0.2.
FlatViewGeometry Fitted(int cw, int ch, int iw, int ih, bool standard = true) {
  FlatViewGeometry g;
  if (standard) g.UseStandardZoomPresets();
  g.SetClientSize(cw, ch);
  g.SetImageSize(iw, ih);
  g.ZoomToFit();
  return g;
}

// The rectangle is in window pixels with y down; the quad runs from -1 to 1 over the client with y
// up. The side that limits the fit stops at 0.9999 instead of 1, and when both sides fit exactly,
// as in SameShape, only the horizontal one does.
struct FitCase {
  const char* name;
  int cw, ch, iw, ih;
  ViewRect rect;
  float quadRight, quadTop;
  double scale;
};
// GoogleTest finds this overload by argument lookup, so a failing case prints its name and not the
// bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
const FitCase kFits[] = {
    {"WideImageInSquare", 400, 400, 2000, 1000, {0, 100, 400, 200}, 0.9999f, 0.5f, 0.2},
    {"WideClient", 800, 200, 1000, 500, {200, 0, 400, 200}, 0.5f, 0.9999f, 0.4},
    {"SameShape", 600, 300, 1200, 600, {0, 0, 600, 300}, 0.9999f, 1.0f, 0.5},
    {"Truncated", 333, 500, 1000, 500, {0, 166, 333, 166}, 0.9999f, 0.333f, 0.333},
};

class BestFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(BestFit, CentresTheImageAtTheLargestWholeSize) {
  const FitCase& c = GetParam();
  const FlatViewGeometry g = Fitted(c.cw, c.ch, c.iw, c.ih);
  EXPECT_EQ(g.imageRect(), c.rect);
  EXPECT_EQ(g.fitRect(), c.rect);
  EXPECT_FLOAT_EQ(g.quadRight(), c.quadRight);
  EXPECT_FLOAT_EQ(g.quadTop(), c.quadTop);
  EXPECT_FLOAT_EQ(g.quadLeft(), -c.quadRight);
  EXPECT_FLOAT_EQ(g.quadBottom(), -c.quadTop);
  EXPECT_DOUBLE_EQ(g.offsetX(), c.rect.x);
  EXPECT_DOUBLE_EQ(g.offsetY(), c.rect.y);
  EXPECT_DOUBLE_EQ(g.scale(), double(c.rect.width) / c.iw);
  EXPECT_NEAR(g.scale(), c.scale, 1e-9);
  EXPECT_TRUE(g.fitMode());
}

INSTANTIATE_TEST_SUITE_P(All, BestFit, ::testing::ValuesIn(kFits),
                         [](const auto& i) { return std::string(i.param.name); });

// At the fit the anchor (130, 170) lies on image point (650, 350). At 0.75 the offsets must
// therefore become 130 - 487.5 = -357.5 and 170 - 262.5 = -92.5.
TEST(Zoom, KeepsTheImagePointUnderTheAnchor) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  const int ax = 130, ay = 170;
  const double ix = (ax - g.offsetX()) / g.scale(), iy = (ay - g.offsetY()) / g.scale();
  ASSERT_TRUE(g.SetZoom(75, ax, ay));
  EXPECT_DOUBLE_EQ(g.scale(), 0.75);
  EXPECT_NEAR((ax - g.offsetX()) / g.scale(), ix, 1e-9);
  EXPECT_NEAR((ay - g.offsetY()) / g.scale(), iy, 1e-9);
  EXPECT_FALSE(g.fitMode());
  // The quad follows the offsets: its left edge is where the image's left edge is drawn.
  EXPECT_FLOAT_EQ(g.quadLeft(), float((g.offsetX() - 200) / 200));
  // Window rows count downwards and the quad's y upwards, so the bottom edge is subtracted from
  // the half height of 200.
  EXPECT_FLOAT_EQ(g.quadBottom(), float((200 - g.offsetY() - 1000 * 0.75) / 200));
  // Clipped to the client area.
  EXPECT_EQ(g.imageRect(), (ViewRect{0, 0, 400, 400}));
}

// The fitted image covers rows 100 to 299, so an anchor at row 50 has no image point to hold
// still. The refusal must leave both the scale and the fit mode alone. Without an image no anchor
// can be valid.
TEST(Zoom, NeedsTheAnchorOnTheImage) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  EXPECT_FALSE(g.SetZoom(75, 200, 50)) << "above the image";
  EXPECT_DOUBLE_EQ(g.scale(), 0.2);
  EXPECT_TRUE(g.fitMode());
  FlatViewGeometry empty;
  EXPECT_FALSE(empty.SetZoom(75, 0, 0));
}

// PresetAbove and PresetBelow give 0 when there is no preset on that side, while WheelPreset is
// clamped to the table and so always gives a real percentage here.
struct PresetCase {
  const char* name;
  int clientWidth;  // of a 1000 x 500 image in a client 400 high: the fit is width / 1000
  int above, below, wheelUp, wheelDown, wheelUp3;
};
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }
const PresetCase kPresets[] = {
    // One step up from between two presets goes to the second preset above.
    {"BetweenPresets37", 370, 50, 25, 75, 25, 150},
    {"OnPreset50", 500, 75, 25, 75, 25, 150},
    {"Below3", 20, 3, 0, 6, 3, 25},
};

class Presets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(Presets, StepFromTheCurrentZoom) {
  const PresetCase& c = GetParam();
  const FlatViewGeometry g = Fitted(c.clientWidth, 400, 1000, 500);
  EXPECT_EQ(g.PresetAbove(), c.above);
  EXPECT_EQ(g.PresetBelow(), c.below);
  // The wheel counts from the first preset that is not below the current zoom. At 37 % that is 50,
  // so one step up gives 75 and one down gives 25; at exactly 50 % the starting point is the same.
  EXPECT_EQ(g.WheelPreset(1), c.wheelUp);
  EXPECT_EQ(g.WheelPreset(-1), c.wheelDown);
  EXPECT_EQ(g.WheelPreset(3), c.wheelUp3);
  EXPECT_EQ(g.WheelPreset(-100), 3) << "held at the first preset";
  EXPECT_EQ(g.WheelPreset(100), 150) << "held at the last preset";
}

INSTANTIATE_TEST_SUITE_P(All, Presets, ::testing::ValuesIn(kPresets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Presets, NothingAboveTheLastOne) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  ASSERT_TRUE(g.SetZoom(150, 200, 200));
  EXPECT_EQ(g.PresetAbove(), 0);
  EXPECT_EQ(g.PresetBelow(), 100);
  EXPECT_EQ(g.PresetAt(0), 3);
  EXPECT_EQ(g.PresetAt(8), 0);
  // Without UseStandardZoomPresets the table is this even one, so a geometry that needs the 3 to
  // 150 steps has to ask for them.
  FlatViewGeometry initial;
  EXPECT_EQ(initial.zoomPresets(), (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160}));
}

// The offsets move by the pointer's travel since StartPan: (0, 100) plus (30, 20) gives (30, 120).
// The quad follows at once, (30 - 200) / 200 = -0.85, but the image rectangle is brought up to
// date by EndPan.
TEST(Pan, MovesTheImageAndSettlesItsRectangleAtTheEnd) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  g.StartPan(100, 150);
  g.PanTo(130, 170);
  EXPECT_DOUBLE_EQ(g.offsetX(), 30);
  EXPECT_DOUBLE_EQ(g.offsetY(), 120);
  EXPECT_FALSE(g.fitMode());
  EXPECT_EQ(g.imageRect(), (ViewRect{0, 100, 400, 200})) << "until the pan ends";
  EXPECT_FLOAT_EQ(g.quadLeft(), -0.85f);
  g.EndPan();
  // The image now spans columns 30 to 429, and the client's edge at 400 cuts its width to 370.
  EXPECT_EQ(g.imageRect(), (ViewRect{30, 120, 370, 200}));
  // Distances from the image's corner are divided by the scale: 99 / 0.2 = 495 and 5 / 0.2 = 25.
  EXPECT_EQ(g.ClientToImage(30 + 99, 120 + 5), (ViewPoint{495, 25}));
}

// A bar is a grab area of 20 rows centred on its line, so the ceiling line at row 100 is caught
// from row 90 on. BarAt answers 0 for the ceiling, 1 for the floor and -1 for neither.
TEST(LimitBars, LieOnTheImageEdgesAtFirst) {
  const FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  EXPECT_FLOAT_EQ(g.ceilLine(), 0.5f);
  EXPECT_FLOAT_EQ(g.floorLine(), -0.5f);
  EXPECT_EQ(g.ceilBar(), (ViewRect{0, 90, 400, 20}));
  EXPECT_EQ(g.floorBar(), (ViewRect{0, 290, 400, 20}));
  EXPECT_EQ(g.BarAt(200, 95), 0);
  EXPECT_EQ(g.BarAt(200, 305), 1);
  EXPECT_EQ(g.BarAt(200, 200), -1);
}

TEST(LimitBars, DragsGiveTheCropRectangle) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);  // 0.2 window pixels per image pixel
  g.StartLimitDrag(0, 100);
  g.DragLimit(100 + 50);  // 50 window rows = 250 image rows = 25 %
  g.EndLimitDrag();
  EXPECT_DOUBLE_EQ(g.ceilPercent(), 25);
  g.StartLimitDrag(1, 300);
  g.DragLimit(300 - 20);  // -10 %
  g.EndLimitDrag();
  EXPECT_DOUBLE_EQ(g.floorPercent(), 90);
  // The limits stand at rows 250 and 900, and the rectangle's height is two less than their
  // distance: 650 - 2 = 648.
  EXPECT_EQ(g.LimitRect(), (ViewRect{0, 250, 2000, 648}));
  EXPECT_FLOAT_EQ(g.ceilLine(), 0.25f);
  // The next drag starts where this one ended.
  g.StartLimitDrag(0, 150);
  g.DragLimit(140);
  // The percentage is current during the drag, before EndLimitDrag: 10 window rows up are 50 image
  // rows, so 25 becomes 20.
  EXPECT_DOUBLE_EQ(g.ceilPercent(), 20);
}

TEST(LimitBars, StopAtTheImageEdges) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  g.StartLimitDrag(1, 300);
  g.DragLimit(5000);
  g.EndLimitDrag();
  EXPECT_DOUBLE_EQ(g.floorPercent(), 100);
  g.StartLimitDrag(0, 100);
  g.DragLimit(-5000);
  EXPECT_DOUBLE_EQ(g.ceilPercent(), 0);
  EXPECT_EQ(g.LimitRect(), (ViewRect{0, 0, 2000, 998}));
}

TEST(LimitBars, CrossedBarsKeepARectangleOfOneRowAtLeast) {
  FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  g.StartLimitDrag(0, 100);
  // Unclamped, 290 window rows would be 1450 image rows or 145 %. The dragged bar has to stop
  // short of the other one, otherwise the crop height would be zero or negative.
  g.DragLimit(390);  // far below the floor
  g.EndLimitDrag();
  EXPECT_LT(g.ceilPercent(), g.floorPercent());
  EXPECT_GE(g.LimitRect().height, 1);
  g.StartLimitDrag(1, 300);
  g.DragLimit(0);  // far above the ceiling
  g.EndLimitDrag();
  EXPECT_LT(g.ceilPercent(), g.floorPercent());
  const ViewRect r = g.LimitRect();
  EXPECT_GE(r.height, 1);
  EXPECT_LE(r.y + r.height, 1000);
}

// State 0 is outside the image, 1 is on it and 2 is on a limit bar. The cursor is a change to
// make, not the cursor in force, so kUnchanged goes with transitions that need no new shape.
struct HoverCase {
  const char* name;
  int state;
  bool showLimits, onBar, onImage;
  int next;
  HoverCursor cursor;
};
void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.name; }
// A bar wins over the image beneath it, but only while the limits are shown; with them hidden,
// onBar has no effect and onImage alone decides.
const HoverCase kHovers[] = {
    {"OutsideToBar", 0, true, true, true, 2, HoverCursor::kSizeNS},
    {"OutsideToImage", 0, true, false, true, 1, HoverCursor::kUnchanged},
    {"OutsideStays", 0, true, false, false, 0, HoverCursor::kUnchanged},
    {"ImageToBar", 1, true, true, true, 2, HoverCursor::kSizeNS},
    {"ImageToOutside", 1, true, false, false, 0, HoverCursor::kArrow},
    {"ImageStays", 1, true, false, true, 1, HoverCursor::kUnchanged},
    {"BarToImage", 2, true, false, true, 1, HoverCursor::kArrow},
    {"BarToOutside", 2, true, false, false, 0, HoverCursor::kArrow},
    {"BarStays", 2, true, true, true, 2, HoverCursor::kUnchanged},
    {"NoLimitsOutsideOnBar", 0, false, true, true, 1, HoverCursor::kUnchanged},
    {"NoLimitsImageOnBar", 1, false, true, true, 1, HoverCursor::kUnchanged},
    {"NoLimitsOffTheImage", 0, false, true, false, 0, HoverCursor::kUnchanged},
};

class Hover : public ::testing::TestWithParam<HoverCase> {};

TEST_P(Hover, FollowsTheTable) {
  const HoverCase& c = GetParam();
  const HoverStep s = NextHover(c.state, c.showLimits, c.onBar, c.onImage);
  EXPECT_EQ(s.state, c.next);
  EXPECT_EQ(s.cursor, c.cursor);
}

INSTANTIATE_TEST_SUITE_P(All, Hover, ::testing::ValuesIn(kHovers),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Overlays, SpanTheirFractionOfTheImageQuad) {
  const FlatViewGeometry g = Fitted(400, 400, 2000, 1000);
  // The fractions are left, top, right and bottom, measured from the image's top left corner. The
  // quad is 1 high from 0.5 down, so top 0.5 lands at 0 and bottom 1.0 at -0.5.
  const Quad q = g.OverlayQuad({0.25, 0.5, 0.75, 1.0});
  EXPECT_FLOAT_EQ(q.left, -0.9999f + 1.9998f * 0.25f);
  EXPECT_FLOAT_EQ(q.right, -0.9999f + 1.9998f * 0.75f);
  EXPECT_FLOAT_EQ(q.top, 0.0f);
  EXPECT_FLOAT_EQ(q.bottom, -0.5f);
}

TEST(ClipToClient, CutsAtTheEdgesAndEmptiesWhatIsOutside) {
  EXPECT_EQ(ClipToClient({-10, -5, 50, 30}, 40, 20), (ViewRect{0, 0, 40, 20}));
  // The rectangle starts at column 45, past the width of 40. The result is the all-zero rectangle,
  // not an empty one that keeps a position.
  EXPECT_EQ(ClipToClient({45, 0, 10, 10}, 40, 20), ViewRect{});
}

}  // namespace
