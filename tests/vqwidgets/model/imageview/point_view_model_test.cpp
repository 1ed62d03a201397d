/*
 * Exercises a PointViewModel, which lets a user place, select, move and delete numbered points on
 * a photo, through mouse and key calls without a window. Press either grabs a label or starts
 * placing the current point, and pick_state() records which; Drag and Release depend on it.
 * Selecting and moving are reported as they happen, while placing is reported at the release. The
 * same selection and pick state also steer key handling, drawing order and the magnifier, so
 * several tests change one and then look at another.
 */
#include "vqwidgets/model/imageview/point_view_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace W = VQ::Widgets;
using Cursor = W::PointViewModel::Cursor;
using Key = W::PointViewModel::Key;

// A 400 x 300 photo at zoom 1 filling a 400 x 300 client: client and image pixels coincide.
class PointViewModelTest : public ::testing::Test {
 protected:
  PointViewModelTest() : model_([this] { return client_; }) {
    model_.SetImageSize(400, 300);
    // Leave fit mode (which would also be zoom 1 here).
    model_.SetZoom(2);
    model_.SetZoom(1);
  }
  // Read by the model's callback, so assigning it acts as a window resize. It stands before model_
  // because the callback needs it from the start.
  W::ClientSize client_{400, 300};
  W::PointViewModel model_;
};

TEST_F(PointViewModelTest, AFreeClickPlacesTheCurrentPointAtTheRelease) {
  const auto press = model_.Press(100, 100);
  EXPECT_FALSE(press.action.has_value());
  EXPECT_EQ(press.cursor, Cursor::kCrosshair);
  EXPECT_EQ(model_.pick_state(), W::kPickPlaced);
  EXPECT_FALSE(model_.Drag(120, 110).action.has_value());
  EXPECT_FALSE(model_.Drag(130, 115).action.has_value());
  // Release takes no coordinates, so the placed point is the last dragged position, (130, 115),
  // and not the press.
  const auto release = model_.Release();
  ASSERT_TRUE(release.action.has_value());
  EXPECT_EQ(release.action->action, W::PointAction::kPlaced);
  EXPECT_DOUBLE_EQ(release.action->x, 130);
  EXPECT_DOUBLE_EQ(release.action->y, 115);
  EXPECT_FALSE(model_.Release().action.has_value()) << "exactly one";
}

TEST_F(PointViewModelTest, APressOnALabelSelectsThenEachChangedStepMoves) {
  model_.SetPoints({{50, 50, 1}, {200, 100, 1}});
  // The label box sits below right of the point.
  const auto press = model_.Press(205, 105);
  ASSERT_TRUE(press.action.has_value());
  EXPECT_EQ(press.action->action, W::PointAction::kSelected);
  EXPECT_EQ(press.action->index, 1);
  EXPECT_EQ(model_.pick_state(), W::kPickSelected);
  const auto moved = model_.Drag(215, 100);
  ASSERT_TRUE(moved.action.has_value());
  EXPECT_EQ(moved.action->action, W::PointAction::kMoved);
  EXPECT_EQ(moved.action->index, 1);
  EXPECT_DOUBLE_EQ(moved.action->x, 210);  // the grab offset (5, 5) is kept
  EXPECT_DOUBLE_EQ(moved.action->y, 95);
  EXPECT_FALSE(model_.Drag(215, 100).action.has_value()) << "same place: no event";
  // The moves were already reported step by step, so the release adds no event, unlike the release
  // that places a point.
  EXPECT_FALSE(model_.Release().action.has_value());
  EXPECT_EQ(model_.points()[1], (W::PickPoint{210, 95, 1}));
}

TEST_F(PointViewModelTest, OverlappingLabelsGoToTheLaterPoint) {
  model_.SetPoints({{100, 100, 1}, {105, 103, 1}});
  int index = -1;
  // The boxes start at (102, 102) and (107, 105), both 20 x 15. (110, 108) lies in both and goes
  // to index 1, which is drawn on top; (103, 103) lies in the first box alone.
  EXPECT_EQ(model_.FindPointAt(110, 108, &index), W::kFindLabel);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(model_.FindPointAt(103, 103, &index), W::kFindLabel);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(model_.FindPointAt(300, 200, &index), W::kFindFree);
}

