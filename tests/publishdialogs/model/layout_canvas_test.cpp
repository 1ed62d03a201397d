// The layout canvas's state machine and what it reports: placing, replacing, hit tests,
// dragging, deleting, and the selection after the item list changes.
#include "publishdialogs/model/layout_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace VQ::PublishDialogs;
using Notices = std::vector<CanvasNotice>;

// A 640 x 480 canvas centred in a 700 x 500 virtual area: origin (30, 10).
class CanvasTest : public ::testing::Test {
 protected:
  // (700 - 640) / 2 = 30 and (500 - 480) / 2 = 10. The asserts guard the origin that L adds by
  // hand; with another origin the coordinates in the tests below would point elsewhere.
  void SetUp() override {
    canvas.SetCanvas(LayoutCanvas::CentredCanvas({700, 500}, {640, 480}));
    ASSERT_EQ(canvas.Canvas().x, 30);
    ASSERT_EQ(canvas.Canvas().y, 10);
  }
  // A logical point from a canvas-relative one.
  IntPoint L(int x, int y) const { return {x + 30, y + 10}; }
  // Presses the button without releasing it, so a press on a movable item leaves the canvas
  // dragging until EndDrag or a motion without the button. Use it only for points on the canvas:
  // LeftDown returns true there even when no item is hit.
  Notices Click(int x, int y) {
    Notices n;
    EXPECT_TRUE(canvas.LeftDown(L(x, y), n));
    return n;
  }
  // Drops the result of Motion; an empty list already shows that nothing moved.
  Notices Move(int x, int y, bool held = true) {
    Notices n;
    canvas.Motion(L(x, y), held, n);
    return n;
  }
  LayoutCanvas canvas;
};

TEST_F(CanvasTest, CentresASmallCanvasAndPlacesALargeOneAtTheOrigin) {
  // (625 - 400) / 2 is 112.5 and is cut to 112.
  EXPECT_EQ(LayoutCanvas::CentredCanvas({625, 300}, {400, 200}), (IntRect{112, 50, 400, 200}));
  // The virtual size is never below the canvas: a larger canvas starts at the origin.
  EXPECT_EQ(LayoutCanvas::CentredCanvas({800, 600}, {800, 600}), (IntRect{0, 0, 800, 600}));
  EXPECT_EQ(LayoutCanvas::CentredCanvas({625, 301}, {400, 200}).y, 50);
}

TEST_F(CanvasTest, PlacingAddsAtTheClickSelectedAndReturnsToIdle) {
  // Placing is a mode that waits for a click: the index, the movable flag and the size are held
  // until then, and the item joins the list with the click.
  canvas.StartPlacing(3, true, {32, 32});
  EXPECT_EQ(canvas.Mode(), CanvasMode::Placing);
  Notices outside;
  // This point is logical, not canvas-relative: (5, 5) lies left of and above the origin (30, 10).
  // Placing stays armed, so a stray click does not lose the pending item.
  EXPECT_FALSE(canvas.LeftDown({5, 5}, outside)) << "a click outside the canvas is ignored";
  EXPECT_TRUE(outside.empty());
  EXPECT_EQ(canvas.Mode(), CanvasMode::Placing);

  const Notices n = Click(100, 50);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].type, CanvasNotice::Added);
  EXPECT_EQ(n[0].index, 3);
  EXPECT_EQ(n[0].position, (IntPoint{100, 50}));
  // For an Added notice the flag tells whether the item was added selected: true after a placing
  // click, false for the unselected Add in the next test.
  EXPECT_TRUE(n[0].flag);
  EXPECT_EQ(canvas.Mode(), CanvasMode::Idle);
  EXPECT_TRUE(canvas.SelectionActive());
  // A position in the item list, not the component's index, which is 3 here.
  EXPECT_EQ(canvas.SelectedPosition(), 0);
  ASSERT_EQ(canvas.Items().size(), 1u);
  EXPECT_TRUE(canvas.Items()[0].selected);
  EXPECT_TRUE(canvas.Items()[0].movable);
}

