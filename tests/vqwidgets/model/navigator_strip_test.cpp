/*
 * Drives the navigator strip with a manual clock, so its animation is checked tick by tick without
 * waiting. The tests add images and select a current one; a scroll request, an arrow release or a
 * click on a cell then starts a move, which TickDue and RunTick carry on every 50 ms. The current
 * image sits in the middle cell, number 3 of cells 0 to 6, so cell c shows image current + c - 3.
 * Hit tests, arrow looks and the paint plan depend on that same state.
 */
#include "vqwidgets/model/navigator_strip.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/manual_clock.h"

namespace {

namespace W = VQ::Widgets;
using W::IntPoint;
using W::IntRect;
using W::IntSize;
using W::NavigatorNotice;
using W::NavigatorStrip;

// The width is two arrows of 20, six cells of 40, a middle cell of 50 and eight gaps of 3: 40 +
// 240 + 50 + 24 = 354. A window of exactly this size puts the strip's origin at (0, 0).
constexpr IntSize kWindow{354, 60};

class NavigatorStripTest : public ::testing::Test {
 protected:
  NavigatorStripTest() : strip_(&clock_) { strip_.SetArrowSizes({20, 60}, {20, 60}); }

  void AddImages(int n, IntSize size = {40, 30}) {
    for (int i = 0; i < n; ++i) strip_.ImageAdded(size);
  }
  // Runs the clock on one tick at a time until the move ends; the notices and the current
  // index after each tick.
  struct Run {
    std::vector<NavigatorNotice> notices;
    std::vector<int> currents;
    int ticks = 0;
  };
  Run RunMove(int max_ticks = 100) {
    Run run;
    // The limit ends the loop when a move does not finish, so such a failure shows up as a wrong
    // tick count and not as a hang.
    while (strip_.moving() && run.ticks < max_ticks) {
      clock_.AdvanceMilliseconds(49);
      EXPECT_FALSE(strip_.TickDue()) << "a tick comes every 50 ms, not sooner";
      clock_.AdvanceMilliseconds(1);
      if (!strip_.TickDue()) {
        ADD_FAILURE() << "the tick at 50 ms is not due";
        break;
      }
      const NavigatorStrip::Tick tick = strip_.RunTick();
      ++run.ticks;
      if (tick.notice != NavigatorNotice::kNone) run.notices.push_back(tick.notice);
      run.currents.push_back(strip_.current());
    }
    return run;
  }
  // The centre of ordinary cell i in the default window.
  static IntPoint CellCentre(int i) {
    int x = 3 + 20;
    // Cell 3 is the wide middle one, so the cells after it lie 10 pixels further on: cell 4 starts
    // at 23 + 3 * 43 + 53 - 43 + 43 = 205.
    for (int k = 0; k < i; ++k) x += (k == 3 ? 50 : 40) + 3;
    return {x + 20, 20};
  }

