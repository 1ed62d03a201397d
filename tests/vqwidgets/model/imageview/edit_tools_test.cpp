#include "vqwidgets/model/imageview/edit_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace W = VQ::Widgets;

// A 1000 x 1000 image exactly filling a 1000 x 1000 client at zoom z (the origin is then
// (1000 z - 1000) / 2 on both axes).
W::ViewGeometry Square(double z) {
  W::ViewGeometry g;
  g.image_width = g.image_height = 1000;
  g.client_width = g.client_height = 1000;
  g.zoom = z;
  return g;
}

struct CircleCase {
  const char* name;
  double zoom;
  double dx, dy;  // image pixels from the centre (500, 500)
  int code;
};
// Radius 100.
const CircleCase kCircle[] = {
    // 3 pixels outside the line, 50 right of the vertical axis.
    {"OnTheLineAwayFromTheAxes", 1, 50, -std::sqrt(103.0 * 103.0 - 50.0 * 50.0), 2048},
    {"EastHandle", 1, 100, 0, 256},
    {"WestHandle", 1, -100, 0, 256},
    {"NorthHandle", 1, 0, -100, 128},
    {"SouthHandleJustInside", 1, 0, 96, 128},
    {"FortyInside", 1, 60, 0, 16},
    {"SixOutside", 1, 106, 0, 16},
    {"OffTheImage", 1, 600, 0, 0},
    // At zoom 0.5 five screen pixels are ten image pixels.
    {"HalfZoomEightOutside", 0.5, 108, 0, 256},
    {"HalfZoomTwelveOutside", 0.5, 112, 0, 16},
};
class CircleHit : public ::testing::TestWithParam<CircleCase> {};
TEST_P(CircleHit, FollowsTheCircleRules) {
  const CircleCase& c = GetParam();
  const W::ViewGeometry g = Square(c.zoom);
  const W::ViewPoint p = g.ImageToClient(500 + c.dx, 500 + c.dy);
  EXPECT_EQ(W::CircleHitCode(g, {500, 500, 100}, p.x, p.y), c.code);
}
INSTANTIATE_TEST_SUITE_P(All, CircleHit, ::testing::ValuesIn(kCircle),
                         [](const auto& i) { return std::string(i.param.name); });

// A circle too small for the axis rules: the diagonals decide.
TEST(CircleHit, SmallCircleDiagonals) {
  const W::ViewGeometry g = Square(1);
  EXPECT_EQ(W::CircleHitCode(g, {500, 500, 4}, 503, 497), 1024);  // north-east
  EXPECT_EQ(W::CircleHitCode(g, {500, 500, 4}, 497, 503), 1024);  // south-west
  EXPECT_EQ(W::CircleHitCode(g, {500, 500, 4}, 503, 503), 512);
}