// List order is also stacking order. Adding an existing index removes the old entry and appends
// the new one, so indices stay unique and item 2 moves down to list position 0.
TEST_F(CanvasTest, ReAddingAnIndexReplacesItAndPutsItOnTop) {
  canvas.Add(1, {0, 0}, true, false, {40, 40});
  canvas.Add(2, {10, 10}, true, false, {40, 40});
  const CanvasNotice n = canvas.Add(1, {20, 20}, true, false, {16, 16});
  EXPECT_EQ(n.type, CanvasNotice::Added);
  EXPECT_FALSE(n.flag);
  ASSERT_EQ(canvas.Items().size(), 2u);
  EXPECT_EQ(canvas.Items()[0].index, 2);
  EXPECT_EQ(canvas.Items()[1].index, 1);
  EXPECT_EQ(canvas.Items()[1].size, (IntSize{16, 16}));
  // (25, 25) lies in both: the replaced item is on top now.
  const Notices hit = Click(25, 25);
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0].index, 1);
}

TEST_F(CanvasTest, AnInvalidPictureIsNeverHit) {
  canvas.Add(4, {50, 50}, true, false, {0, 0});
  EXPECT_TRUE(Click(50, 50).empty());
  EXPECT_FALSE(canvas.SelectionActive());
  EXPECT_EQ(canvas.Mode(), CanvasMode::Idle);
}

TEST_F(CanvasTest, HitsIncludeTheTopLeftEdgesAndExcludeTheBottomRight) {
  // Not movable, so the clicks below start no drag. The item covers 10 to 29 in both directions,
  // as 10 + 20 = 30 is already outside.
  canvas.Add(1, {10, 10}, false, false, {20, 20});
  EXPECT_EQ(Click(10, 10).size(), 1u);
  EXPECT_EQ(Click(29, 29).size(), 1u);
  // A miss with a selection: reports the old item with flag 0.
  const Notices miss = Click(30, 30);
  ASSERT_EQ(miss.size(), 1u);
  EXPECT_FALSE(miss[0].flag);
}

// The hit test prefers the end of the list: (30, 30) lies in both items, and the later one is
// selected and reported with its own position.
TEST_F(CanvasTest, TheLastAddedWinsAnOverlap) {
  canvas.Add(1, {0, 0}, true, false, {50, 50});
  canvas.Add(2, {20, 20}, true, false, {50, 50});
  const Notices n = Click(30, 30);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].type, CanvasNotice::Selected);
  EXPECT_EQ(n[0].index, 2);
  EXPECT_EQ(n[0].position, (IntPoint{20, 20}));
  EXPECT_TRUE(n[0].flag);
  EXPECT_FALSE(canvas.Items()[0].selected);
  EXPECT_TRUE(canvas.Items()[1].selected);
}

// Two pieces of state are told apart here: whether a selection is active, and the list position
// last selected. A miss clears the first and keeps the second, which is why a second miss has
// nothing left to report.
TEST_F(CanvasTest, AMissReportsTheOldItemWithFlagZeroOnlyAfterASelection) {
  canvas.Add(5, {100, 100}, true, false, {20, 20});
  EXPECT_TRUE(Click(300, 300).empty()) << "nothing selected: nothing to report";
  ASSERT_EQ(Click(105, 105).size(), 1u);
  // Item 5 is movable, so the press began a drag; this stands for the button release before the
  // next press.
  canvas.EndDrag();
  const Notices miss = Click(300, 300);
  ASSERT_EQ(miss.size(), 1u);
  EXPECT_EQ(miss[0].type, CanvasNotice::Selected);
  EXPECT_EQ(miss[0].index, 5);
  EXPECT_EQ(miss[0].position, (IntPoint{100, 100}));
  EXPECT_FALSE(miss[0].flag);
  EXPECT_FALSE(canvas.Items()[0].selected) << "the red frame goes";
  EXPECT_EQ(canvas.SelectedPosition(), 0) << "the selected position stays";
  EXPECT_TRUE(Click(300, 300).empty()) << "a second miss reports nothing";
}

