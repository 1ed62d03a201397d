/*
 * Drives an ImageViewModel through mouse gestures without a window and checks both what the calls
 * return and what the model stores. The fixture gives the model a callback that reads client_, so
 * a test resizes the window by assigning that field. Press decides what a gesture is and leaves
 * the answer in press_code(); Drag and Release then act on that choice, so their results depend on
 * the preceding Press. The expected coordinates rely on the fixture's zoom of 1 unless a test sets
 * another zoom or returns to fit mode.
 */
#include "vqwidgets/model/imageview/image_view_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace W = VQ::Widgets;

// A 1000 x 1000 image at zoom 1 in a 1000 x 1000 client: client and image pixels coincide.
class ImageViewModelTest : public ::testing::Test {
 protected:
  // The callback captures this fixture, so client_ has to be declared before model_: members are
  // built in declaration order, and the size must exist before the model can ask for it.
  ImageViewModelTest() : model_([this] { return client_; }) {
    model_.SetImageSize(1000, 1000);
    // Leave fit mode (which would also be zoom 1 here).
    model_.SetZoom(2);
    model_.SetZoom(1);
  }
  W::ClientSize client_{1000, 1000};
  W::ImageViewModel model_;
};

// The tighter axis decides the fit: min(500 / 1000, 800 / 1000) = 0.5. ZoomEventValue() gives -1
// for fit mode instead of the zoom in effect.
TEST_F(ImageViewModelTest, FitFollowsTheClientOnEveryQuery) {
  ASSERT_TRUE(model_.ZoomToFit());
  client_ = {500, 800};
  EXPECT_DOUBLE_EQ(model_.Zoom(), 0.5);
  EXPECT_DOUBLE_EQ(model_.ZoomEventValue(), -1);
}

TEST_F(ImageViewModelTest, ResizingTheCircleReportsEachStepAndTheEnd) {
  model_.ShowCircle(true);
  model_.SetCircle(500, 500, 100);
  model_.Press(600, 500);
  ASSERT_EQ(model_.press_code(), W::kHitCircleEastWest);
  const auto step = model_.Drag(650, 500);
  ASSERT_TRUE(step.circle.has_value());
  EXPECT_EQ(step.circle->kind, 1);
  EXPECT_DOUBLE_EQ(step.circle->circle.radius, 150);
  // The radius is the distance from the centre to the mouse, whichever handle was pressed. The
  // offset (120, 90) has length 150, so the east-west handle also follows vertical motion.
  const auto diagonal = model_.Drag(620, 590);
  EXPECT_DOUBLE_EQ(diagonal.circle->circle.radius, std::hypot(120, 90));
  const auto end = model_.Release();
  ASSERT_TRUE(end.circle.has_value());
  EXPECT_EQ(end.circle->kind, 0);
  EXPECT_DOUBLE_EQ(end.circle->circle.radius, 150);
  EXPECT_EQ(model_.press_code(), 0);
}

// No Drag happens here, yet Release must still send kind 0 with the unchanged radius, so a
// listener waiting for the end of an edit gets one.
TEST_F(ImageViewModelTest, AClickOnAHandleStillEndsWithOneFinalNotice) {
  model_.ShowCircle(true);
  model_.SetCircle(500, 500, 100);
  EXPECT_FALSE(model_.Press(500, 400).circle.has_value());
  const auto end = model_.Release();
  ASSERT_TRUE(end.circle.has_value());
  EXPECT_EQ(end.circle->kind, 0);
  EXPECT_DOUBLE_EQ(end.circle->circle.radius, 100);
}

// A refused move leaves the circle where it is, and the next step starts from the new mouse
// position, so the circle does not jump back.
TEST_F(ImageViewModelTest, CircleMoveOffTheImageIsRefusedWithoutAJump) {
  model_.ShowCircle(true);
  model_.SetCircle(30, 500, 100);
  // A point at 45 degrees on the line, far from the axis handles, so that the press means move and
  // not resize. With a radius of 100 it is about 70.7 from the centre on both axes, truncated to
  // (100, 429).
  const double on_line = 500 - 100 / std::sqrt(2.0);
  const int px = static_cast<int>(30 + 100 / std::sqrt(2.0)), py = static_cast<int>(on_line);
  model_.Press(px, py);
  ASSERT_EQ(model_.press_code(), W::kHitCircleMove);
  EXPECT_FALSE(model_.Drag(px - 40, py).circle.has_value());
  EXPECT_DOUBLE_EQ(model_.tools().circle.cx, 30);
  // The step runs from px - 40 to px - 30, so the centre goes from 30 to 40. Measured from the
  // press it would be -30.
  const auto back = model_.Drag(px - 30, py);
  ASSERT_TRUE(back.circle.has_value());
  EXPECT_DOUBLE_EQ(model_.tools().circle.cx, 40);
  EXPECT_EQ(model_.Release().circle->kind, 0);
}

