/*
 * Checks the zoom and pan arithmetic of the image view with plain numbers. The zoom functions pick
 * levels, while ViewGeometry turns image size, client size, zoom and offset into origins, visible
 * rectangles and scroll positions. OverviewLayout places the small overview and turns a press on
 * it into an offset, and ZoomPan keeps zoom and offset between calls. A positive offset moves the
 * image right and down, so the origin in zoomed pixels is half the overhang minus the offset.
 */
#include "vqwidgets/model/imageview/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vqwidgets/model/imageview/zoom_pan.h"

namespace {

namespace W = VQ::Widgets;

W::ViewGeometry Geometry(int w, int h, int cw, int ch, double z, double ox = 0, double oy = 0) {
  W::ViewGeometry g;
  g.image_width = w;
  g.image_height = h;
  g.client_width = cw;
  g.client_height = ch;
  g.zoom = z;
  g.offset_x = ox;
  g.offset_y = oy;
  return g;
}

struct StepCase {
  const char* name;
  double zoom;
  double above, below;
};
// The neighbour is strict: on level 1.0 the answers are 1.5 and 0.75, not 1.0 itself. Beyond an
// end both directions return that end, so stepping down from 9.0 lands on 8.0, not on 4.0.
const StepCase kSteps[] = {
    {"BetweenLevels", 0.2, 0.25, 0.12},  {"OnALevel", 1.0, 1.5, 0.75},
    {"AtTheTop", 8.0, 8.0, 4.0},         {"AboveTheTop", 9.0, 8.0, 8.0},
    {"AtTheBottom", 0.03, 0.06, 0.03},   {"BelowTheBottom", 0.01, 0.03, 0.03},
};
class ZoomSteps : public ::testing::TestWithParam<StepCase> {};
TEST_P(ZoomSteps, StepToTheNeighbouringLevel) {
  const StepCase& c = GetParam();
  EXPECT_DOUBLE_EQ(W::ZoomLevelAbove(c.zoom), c.above);
  EXPECT_DOUBLE_EQ(W::ZoomLevelBelow(c.zoom), c.below);
}
INSTANTIATE_TEST_SUITE_P(All, ZoomSteps, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ViewGeometry, DefaultZoomIsTheLargestLevelBelowOne) { EXPECT_DOUBLE_EQ(W::DefaultZoom(), 0.75); }

TEST(ViewGeometry, FitZoomFollowsTheTighterAxis) {
  EXPECT_DOUBLE_EQ(W::FitZoom(4000, 2000, 800, 600), 0.2);
  EXPECT_DOUBLE_EQ(W::FitZoom(1000, 2000, 800, 600), 0.3);
  // The tighter ratio is 800 / 4000 = 0.2, which makes the image exactly 800 wide. An exact fit
  // must not count as overflow, or fitting the image would bring up scrollbars.
  EXPECT_FALSE(Geometry(4000, 2000, 800, 600, 0.2).NeedsScrollbars());
  EXPECT_TRUE(Geometry(4000, 2000, 800, 600, 0.25).NeedsScrollbars());
}

// The offset limit is half the overhang in integer division: W z = 1001 over 800 gives 100.
TEST(ViewGeometry, OffsetIsClampedToHalfTheOverhang) {
  const W::ViewGeometry g = Geometry(1001, 500, 800, 600, 1.0);
  const W::ViewPoint o = g.ClampOffset(150, 0);
  EXPECT_DOUBLE_EQ(o.x, 100);
  EXPECT_DOUBLE_EQ(g.ClampOffset(-150, 0).x, -100);
  // The image fits vertically: no vertical pan at all.
  EXPECT_DOUBLE_EQ(g.ClampOffset(0, 40).y, 0);
}

TEST(ViewGeometry, OffsetZeroCentresAndMapsBothWays) {
  const W::ViewGeometry g = Geometry(200, 100, 400, 300, 1.0);
  // Half the overhang is negative when the image is smaller than the client: (200 - 400) / 2 =
  // -100. Image x 100 therefore shows at 100 + 100 = 200.
  EXPECT_DOUBLE_EQ(g.OriginX(), -100);
  EXPECT_DOUBLE_EQ(g.OriginY(), -100);
  const W::ViewPoint centre = g.ImageToClient(100, 50);
  EXPECT_DOUBLE_EQ(centre.x, 200);
  EXPECT_DOUBLE_EQ(centre.y, 150);
  const W::ViewPoint back = g.ClientToImage(centre.x, centre.y);
  EXPECT_DOUBLE_EQ(back.x, 100);
  EXPECT_DOUBLE_EQ(back.y, 50);
  EXPECT_TRUE(g.IsClientPointOnImage(100, 100));
  // Client x 300 maps to image x 200, and the columns are 0 to 199, so the right edge is
  // exclusive.
  EXPECT_FALSE(g.IsClientPointOnImage(300, 150)) << "one past the right edge";
  EXPECT_FALSE(g.IsClientPointOnImage(50, 150));
}

// The visible part of vqImageCtrl has one more column and row than the client shows, so that
// partly visible edge pixels appear; the exact variant of the point view does not.
TEST(ViewGeometry, VisiblePartCoversTheClient) {
  const W::ViewGeometry g = Geometry(1000, 800, 400, 300, 1.0);
  const W::VisibleParts v = g.Visible();
  EXPECT_EQ(v.image, (W::PixelRect{300, 250, 401, 301}));
  EXPECT_EQ(v.client, (W::PixelRect{0, 0, 400, 300}));
  const W::VisibleParts e = g.VisibleExact();
  EXPECT_EQ(e.image, (W::PixelRect{300, 250, 400, 300}));
  EXPECT_EQ(e.client, (W::PixelRect{0, 0, 400, 300}));
}

TEST(ViewGeometry, VisiblePartOfAZoomedInViewStartsInsideAPixel) {
  // Zoom 4, panned: the first visible image column is only partly shown.
  const W::ViewGeometry g = Geometry(1000, 800, 400, 300, 4.0, 1.5, 0);
  // The origin is (4000 - 400) / 2 - 1.5 = 1798.5. Divided by 4 that is 449.6, so column 449 comes
  // first; it starts at 1796 - 1798.5 = -2.5, and client.x truncates to -2.
  const double ox = g.OriginX();
  const W::VisibleParts v = g.Visible();
  EXPECT_EQ(v.image.x, static_cast<int>(ox / 4));
  EXPECT_EQ(v.client.x, static_cast<int>(v.image.x * 4 - ox));
  EXPECT_LE(v.client.x, 0);
  EXPECT_GE(v.client.Right(), 400);
}

TEST(ViewGeometry, VisiblePartOfASmallImageIsTheWholeImage) {
  const W::ViewGeometry g = Geometry(200, 100, 400, 300, 1.0);
  // The extra column and row are cut off at the image border, so this stays 200 by 100 and does
  // not become 201 by 101.
  EXPECT_EQ(g.Visible().image, (W::PixelRect{0, 0, 200, 100}));
  EXPECT_EQ(g.Visible().client.x, 100);
  EXPECT_EQ(g.VisibleExact().client, (W::PixelRect{100, 100, 200, 100}));
}

struct ReducedCase {
  const char* name;
  int w, h;
  int rw, rh;
};
// For a whole ratio k the height is sqrt(2^23 / k), truncated, and the width is k times that,
// which keeps the ratio exact: k = 3 gives 1672 and 3 * 1672 = 5016.
const ReducedCase kReduced[] = {
    {"TwoToOneStaysExact", 5000, 2500, 4096, 2048},
    {"LargePanorama", 16000, 8000, 4096, 2048},
    {"ThreeToOne", 30000, 10000, 5016, 1672},
    // Not a whole multiple: each side scaled on its own, c = sqrt(2^23 / 15e6).
    {"FiveByThree", 5000, 3000, 3739, 2243},
};
class ReducedCopy : public ::testing::TestWithParam<ReducedCase> {};
TEST_P(ReducedCopy, HoldsAbout2To23Pixels) {
  const ReducedCase& c = GetParam();
  const W::ReducedSize r = W::ReducedCopySize(c.w, c.h);
  EXPECT_EQ(r.width, c.rw);
  EXPECT_EQ(r.height, c.rh);
  EXPECT_LE(static_cast<long long>(r.width) * r.height, W::kMaxDirectPixels);
  // 5000 % 3000 is 2000, so that case skips the check: scaling each side on its own does not keep
  // the ratio exact.
  if (c.w % c.h == 0) {
    EXPECT_EQ(r.width, r.height * (c.w / c.h));
  }
}
INSTANTIATE_TEST_SUITE_P(All, ReducedCopy, ::testing::ValuesIn(kReduced),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ViewGeometry, ReducedPartStaysInsideTheCopy) {
  const W::ReducedSize r{4096, 2048};
  EXPECT_EQ(W::ReducedPart({0, 0, 16000, 8000}, 16000, 8000, r), (W::PixelRect{0, 0, 4096, 2048}));
  // The scale is 4096 / 16000 = 0.256, so 8000 becomes 2048 and 4000 becomes 1024. The last
  // column, 15999, gives 4095.7 and truncates to 4095, which leaves room for a width of one inside
  // the copy.
  EXPECT_EQ(W::ReducedPart({8000, 4000, 4000, 2000}, 16000, 8000, r),
            (W::PixelRect{2048, 1024, 1024, 512}));
  // A sliver thinner than one reduced pixel still gets one.
  EXPECT_EQ(W::ReducedPart({15999, 0, 1, 8000}, 16000, 8000, r), (W::PixelRect{4095, 0, 1, 2048}));
}

TEST(Overview, FitsTheImageInto146) {
  const W::OverviewLayout o = W::OverviewLayout::For(4000, 2000);
  EXPECT_DOUBLE_EQ(o.scale, 146.0 / 4000);
  EXPECT_EQ(o.image_width, 146);
  EXPECT_EQ(o.image_height, 73);
  // Centred in the 150-wide box under the 16-pixel caption.
  EXPECT_EQ(o.ImageRect(800), (W::PixelRect{800 - 150 + 2, 38 + 16, 146, 73}));
  EXPECT_EQ(W::OverviewLayout::Box(800), (W::PixelRect{650, 0, 150, 166}));
  EXPECT_EQ(W::OverviewLayout::CaptionStrip(800), (W::PixelRect{651, 1, 148, 15}));
}

TEST(Overview, PressOnItsCentreCentresTheView) {
  const W::OverviewLayout o = W::OverviewLayout::For(4000, 2000);
  const W::PixelRect r = o.ImageRect(800);
  // The half height 73 / 2 truncates to 36, and the method has to measure from that same pixel.
  // One overview pixel stands for 1 / 0.0365 = 27.4 image pixels, so a centre at 36.5 would give
  // an offset of 13.7 where zero is expected.
  const W::ViewPoint off = o.OffsetCentredOn(800, r.x + r.width / 2, r.y + r.height / 2, 1.0);
  EXPECT_NEAR(off.x, 0, 1e-9);
  EXPECT_NEAR(off.y, 0, 1e-9);
  // A press on the overview's left end asks for the image's left end in the middle.
  const W::ViewPoint left = o.OffsetCentredOn(800, r.x, r.y + r.height / 2, 1.0);
  // 73 / 0.0365 = 2000 is half the image width, positive because the image has to move right. The
  // layout knows no client size, so this offset is not clamped yet.
  EXPECT_NEAR(left.x, 73 / o.scale, 1e-6);
}

TEST(Overview, ViewportOfAWholeImageIsTheWholeOverview) {
  const W::OverviewLayout o = W::OverviewLayout::For(4000, 2000);
  const W::PixelRect v = Geometry(4000, 2000, 800, 600, 0.2).Viewport(o.scale);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  // The client has room for 600 / 0.2 = 3000 image rows, but the viewport stops at the image's
  // 2000. Truncation can cost a pixel, hence the tolerance.
  EXPECT_NEAR(v.width, 146, 1);
  EXPECT_NEAR(v.height, 73, 1);
  // At zoom 1 the viewport is 800 / 4000 of the width, left of centre after a positive offset.
  const W::PixelRect z1 = Geometry(4000, 2000, 800, 600, 1.0, 400, 0).Viewport(o.scale);
  EXPECT_EQ(z1.width, static_cast<int>(800 * o.scale));
  EXPECT_EQ(z1.x, static_cast<int>((1600 - 400) * o.scale));
}

TEST(ViewGeometry, ScrollPositionIsTheDistanceFromTheImageEdges) {
  const W::ViewGeometry g = Geometry(1000, 800, 400, 300, 1.0, 100, -50);
  // The range is the zoomed image size. The position is half the overhang minus the offset: 300 -
  // 100 = 200 and 250 + 50 = 300.
  EXPECT_EQ(g.ScrollRange(), (W::PixelPoint{1000, 800}));
  EXPECT_EQ(g.ScrollPosition(), (W::PixelPoint{200, 300}));
}

// Zoom state: fit follows the client; changes report whether a notification is due.
class ZoomPanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.SetImageSize(4000, 2000);
    view_.SetClientSize(800, 600);
  }
  W::ZoomPan view_;
};