TEST_F(PointViewModelTest, LabelBoxFlipsAtTheRightAndBottomEdges) {
  EXPECT_EQ(model_.LabelBox({100, 100}), (W::PixelRect{102, 102, 20, 15}));
  // Unflipped, the box would end at 392 + 20 = 412, past 400, so it goes to the left: 390 - 1 - 20
  // = 369. The bottom edge works alike: 292 + 15 = 307 is past 300, giving 290 - 1 - 15 = 274.
  EXPECT_EQ(model_.LabelBox({390, 100}), (W::PixelRect{369, 102, 20, 15}));
  EXPECT_EQ(model_.LabelBox({100, 290}), (W::PixelRect{102, 274, 20, 15}));
}

// A plain arrow moves 5 image pixels and Ctrl reduces that to 1. A step that would leave the image
// is refused whole, not shortened to the edge: from x = 3, left by 5 does nothing, while left by 1
// gives 2.
TEST_F(PointViewModelTest, ArrowKeysNudgeInsideTheImageOnly) {
  model_.SetPoints({{3, 50, 1}});
  ASSERT_TRUE(model_.SelectPoint(0));
  EXPECT_FALSE(model_.Char(Key::kLeft, false).action.has_value()) << "x = -2 is off the image";
  EXPECT_EQ(model_.points()[0].x, 3);
  const auto ctrl = model_.Char(Key::kLeft, true);
  ASSERT_TRUE(ctrl.action.has_value());
  EXPECT_DOUBLE_EQ(ctrl.action->x, 2);
  EXPECT_DOUBLE_EQ(model_.Char(Key::kRight, false).action->x, 7);
  EXPECT_DOUBLE_EQ(model_.Char(Key::kDown, false).action->y, 55);
  EXPECT_DOUBLE_EQ(model_.Char(Key::kUp, true).action->y, 54);
  const auto del = model_.Char(Key::kDelete, false);
  ASSERT_TRUE(del.action.has_value());
  EXPECT_EQ(del.action->action, W::PointAction::kDelete);
  EXPECT_EQ(del.action->index, 0);
  EXPECT_FALSE(model_.Char(Key::kOther, false).action.has_value());
}

TEST_F(PointViewModelTest, KeysWithoutASelectionDoNothing) {
  model_.SetPoints({{3, 50, 1}});
  EXPECT_FALSE(model_.Char(Key::kDelete, false).action.has_value());
  EXPECT_FALSE(model_.Char(Key::kRight, false).repaint);
}

TEST_F(PointViewModelTest, SetPointsClampsOrDropsTheSelection) {
  model_.SetPoints({{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}});
  ASSERT_TRUE(model_.SelectPoint(3));
  // In the selected state, emptying the list drops the selection and returns the pick state to
  // idle, so no index is left pointing at a missing point.
  model_.SetPoints({});
  EXPECT_EQ(model_.selected(), -1);
  EXPECT_EQ(model_.pick_state(), W::kPickIdle);
  // Outside pick state 1 an index past the end is clamped to the last point.
  model_.SetPoints({{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}});
  ASSERT_TRUE(model_.SelectPoint(3));
  // Resetting the pick state keeps the index at 3, so the list of two that follows has something
  // to clamp: 3 becomes 1.
  model_.ResetPickState();
  model_.SetPoints({{1, 1, 1}, {2, 2, 1}});
  EXPECT_EQ(model_.selected(), 1);
  // Nothing selected stays nothing selected, and every point is drawn.
  model_.Deselect();
  // A new model has never had a selection, so the -1 below is its initial value surviving
  // SetPoints.
  W::PointViewModel fresh([this] { return client_; });
  fresh.SetImageSize(400, 300);
  fresh.SetPoints({{1, 1, 1}, {2, 2, 0}});
  EXPECT_EQ(fresh.selected(), -1);
  EXPECT_EQ(fresh.PointsToDraw().size(), 2u);
}

TEST_F(PointViewModelTest, SetCurrentPointClampsTheStoredPoint) {
  model_.SetCurrentPoint(-5, 10);
  EXPECT_EQ(model_.current_point(), (W::ViewPoint{0, 10}));
  EXPECT_EQ(model_.pick_state(), W::kPickPlaced);
  model_.SetCurrentPoint(450, 400);
  // The upper limits are the width and height themselves, not the last pixel index, so 400 and 300
  // are valid coordinates.
  EXPECT_EQ(model_.current_point(), (W::ViewPoint{400, 300}));
}