TEST_F(CanvasTest, ADragMovesByPointerMinusOriginMinusGrab) {
  canvas.Add(2, {100, 100}, true, false, {32, 32});
  Click(110, 105);  // grab (10, 5)
  EXPECT_EQ(canvas.Mode(), CanvasMode::Dragging);
  EXPECT_EQ(canvas.GrabOffset(), (IntPoint{10, 5}));
  Notices n;
  // Pointer minus origin gives (200, 150), and minus the grab offset (10, 5) gives (190, 145).
  // Without the grab offset the picture would jump its corner to the pointer.
  ASSERT_TRUE(canvas.Motion({30 + 200, 10 + 150}, true, n));
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].type, CanvasNotice::Moved);
  EXPECT_EQ(n[0].index, 2);
  EXPECT_EQ(n[0].position, (IntPoint{190, 145}));
  EXPECT_TRUE(n[0].flag);
  EXPECT_EQ(canvas.PositionOf(2), (IntPoint{190, 145}));
  // Partly out of the canvas is allowed, a pointer off the canvas moves nothing.
  EXPECT_EQ(Move(2, 1).size(), 1u);
  EXPECT_EQ(canvas.PositionOf(2), (IntPoint{-8, -4}));
  Notices off;
  // The drag survives a pointer that leaves the canvas; this motion is merely ignored.
  EXPECT_FALSE(canvas.Motion({5, 5}, true, off));
  EXPECT_TRUE(off.empty());
  // A motion without a held button ends the drag.
  EXPECT_TRUE(Move(300, 300, false).empty());
  EXPECT_EQ(canvas.Mode(), CanvasMode::Idle);
  EXPECT_TRUE(Move(310, 310).empty()) << "idle: no more moves";
}

// Selecting and dragging are decided separately. An item that is not movable still gives the
// Selected notice, but the mode stays Idle and later motions find nothing to move.
TEST_F(CanvasTest, TheToolBarIsSelectedButNotDragged) {
  canvas.Add(0, {0, 400}, false, false, {200, 32});
  const Notices n = Click(50, 410);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].index, 0);
  EXPECT_TRUE(n[0].flag);
  EXPECT_EQ(canvas.Mode(), CanvasMode::Idle);
  EXPECT_TRUE(Move(100, 300).empty());
  EXPECT_EQ(canvas.PositionOf(0), (IntPoint{0, 400}));
}

TEST_F(CanvasTest, ButtonUpAndLostFocusEndADrag) {
  canvas.Add(1, {0, 0}, true, false, {10, 10});
  Click(1, 1);
  ASSERT_EQ(canvas.Mode(), CanvasMode::Dragging);
  // Takes no notice list: the end of a drag is not reported, because each step was already
  // reported as Moved.
  canvas.EndDrag();
  EXPECT_EQ(canvas.Mode(), CanvasMode::Idle);
}

// The press on item 2 starts a drag, so Delete must first be refused and works only after EndDrag.
// The notice carries the index and position of the item that has just left the list.
TEST_F(CanvasTest, DeleteRemovesTheSelectedItemsOnlyWhenIdle) {
  canvas.Add(1, {0, 0}, true, false, {10, 10});
  canvas.Add(2, {100, 0}, true, false, {10, 10});
  Click(101, 1);
  Notices dragging;
  canvas.DeleteSelected(dragging);
  EXPECT_TRUE(dragging.empty()) << "Delete does nothing while dragging";
  canvas.EndDrag();
  Notices n;
  canvas.DeleteSelected(n);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].type, CanvasNotice::Deleted);
  EXPECT_EQ(n[0].index, 2);
  EXPECT_EQ(n[0].position, (IntPoint{100, 0}));
  EXPECT_TRUE(n[0].flag);
  ASSERT_EQ(canvas.Items().size(), 1u);
  EXPECT_EQ(canvas.Items()[0].index, 1);
  // Reset together with the active flag, so that no list position is left pointing past the
  // shortened list; a further Delete then finds nothing.
  EXPECT_EQ(canvas.SelectedPosition(), -1);
  EXPECT_FALSE(canvas.SelectionActive());
  Notices again;
  canvas.DeleteSelected(again);
  EXPECT_TRUE(again.empty());

  canvas.StartPlacing(3, true, {5, 5});
  Notices placing;
  canvas.DeleteSelected(placing);
  EXPECT_TRUE(placing.empty()) << "placing ignores Delete";
}