TEST_F(ImageViewModelTest, ClipEdgeDragKeepsItsLimitsAndIsStoredAtRelease) {
  model_.ShowClipRect(true);
  model_.SetClipRect({100, 100, 300, 200});
  model_.SetEditMode(W::kEditView);
  model_.Press(398, 200);
  ASSERT_EQ(model_.press_code(), W::kHitClipRight);
  // To 256 wide: refused, but the mouse position is taken.
  EXPECT_FALSE(model_.Drag(354, 200).clip.has_value());
  // The step from 354 to 355 adds one pixel to the unchanged width of 300. Measured from the press
  // at 398 the width would be 257.
  const auto ok = model_.Drag(355, 200);
  ASSERT_TRUE(ok.clip.has_value());
  EXPECT_EQ(ok.clip->width, 301);
  EXPECT_EQ(ok.clip->x, 100);
  model_.Release();
  EXPECT_DOUBLE_EQ(model_.tools().clip.width, 301);
}

TEST_F(ImageViewModelTest, InsideTheClipRectangleADragPans) {
  model_.SetZoom(2);
  model_.ShowClipRect(true);
  model_.SetClipRect({0, 0, 1000, 1000});
  model_.SetEditMode(W::kEditView);
  model_.Press(500, 500);
  ASSERT_EQ(model_.press_code(), W::kHitInside);
  EXPECT_TRUE(model_.Drag(530, 480).repaint);
  // The offset is in client pixels: the mouse moved by (30, -20), and zoom 2 does not scale that.
  EXPECT_EQ(model_.ViewOffset(), (W::ViewPoint{30, -20}));
  EXPECT_DOUBLE_EQ(model_.tools().clip.x, 0) << "the rectangle itself does not move";
}

// With neither a clip rectangle nor a circle shown, a press on the image has code 0 and the
// following drag must not pan.
TEST_F(ImageViewModelTest, PlainViewPansOnlyThroughTheOverview) {
  model_.SetZoom(2);
  model_.SetEditMode(W::kEditView);
  model_.Press(500, 500);
  EXPECT_EQ(model_.press_code(), 0);
  model_.Drag(560, 500);
  EXPECT_EQ(model_.ViewOffset(), (W::ViewPoint{0, 0}));
  model_.Release();

  const W::PixelRect ov = model_.overview().ImageRect(1000);
  const W::PixelRect vp = model_.ViewportOnClient();
  // Pressing the overview's left part centres the view there.
  model_.Press(ov.x + 10, ov.y + ov.height / 2);
  ASSERT_EQ(model_.press_code(), W::kHitOverview);
  // A positive offset shifts the image right and brings its left part into view, which is why the
  // viewport rectangle moves left.
  EXPECT_GT(model_.ViewOffset().x, 0);
  EXPECT_LT(model_.ViewportOnClient().x, vp.x);
  // Dragging moves the view with the viewport rectangle.
  const double before = model_.ViewOffset().x;
  model_.Drag(ov.x + 20, ov.y + ov.height / 2);
  // Ten overview pixels are 10 / scale image pixels, and zoom 2 doubles that in the client. The
  // sign is negative because the image moves against the viewport. At a scale of 0.1 the change
  // would be -200.
  EXPECT_NEAR(model_.ViewOffset().x, before - 10 * 2 / model_.overview().scale, 1e-9);
}

TEST_F(ImageViewModelTest, BrushIgnoresSmallMotionsAndChainsSegments) {
  model_.SetEditMode(W::kEditMask);
  const auto press = model_.Press(100, 100);
  EXPECT_TRUE(press.begin_stroke);
  EXPECT_FALSE(model_.Drag(102, 98).stroke.has_value());
  const auto first = model_.Drag(110, 100);
  ASSERT_TRUE(first.stroke.has_value());
  // The ignored motion to (102, 98) does not move the start of the segment, so slow strokes lose
  // nothing between the press and the first segment.
  EXPECT_EQ(first.stroke->from, (W::PixelPoint{100, 100}));
  EXPECT_EQ(first.stroke->to, (W::PixelPoint{110, 100}));
  const auto second = model_.Drag(110, 120);
  EXPECT_EQ(second.stroke->from, (W::PixelPoint{110, 100}));
  EXPECT_TRUE(model_.Release().commit_stroke);
}

TEST_F(ImageViewModelTest, DirtyRectangleSpansTheSegments) {
  model_.AddStrokeSegment({100, 100}, {110, 100});
  model_.AddStrokeSegment({110, 100}, {105, 130});
  // Both end pixels count: x 100 to 110 is 11 wide and y 100 to 130 is 31 high. The brush width is
  // not included; PlanStrokeCommit adds it later.
  EXPECT_EQ(model_.dirty(), (W::PixelRect{100, 100, 11, 31}));
  model_.SetEditMode(W::kEditMask);
  model_.Press(5, 5);
  EXPECT_TRUE(model_.dirty().IsEmpty()) << "a press starts a new stroke";
}

TEST_F(ImageViewModelTest, ResetZoomHidesTheCircleAndDropsTheImage) {
  model_.ShowCircle(true);
  model_.ResetZoom();
  EXPECT_FALSE(model_.tools().circle_shown);
  EXPECT_FALSE(model_.HasImage());
  EXPECT_TRUE(model_.IsFitMode());
  // ResetZoom left no image, so a press is ignored and its code stays 0.
  EXPECT_FALSE(model_.Press(10, 10).repaint);
  EXPECT_EQ(model_.press_code(), 0);
}

}  // namespace