TEST_F(PointViewModelTest, SelectingAPointOutsideTheWindowCentresOnIt) {
  model_.SetZoom(2);
  model_.SetPoints({{390, 290, 1}});
  // At zoom 2 the photo is 800 x 600 in a 400 x 300 window. With the view centred, (390, 290)
  // would fall at (580, 430), so the selection has to scroll.
  ASSERT_TRUE(model_.SelectPoint(0));
  const W::ViewPoint c = model_.Geometry().ImageToClient(390, 290);
  EXPECT_TRUE((W::PixelRect{0, 0, 400, 300}).Contains(c.x, c.y));
  EXPECT_FALSE(model_.SelectPoint(1)) << "past the end";
}

TEST_F(PointViewModelTest, SelectedPointIsDrawnLastInLightGreyAndTheCurrentWithoutLabel) {
  model_.SetPoints({{10, 10, 1}, {20, 20, 0}, {30, 30, 1}});
  ASSERT_TRUE(model_.SelectPoint(1));
  auto drawn = model_.PointsToDraw();
  // A number is the index plus one and stays with its point when the order changes. With index 1
  // selected the order is 1, 3, 2, which puts the selected point on top.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].number, 1);
  EXPECT_EQ(drawn[0].colour, W::PointTableColour(0));
  EXPECT_EQ(drawn[1].number, 3);
  EXPECT_EQ(drawn[2].number, 2);
  EXPECT_TRUE(drawn[2].light_grey);
  // Out of pick state 1 the selected point is drawn as any other, in green (set flag 0).
  model_.ResetPickState();
  drawn = model_.PointsToDraw();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].number, 2);
  EXPECT_EQ(drawn[1].colour, (W::Rgb{0, 255, 0}));
  model_.SetCurrentPoint(50, 60);
  drawn = model_.PointsToDraw();
  ASSERT_EQ(drawn.size(), 4u);
  // The current point is not in the list, so it is appended last with -1 in place of a number.
  EXPECT_EQ(drawn[3].number, -1);
}

TEST_F(PointViewModelTest, AClickOnTheMarginPlacesNothing) {
  client_ = {600, 300};  // the image is centred with 100 grey pixels on each side
  model_.SetCurrentPoint(50, 60);
  // Client x 20 is image x 20 - 100 = -80. The release then reports nothing and the earlier
  // current point survives.
  model_.Press(20, 100);
  EXPECT_FALSE(model_.Release().action.has_value());
  EXPECT_EQ(model_.current_point(), (W::ViewPoint{50, 60}));
}

TEST_F(PointViewModelTest, HitAreasOfTheOverviewBox) {
  model_.SetZoom(2);
  ASSERT_TRUE(model_.IsOverviewShown());
  EXPECT_EQ(model_.HitArea(300, 5), W::kAreaCaption);
  const W::PixelRect vp = model_.ViewportOnClient();
  // The viewport lies within the overview, so it has to win over the overview area for the same
  // pixel.
  EXPECT_EQ(model_.HitArea(vp.x + 2, vp.y + 2), W::kAreaViewport);
  EXPECT_EQ(model_.HitArea(251, 160), W::kAreaOverview);
  EXPECT_EQ(model_.HitArea(100, 200), W::kAreaImage);
  model_.ToggleOverview();
  EXPECT_FALSE(model_.IsOverviewShown());
  // The pixel that was the caption a moment ago belongs to the image once the box is hidden.
  EXPECT_EQ(model_.HitArea(300, 5), W::kAreaImage);
  EXPECT_EQ(W::PointViewModel::CursorForArea(W::kAreaCaption), Cursor::kArrow);
  EXPECT_EQ(W::PointViewModel::CursorForArea(W::kAreaOverview), Cursor::kOpenHand);
  EXPECT_EQ(W::PointViewModel::CursorForArea(W::kAreaImage), Cursor::kCrosshair);
}