  // Declared before the strip, which is constructed with its address: members are built in this
  // order and destroyed in reverse, so the clock outlives the strip.
  VQ::Test::ManualClock clock_;
  NavigatorStrip strip_;
};

TEST_F(NavigatorStripTest, DefaultStripIs354By60) {
  EXPECT_EQ(strip_.strip_size(), (IntSize{354, 60}));
  EXPECT_EQ(strip_.current(), -1);
  EXPECT_TRUE(strip_.left_at_end());
  EXPECT_TRUE(strip_.right_at_end());
  NavigatorStrip small(&clock_);
  small.SetArrowSizes({20, 40}, {20, 40});
  EXPECT_EQ(small.strip_size().height, 56) << "the middle cell and its margins";
}

TEST_F(NavigatorStripTest, AddingImagesFreesTheArrowsAwayFromTheEnds) {
  AddImages(1);
  strip_.SetSelection(0);
  // The arrows follow ImageAdded as well as SetSelection: a second image behind current image 0
  // frees the right arrow at once.
  AddImages(1);
  EXPECT_TRUE(strip_.left_at_end());
  EXPECT_FALSE(strip_.right_at_end());
  strip_.SetSelection(1);
  EXPECT_FALSE(strip_.left_at_end());
  EXPECT_TRUE(strip_.right_at_end());
  AddImages(1);
  EXPECT_FALSE(strip_.left_at_end());
  EXPECT_FALSE(strip_.right_at_end());
}

TEST_F(NavigatorStripTest, SetSelection) {
  AddImages(3);
  EXPECT_TRUE(strip_.SetSelection(2));
  EXPECT_EQ(strip_.current(), 2);
  EXPECT_FALSE(strip_.SetSelection(2)) << "no change, no repaint";
  // The result asks for a repaint and does not tell whether the index was valid: 7 gives true yet
  // leaves 2 current, while -1 is accepted and clears the selection.
  EXPECT_TRUE(strip_.SetSelection(7)) << "beyond the last: nothing changes but it repaints";
  EXPECT_EQ(strip_.current(), 2);
  EXPECT_TRUE(strip_.SetSelection(-1));
  EXPECT_EQ(strip_.current(), -1);
}

TEST_F(NavigatorStripTest, OneStepTakesFiveTicks) {
  AddImages(5);
  strip_.SetSelection(1);
  ASSERT_TRUE(strip_.ScrollNext(1));
  // The first 8 pixels are applied when the move starts. At 8 more per tick the fifth reaches 48,
  // past the 43 from one ordinary cell to the next; the current index then moves on and the offset
  // returns to zero.
  EXPECT_EQ(strip_.scroll_offset(), 8);
  const Run run = RunMove();
  EXPECT_EQ(run.ticks, 5);
  EXPECT_EQ(run.notices, (std::vector<NavigatorNotice>{NavigatorNotice::kScrolled}));
  EXPECT_EQ(strip_.current(), 2);
  EXPECT_EQ(strip_.scroll_offset(), 0);
}

TEST_F(NavigatorStripTest, ClickThreeCellsRightRunsThreeStepsThenOneNotice) {
  AddImages(10);
  strip_.SetSelection(3);
  const auto mouse = strip_.LeftUp(CellCentre(6), kWindow);
  EXPECT_TRUE(mouse.move_started);
  EXPECT_EQ(strip_.click_offset(), 3);
  const Run run = RunMove();
  EXPECT_EQ(run.ticks, 15);
  EXPECT_EQ(run.notices, (std::vector<NavigatorNotice>{NavigatorNotice::kScrolled}));
  // Current moves on at ticks 5, 10 and 15.
  EXPECT_EQ(run.currents[3], 3);
  EXPECT_EQ(run.currents[4], 4);
  EXPECT_EQ(run.currents[9], 5);
  EXPECT_EQ(run.currents[14], 6);
  EXPECT_EQ(strip_.current(), 6);
}

TEST_F(NavigatorStripTest, ClickLeftRunsTowardsEarlierImagesAndSendsSelected) {
  AddImages(10);
  strip_.SetSelection(5);
  // Cell 1 is two left of the middle, so image 5 - 2 = 3 becomes current after 2 * 5 ticks. The
  // offset is negative in this direction, and the notice differs from that of a move to the right.
  EXPECT_TRUE(strip_.LeftUp(CellCentre(1), kWindow).move_started);
  EXPECT_EQ(strip_.scroll_offset(), -8);
  const Run run = RunMove();
  EXPECT_EQ(run.ticks, 10);
  EXPECT_EQ(run.notices, (std::vector<NavigatorNotice>{NavigatorNotice::kSelected}));
  EXPECT_EQ(strip_.current(), 3);
}

TEST_F(NavigatorStripTest, AMoveThatReachesTheEndStopsWithoutANotice) {
  AddImages(5);
  strip_.SetSelection(3);
  ASSERT_TRUE(strip_.ScrollNext(3));
  const Run run = RunMove();
  // Only image 4 lies beyond 3, so one of the three steps runs. The notice belongs to a move that
  // completes its steps.
  EXPECT_EQ(run.ticks, 5);
  EXPECT_TRUE(run.notices.empty());
  EXPECT_EQ(strip_.current(), 4);
  EXPECT_TRUE(strip_.right_at_end());
}

TEST_F(NavigatorStripTest, MovesBeyondTheEndsDoNotStart) {
  AddImages(3);
  strip_.SetSelection(0);
  EXPECT_FALSE(strip_.ScrollPrevious(1));
  strip_.SetSelection(2);
  EXPECT_FALSE(strip_.ScrollNext(1));
  EXPECT_FALSE(strip_.moving());
  EXPECT_FALSE(strip_.ScrollNext(0)) << "no step, no move";
}

TEST_F(NavigatorStripTest, ARequestDuringAMoveOnlySetsTheRemainingSteps) {
  AddImages(10);
  strip_.SetSelection(2);
  ASSERT_TRUE(strip_.ScrollNext(1));
  // False means that no new move began, yet the request counts. The 3 includes the step already
  // running, so 2 remain after it and the whole move takes 3 * 5 ticks.
  EXPECT_FALSE(strip_.ScrollNext(3));
  EXPECT_EQ(strip_.remaining_steps(), 2);
  const Run run = RunMove();
  EXPECT_EQ(run.ticks, 15);
  EXPECT_EQ(strip_.current(), 5);
}

TEST_F(NavigatorStripTest, ClearDuringAMoveEndsIt) {
  AddImages(10);
  strip_.SetSelection(3);
  ASSERT_TRUE(strip_.ScrollNext(2));
  clock_.AdvanceMilliseconds(100);
  strip_.RunTick();
  strip_.Clear();
  EXPECT_FALSE(strip_.moving());
  clock_.AdvanceMilliseconds(1000);
  // Clear has to drop the pending tick as well, or it would come due here and run on an empty
  // strip.
  EXPECT_FALSE(strip_.TickDue());
  EXPECT_EQ(strip_.count(), 0);
  EXPECT_EQ(strip_.current(), -1);
  EXPECT_TRUE(strip_.left_at_end());
}

TEST_F(NavigatorStripTest, ArrowsAndCells) {
  AddImages(4);
  strip_.SetSelection(1);
  EXPECT_TRUE(strip_.HitLeftArrow({0, 0}, kWindow));
  EXPECT_TRUE(strip_.HitRightArrow({353, 59}, kWindow));
  // The right arrow covers x 334 to 353, so 333 just misses it and falls in the gap after cell 6.
  EXPECT_FALSE(strip_.HitRightArrow({333, 30}, kWindow));
  // Cell 1 shows image -1 (none), cell 2 image 0, cell 4 image 2.
  EXPECT_EQ(strip_.ImageCellAt(CellCentre(1), kWindow), -1);
  EXPECT_EQ(strip_.ImageCellAt(CellCentre(2), kWindow), 2);
  EXPECT_EQ(strip_.ImageCellAt(CellCentre(4), kWindow), 4);
  EXPECT_EQ(strip_.ImageCellAt({177, 30}, kWindow), -1) << "the middle cell";
  // In a wider window the strip is centred and the hit areas go with it.
  const IntSize wide{454, 100};
  // The origin is now (454 - 354) / 2 = 50 and (100 - 60) / 2 = 20.
  EXPECT_FALSE(strip_.HitLeftArrow({0, 0}, wide));
  EXPECT_TRUE(strip_.HitLeftArrow({50, 20}, wide));
  EXPECT_EQ(strip_.Origin({300, 40}), (IntPoint{0, 0})) << "never a negative origin";
}

TEST_F(NavigatorStripTest, ACellWithoutAnImageDoesNothing) {
  AddImages(2);
  strip_.SetSelection(0);
  // With image 0 current, cell 1 stands for image 0 + 1 - 3 = -2, so the click must not leave a
  // click offset behind either.
  EXPECT_FALSE(strip_.LeftUp(CellCentre(1), kWindow).move_started);
  EXPECT_FALSE(strip_.moving());
  EXPECT_EQ(strip_.click_offset(), 0);
}

TEST_F(NavigatorStripTest, APressedArrowStaysPressedUntilAReleaseOnIt) {
  AddImages(3);
  strip_.SetSelection(1);
  strip_.LeftDown({5, 30}, kWindow);
  EXPECT_EQ(strip_.LeftLook(), W::ArrowLook::kPressed);
  // x 150 lies in the gap between cell 2, which ends at 148, and the middle cell, which starts at
  // 152, so this release hits nothing.
  strip_.LeftUp({150, 30}, kWindow);
  EXPECT_TRUE(strip_.left_pressed());
  strip_.LeftUp({5, 30}, kWindow);
  EXPECT_FALSE(strip_.left_pressed());
  EXPECT_TRUE(strip_.moving());
}

TEST_F(NavigatorStripTest, HoverAndTheCursor) {
  AddImages(3);
  strip_.SetSelection(1);
  auto m = strip_.Motion({340, 30}, kWindow);
  EXPECT_EQ(strip_.RightLook(), W::ArrowLook::kHover);
  EXPECT_EQ(m.cursor, W::NavigatorCursor::kHand);
  m = strip_.Motion(CellCentre(0), kWindow);
  EXPECT_EQ(strip_.RightLook(), W::ArrowLook::kNormal);
  EXPECT_EQ(m.cursor, W::NavigatorCursor::kArrow) << "cell 0 shows no image";
  m = strip_.Motion(CellCentre(2), kWindow);
  EXPECT_EQ(m.cursor, W::NavigatorCursor::kHand);
  strip_.SetSelection(2);
  EXPECT_EQ(strip_.RightLook(), W::ArrowLook::kDisabled) << "at the end";
}

TEST_F(NavigatorStripTest, PaintPlanEnlargesTheMiddleImage) {
  strip_.ImageAdded({30, 20});
  strip_.ImageAdded({40, 30});
  strip_.SetSelection(0);
  const NavigatorStrip::Plan plan = strip_.PaintPlan();
  ASSERT_EQ(plan.images.size(), 2u);
  // Middle cell at 3 + 20 + 3 * 43 = 152: 30 x 20 enlarged by 5/3 to 50 x 33.
  EXPECT_EQ(plan.images[0].index, 0);
  // (60 - 33) / 2 truncates to 13. The frame below goes one pixel around the whole 50-pixel cell,
  // not around the image.
  EXPECT_EQ(plan.images[0].rect, (IntRect{152, 13, 50, 33}));
  // The next cell after the middle one: 152 + 53.
  EXPECT_EQ(plan.images[1].index, 1);
  EXPECT_EQ(plan.images[1].rect, (IntRect{205, 15, 40, 30}));
  EXPECT_EQ(plan.frame, (IntRect{151, 4, 52, 52}));
}

TEST_F(NavigatorStripTest, PaintingWithoutImagesSetsCurrentToZero) {
  const NavigatorStrip::Plan plan = strip_.PaintPlan();
  EXPECT_TRUE(plan.images.empty());
  // PaintPlan is not a pure read: on an empty strip it moves current from -1 to 0. The arrow must
  // still start no move afterwards.
  EXPECT_EQ(strip_.current(), 0);
  EXPECT_FALSE(strip_.LeftUp({340, 30}, kWindow).move_started);
}

TEST_F(NavigatorStripTest, AnEnteringImageSlidesIn) {
  AddImages(10, {40, 40});
  strip_.SetSelection(4);
  ASSERT_TRUE(strip_.ScrollNext(1));
  clock_.AdvanceMilliseconds(50);
  strip_.RunTick();  // offset 16
  NavigatorStrip::Plan plan = strip_.PaintPlan();
  // Image 8 enters right of cell 6.
  EXPECT_EQ(plan.images.front().index, 8);
  EXPECT_EQ(plan.images.front().rect.x, 3 + 20 - 16 + 43 * 6 + 50 + 3);
  // Cell 0 (image 1) has slid 16 pixels left.
  EXPECT_EQ(plan.images[1].index, 1);
  EXPECT_EQ(plan.images[1].rect.x, 3 + 20 - 16);
  strip_.Clear();
  AddImages(10, {40, 40});
  strip_.SetSelection(5);
  ASSERT_TRUE(strip_.ScrollPrevious(1));
  // No tick has run yet, but the 8 pixels of the start already count, so the entering image is
  // placed at 23 + 8 - 43 = -12.
  plan = strip_.PaintPlan();
  EXPECT_EQ(plan.images.front().index, 1) << "towards earlier images, image current - 4";
  EXPECT_EQ(plan.images.front().rect.x, 3 + 20 + 8 - 3 - 40);
}

}  // namespace