// The selection is held as a list position, and replacing an earlier entry shifts the later ones
// down. The position has to follow its item, or the drag would go on with whichever picture now
// sits at the old place.
TEST_F(CanvasTest, AReplacedItemNeverMakesADragMoveAnotherPicture) {
  canvas.Add(1, {0, 0}, true, false, {20, 20});
  canvas.Add(2, {100, 100}, true, false, {20, 20});
  Click(105, 105);  // item 2 at list position 1, dragging
  ASSERT_EQ(canvas.SelectedPosition(), 1);
  // The other item is replaced: item 2 moves to list position 0, still selected.
  canvas.Add(1, {0, 0}, true, false, {20, 20});
  EXPECT_EQ(canvas.SelectedPosition(), 0);
  EXPECT_EQ(canvas.Items()[0].index, 2);
  // The grab offset of (5, 5) from the first press still holds after the shift: 205 - 5 = 200.
  const Notices n = Move(205, 205);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].index, 2);
  EXPECT_EQ(canvas.PositionOf(1), (IntPoint{0, 0})) << "the other picture stays";
  EXPECT_EQ(canvas.PositionOf(2), (IntPoint{200, 200}));

  // The selected item itself replaced unselected: nothing is selected, nothing drags.
  canvas.Add(2, {200, 200}, true, false, {20, 20});
  EXPECT_EQ(canvas.SelectedPosition(), -1);
  EXPECT_FALSE(canvas.SelectionActive());
  EXPECT_TRUE(Move(300, 300).empty());
  EXPECT_EQ(canvas.PositionOf(1), (IntPoint{0, 0}));
  EXPECT_EQ(canvas.PositionOf(2), (IntPoint{200, 200}));
}

// At most one item is selected: the second Add clears the first item's mark and moves the selected
// position to its own entry.
TEST_F(CanvasTest, AddingSelectedDeselectsTheOthers) {
  canvas.Add(1, {0, 0}, true, true, {10, 10});
  canvas.Add(2, {50, 0}, true, true, {10, 10});
  EXPECT_FALSE(canvas.Items()[0].selected);
  EXPECT_TRUE(canvas.Items()[1].selected);
  EXPECT_EQ(canvas.SelectedPosition(), 1);
}

TEST_F(CanvasTest, PositionsAndSizesByIndex) {
  // An unknown index gives (0, 0), which looks the same as an item at the origin. The setters
  // return false instead and add no item.
  EXPECT_EQ(canvas.PositionOf(4), (IntPoint{0, 0}));
  EXPECT_FALSE(canvas.SetPosition(4, {1, 1}));
  EXPECT_FALSE(canvas.SetSize(4, {1, 1}));
  canvas.Add(4, {3, 4}, true, false, {8, 8});
  EXPECT_TRUE(canvas.SetPosition(4, {9, 9}));
  EXPECT_EQ(canvas.PositionOf(4), (IntPoint{9, 9}));
  // An empty size is accepted and the item stays in the list, but it can no longer be clicked.
  EXPECT_TRUE(canvas.SetSize(4, {0, 0}));
  EXPECT_TRUE(Click(9, 9).empty()) << "a picture that went invalid is not hit";
}

TEST_F(CanvasTest, ResetStateReturnsToIdleWithNothingPending) {
  canvas.Add(1, {0, 0}, true, false, {10, 10});
  Click(1, 1);
  // Arms a placement on top of the earlier press, so the reset has to clear the pending index as
  // well as the selection and the mode.
  canvas.StartPlacing(2, true, {5, 5});
  canvas.ResetState();
  EXPECT_EQ(canvas.Mode(), CanvasMode::Idle);
  EXPECT_EQ(canvas.PendingIndex(), -1);
  EXPECT_EQ(canvas.SelectedPosition(), -1);
  EXPECT_FALSE(canvas.SelectionActive());
}

}  // namespace