TEST_F(ZoomPanTest, FitModeFollowsTheWindow) {
  EXPECT_TRUE(view_.IsFitMode());
  EXPECT_DOUBLE_EQ(view_.Zoom(), 0.2);
  view_.SetClientSize(400, 600);
  EXPECT_DOUBLE_EQ(view_.Zoom(), 0.1);
  // Fit mode reports -1 in place of the percentage that a fixed zoom gives, such as 25 for 0.25.
  EXPECT_DOUBLE_EQ(view_.EventValue(), -1);
}

TEST_F(ZoomPanTest, ZoomInFromFitGoesToTheNextLevel) {
  EXPECT_TRUE(view_.ZoomIn());
  EXPECT_DOUBLE_EQ(view_.Zoom(), 0.25);
  EXPECT_FALSE(view_.IsFitMode());
  EXPECT_DOUBLE_EQ(view_.EventValue(), 25);
}

TEST_F(ZoomPanTest, NoChangeAtTheEndsOrWithinTheTolerance) {
  ASSERT_TRUE(view_.SetZoom(8));
  EXPECT_FALSE(view_.ZoomIn());
  ASSERT_TRUE(view_.SetZoom(0.03));
  EXPECT_FALSE(view_.ZoomOut());
  ASSERT_TRUE(view_.SetZoom(0.5));
  // A request within the tolerance also keeps the stored zoom, so a series of tiny differences
  // cannot make it creep.
  EXPECT_FALSE(view_.SetZoom(0.5000001));
  EXPECT_DOUBLE_EQ(view_.Zoom(), 0.5);
  ASSERT_TRUE(view_.ZoomToFit());
  EXPECT_FALSE(view_.ZoomToFit()) << "already in fit mode";
}