struct ClipCase {
  const char* name;
  int px, py;
  int code;
};
// Clip rectangle (100, 100, 300, 200) at zoom 1 with the origin at 0.
const ClipCase kClip[] = {
    {"TopEdge", 250, 103, 1},        {"RightEdge", 398, 200, 2},   {"LeftEdge", 102, 200, 8},
    {"Inside", 250, 200, 16},        {"BottomEdge", 250, 298, 4},  {"TopLeftCorner", 102, 102, 0},
    {"BottomRightCorner", 398, 298, 0}, {"Outside", 50, 50, 0},    {"OnTheTopLine", 250, 100, 0},
    {"JustBelowTheBottom", 250, 300, 0},
};
class ClipHit : public ::testing::TestWithParam<ClipCase> {};
TEST_P(ClipHit, FollowsTheEdgeBands) {
  const ClipCase& c = GetParam();
  EXPECT_EQ(W::ClipHitCode(Square(1), {100, 100, 300, 200}, c.px, c.py), c.code);
}
INSTANTIATE_TEST_SUITE_P(All, ClipHit, ::testing::ValuesIn(kClip),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(HitTest, OverviewComesFirstThenTheBrushThenTheTools) {
  W::ViewGeometry g = Square(2);  // zoomed in: the overview box shows
  const W::OverviewLayout o = W::OverviewLayout::For(1000, 1000);
  W::ToolState tools;
  tools.circle_shown = true;
  tools.circle = {500, 500, 100};
  const W::PixelRect ov = o.ImageRect(1000);
  EXPECT_EQ(W::HitTest(g, o, tools, 900, 5), 32);
  EXPECT_EQ(W::HitTest(g, o, tools, ov.x + 3, ov.y + 3), 64);
  EXPECT_EQ(W::HitTest(g, o, tools, 500, 500), 16);
  tools.edit_mode = W::kEditMask;
  EXPECT_EQ(W::HitTest(g, o, tools, 500, 500), 4096);
  EXPECT_EQ(W::HitTest(g, o, tools, ov.x + 3, ov.y + 3), 64);
  // Circle shown but not edited: the clip rules, and without a clip rectangle nothing.
  tools.edit_mode = W::kEditView;
  EXPECT_EQ(W::HitTest(g, o, tools, 500, 500), 0);
  tools.clip_shown = true;
  tools.clip = {0, 0, 1000, 1000};
  EXPECT_EQ(W::HitTest(g, o, tools, 500, 500), 16);
  // Fitted: no overview box, so its corner is plain image.
  g.zoom = 1;
  EXPECT_EQ(W::HitTest(g, o, tools, ov.x + 3, ov.y + 3), 16);
}

struct ClipStepCase {
  const char* name;
  int code;
  double ddx, ddy;
  bool accepted;
};
// From (100, 100, 300, 200) at zoom 1 in the 1000 x 1000 image.
const ClipStepCase kClipSteps[] = {
    {"NarrowerStillAbove256", 2, -43, 0, true},
    {"NarrowTo256", 2, -44, 0, false},
    {"LeftEdgeTo256", 8, 44, 0, false},
    {"LowerStillAbove128", 4, 0, -71, true},
    {"LowTo128", 4, 0, -72, false},
    {"TopEdgeTo128", 1, 0, 72, false},
    {"TopEdgeUp", 1, 0, -50, true},
    {"PastTheImageTop", 1, 0, -101, false},
    {"PastTheImageRight", 2, 601, 0, false},
    {"ToTheImageRight", 2, 600, 0, true},
};
class ClipStep : public ::testing::TestWithParam<ClipStepCase> {};
TEST_P(ClipStep, KeepsTheLimits) {
  const ClipStepCase& c = GetParam();
  W::ClipRect r{100, 100, 300, 200};
  const W::ClipRect before = r;
  EXPECT_EQ(W::ClipEdgeStep(c.code, r, c.ddx, c.ddy, 1, 1000, 1000), c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(r.x, before.x);
    EXPECT_EQ(r.width, before.width);
    EXPECT_EQ(r.y, before.y);
    EXPECT_EQ(r.height, before.height);
  }
}
INSTANTIATE_TEST_SUITE_P(All, ClipStep, ::testing::ValuesIn(kClipSteps),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ClipStep, TopAndLeftEdgesMoveTheOriginAndKeepTheOppositeEdge) {
  W::ClipRect r{100, 100, 300, 200};
  ASSERT_TRUE(W::ClipEdgeStep(1, r, 0, -50, 1, 1000, 1000));
  EXPECT_EQ(r.y, 50);
  EXPECT_EQ(r.height, 250);
  ASSERT_TRUE(W::ClipEdgeStep(8, r, -20, 0, 1, 1000, 1000));
  EXPECT_EQ(r.x, 80);
  EXPECT_EQ(r.width, 320);
}

TEST(ClipStep, NeverWiderThanTwentyToOne) {
  W::ClipRect r{0, 0, 2600, 130};  // exactly 20:1
  EXPECT_FALSE(W::ClipEdgeStep(2, r, 1, 0, 1, 4000, 1000));
  EXPECT_TRUE(W::ClipEdgeStep(2, r, -1, 0, 1, 4000, 1000));
}

TEST(ClipStep, LimitsAreInImagePixels) {
  // At zoom 2 the rectangle being edited is in zoomed pixels: 600 x 400 for 300 x 200.
  W::ClipRect r{200, 200, 600, 400};
  EXPECT_FALSE(W::ClipEdgeStep(2, r, -88, 0, 2, 1000, 1000));  // 256 image pixels
  EXPECT_TRUE(W::ClipEdgeStep(2, r, -86, 0, 2, 1000, 1000));
}

TEST(CircleMove, RefusedWhenTheCentreLeavesTheImage) {
  W::Circle c{10, 500, 50};
  EXPECT_FALSE(W::CircleMoveStep(c, -20, 0, 1, 1000, 1000));
  EXPECT_EQ(c.cx, 10);
  EXPECT_TRUE(W::CircleMoveStep(c, -5, 0, 1, 1000, 1000));
  EXPECT_EQ(c.cx, 5);
  // At zoom 0.5 a screen pixel is two image pixels.
  EXPECT_TRUE(W::CircleMoveStep(c, 10, 4, 0.5, 1000, 1000));
  EXPECT_EQ(c.cx, 25);
  EXPECT_EQ(c.cy, 508);
}

TEST(Brush, ColoursAndStampAlpha) {
  const struct {
    int type;
    W::BrushColour colour;
    int alpha;
  } cases[] = {{1, {255, 255, 255}, 126}, {2, {0, 0, 255}, 126}, {3, {255, 0, 0}, 0},
               {0, {255, 0, 0}, 126},     {7, {255, 0, 0}, 126}};
  for (const auto& c : cases) {
    const W::BrushColour got = W::BrushTypeColour(c.type);
    EXPECT_EQ(got.red, c.colour.red) << c.type;
    EXPECT_EQ(got.green, c.colour.green) << c.type;
    EXPECT_EQ(got.blue, c.colour.blue) << c.type;
    EXPECT_EQ(W::BrushStampAlpha(c.type), c.alpha) << c.type;
  }
}

// A 2000 x 1000 image at zoom 0.5 fills a 1000 x 500 client exactly: client pixel x is image
// pixel 2 x.
class StrokeCommit : public ::testing::Test {
 protected:
  StrokeCommit() {
    g_.image_width = 2000;
    g_.image_height = 1000;
    g_.client_width = 1000;
    g_.client_height = 500;
    g_.zoom = 0.5;
    parts_ = g_.Visible();
  }
  W::ViewGeometry g_;
  W::VisibleParts parts_;
};

TEST_F(StrokeCommit, NoStrokeWritesNothing) {
  EXPECT_EQ(W::PlanStrokeCommit({}, 30, parts_, g_, 2000, 1000).kind,
            W::StrokeCommitPlan::kDiscard);
}

TEST_F(StrokeCommit, StrokesOutsideTheDrawnImageAreKept) {
  const W::StrokeCommitPlan plan = W::PlanStrokeCommit({1100, 600, 20, 5}, 30, parts_, g_, 2000, 1000);
  EXPECT_EQ(plan.kind, W::StrokeCommitPlan::kKeep);
}

TEST_F(StrokeCommit, WritesTheStrokeRectangleGrownByTheBrush) {
  ASSERT_EQ(parts_.image, (W::PixelRect{0, 0, 2000, 1000}));
  ASSERT_EQ(parts_.client, (W::PixelRect{0, 0, 1000, 500}));
  const W::StrokeCommitPlan plan = W::PlanStrokeCommit({100, 200, 51, 1}, 10, parts_, g_, 2000, 1000);
  ASSERT_EQ(plan.kind, W::StrokeCommitPlan::kWrite);
  // Q = (90, 190, 71, 21) in the client: image x from 180 to int(161 / 0.5) + 1.
  EXPECT_EQ(plan.image_rect, (W::PixelRect{180, 380, 323 - 180, 423 - 380}));
  EXPECT_EQ(plan.overlay_part, plan.image_rect);
  // An overlay at a quarter of the image's resolution (a reduced copy).
  const W::StrokeCommitPlan reduced =
      W::PlanStrokeCommit({100, 200, 51, 1}, 10, parts_, g_, 500, 250);
  EXPECT_EQ(reduced.image_rect, plan.image_rect);
  EXPECT_EQ(reduced.overlay_part, (W::PixelRect{45, 95, 35, 10}));
}

TEST_F(StrokeCommit, ClippedToTheDrawnImage) {
  const W::StrokeCommitPlan plan = W::PlanStrokeCommit({980, 10, 40, 1}, 10, parts_, g_, 2000, 1000);
  ASSERT_EQ(plan.kind, W::StrokeCommitPlan::kWrite);
  EXPECT_EQ(plan.image_rect.Right(), 2000);
  EXPECT_EQ(plan.image_rect.y, 0);
}

}  // namespace