TEST_F(PointViewModelTest, DraggingTheViewportPansAndHidesTheMagnifier) {
  model_.SetZoom(2);
  model_.SetCurrentPoint(200, 150);
  const W::PixelRect vp = model_.ViewportOnClient();
  const auto press = model_.Press(vp.x + 5, vp.y + 5);
  EXPECT_EQ(press.cursor, Cursor::kClosedHand);
  EXPECT_FALSE(model_.MagnifierNow().has_value());
  model_.Drag(vp.x + 15, vp.y + 5);
  // Moving the viewport right shows more of the right side, so the image shifts left and the
  // offset turns negative.
  EXPECT_LT(model_.ViewOffset().x, 0);
  EXPECT_FALSE(model_.Release().action.has_value());
}

TEST_F(PointViewModelTest, MagnifierFollowsTheMouseBelowZoomFour) {
  model_.SetCurrentPoint(100, 100);
  model_.Hover(200, 150);
  auto m = model_.MagnifierNow();
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->centre, (W::ViewPoint{200, 150}));
  EXPECT_EQ(m->box, (W::PixelRect{216, 166, 100, 100}));
  // The 100-pixel box shows 25 image pixels, a magnification of 4. The source starts at 200 - 12.5
  // and 150 - 12.5, rounded down to 187 and 137.
  EXPECT_EQ(m->source, (W::PixelRect{187, 137, 25, 25}));
  // Near the right and bottom edges it moves to the other side.
  model_.Hover(350, 250);
  m = model_.MagnifierNow();
  ASSERT_TRUE(m.has_value());
  // On the usual side the box would end at 350 + 16 + 100 = 466 and 250 + 16 + 100 = 366, past
  // both edges. On the other side it starts at 350 - 116 = 234 and 250 - 116 = 134.
  EXPECT_EQ(m->box, (W::PixelRect{234, 134, 100, 100}));
  // At the image corner the source is cut and placed where it belongs.
  model_.Hover(3, 2);
  m = model_.MagnifierNow();
  // The uncut source would start at (-9.5, -10.5), rounded down to (-10, -11) and not towards
  // zero. Cutting it at the image edge leaves 25 - 10 = 15 by 25 - 11 = 14 pixels, and the amounts
  // cut become the position in the box, still in source pixels.
  EXPECT_EQ(m->source, (W::PixelRect{0, 0, 15, 14}));
  EXPECT_EQ(m->at, (W::PixelPoint{10, 11}));
  model_.SetZoom(4);
  EXPECT_FALSE(model_.MagnifierNow().has_value());
}

TEST_F(PointViewModelTest, MagnifierShowsTheSelectedPointWhileDragging) {
  model_.SetPoints({{100, 100, 1}});
  model_.Press(105, 105);
  model_.Drag(150, 150);
  auto m = model_.MagnifierNow();
  ASSERT_TRUE(m.has_value());
  // The centre is the point, not the mouse at (150, 150): the grab offset of (5, 5) is taken off.
  EXPECT_EQ(m->centre, (W::ViewPoint{145, 145}));
  model_.Release();
  model_.Leave();
  m = model_.MagnifierNow();
  ASSERT_TRUE(m.has_value()) << "with the mouse away, the selected point";
  EXPECT_EQ(m->centre, (W::ViewPoint{145, 145}));
  model_.Deselect();
  EXPECT_FALSE(model_.MagnifierNow().has_value());
}

// The table has 22 entries, so index 22 uses entry 0 again. A set flag of 0 gives green whatever
// the index.
TEST(PointColours, TableWrapsAndUnsetPointsAreGreen) {
  EXPECT_EQ(W::PointColour(0, 1), (W::Rgb{128, 128, 0}));
  EXPECT_EQ(W::PointColour(21, 1), (W::Rgb{255, 128, 64}));
  EXPECT_EQ(W::PointColour(22, 1), (W::Rgb{128, 128, 0}));
  EXPECT_EQ(W::PointColour(5, 0), (W::Rgb{0, 255, 0}));
  EXPECT_TRUE(W::LabelTextIsBlack({255, 255, 0}));
  // Dark blue has a luma of only 0.114 * 128 = 14.6, so its label needs light text.
  EXPECT_FALSE(W::LabelTextIsBlack({0, 0, 128}));
  EXPECT_TRUE(W::LabelTextIsBlack({0, 255, 0}));  // luma 149.7
}

}  // namespace