TEST_F(ZoomPanTest, LeavingFitResetsTheOffsetOtherwiseItScales) {
  view_.SetViewOffset(30, 0);  // fit: nothing to pan
  // Leaving fit mode starts at the centre. Between two fixed zooms the offset scales with the
  // zoom, so the same image point stays in the middle: 40 at zoom 1 becomes 80 at zoom 2.
  ASSERT_TRUE(view_.SetZoom(2));
  EXPECT_EQ(view_.ViewOffset(), (W::ViewPoint{0, 0}));
  ASSERT_TRUE(view_.SetZoom(1));
  view_.SetViewOffset(40, -10);
  ASSERT_EQ(view_.ViewOffset(), (W::ViewPoint{40, -10}));
  ASSERT_TRUE(view_.SetZoom(2));
  EXPECT_EQ(view_.ViewOffset(), (W::ViewPoint{80, -20}));
  // Scaled offsets are clamped too: at zoom 1 the vertical limit is (2000 - 600) / 2.
  view_.SetViewOffset(0, 2000);
  EXPECT_DOUBLE_EQ(view_.ViewOffset().y, (4000 - 600) / 2);
  // The offset was limited to 1700 at zoom 2. Halved it is 850, still above the 700 allowed at
  // zoom 1, so it has to be clamped again after scaling.
  ASSERT_TRUE(view_.SetZoom(1));
  EXPECT_DOUBLE_EQ(view_.ViewOffset().y, (2000 - 600) / 2);
}

TEST(ZoomPan, NothingChangesWithoutAnImage) {
  W::ZoomPan view;
  view.SetClientSize(800, 600);
  // With no image there is nothing to fit, so Zoom() gives the default level 0.75, and the refused
  // requests leave fit mode on.
  EXPECT_FALSE(view.SetZoom(2));
  EXPECT_FALSE(view.ZoomIn());
  EXPECT_TRUE(view.IsFitMode());
  EXPECT_DOUBLE_EQ(view.Zoom(), 0.75);
}

}  // namespace
