/*
 * Follows item positions through clicks, deletions, insertions and drops, with no window involved.
 * ThumbnailPositions keeps lists of selected, tagged, marked and disabled positions, plus an
 * anchor, a current item and a drop target. DoSelection changes them for one click and reports
 * which positions to notify and which to repaint. Removed and Inserted are called once per item so
 * that the lists keep pointing at the same items. DropOrder is a separate function that turns a
 * selection and a target into a new order.
 */
#include "vqwidgets/model/thumbnail_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace W = VQ::Widgets;
using W::ThumbnailPositions;
using Ints = std::vector<int>;

constexpr int kCount = 10;

// Select also moves the anchor, so the last position given here becomes the anchor; the selection
// keeps the order in which positions were added.
ThumbnailPositions Selected(const Ints& positions) {
  ThumbnailPositions p;
  for (int i : positions) p.Select(i, true);
  return p;
}

TEST(ThumbnailSelection, PlainClickDeselectsTheOthersFirst) {
  ThumbnailPositions p = Selected({2, 7});
  const auto change = p.DoSelection(5, 0, true, kCount);
  // Deselected positions come first, in selection order, then the clicked one. The repaint list
  // below names just the two that lost the selection.
  EXPECT_EQ(change.changed, (Ints{2, 7, 5}));
  EXPECT_EQ(p.selection(), (Ints{5}));
  EXPECT_EQ(change.refresh, (Ints{2, 7}));
  EXPECT_EQ(p.anchor(), 5);
  EXPECT_EQ(p.current(), 5);
}

TEST(ThumbnailSelection, ClickOnTheOnlySelectedItemNotifiesItOnce) {
  ThumbnailPositions p = Selected({4});
  EXPECT_EQ(p.DoSelection(4, 0, true, kCount).changed, (Ints{4}));
  EXPECT_EQ(p.selection(), (Ints{4}));
}

TEST(ThumbnailSelection, ShiftSelectsARangeAndKeepsTheAnchor) {
  ThumbnailPositions p;
  p.DoSelection(2, 0, true, kCount);
  auto change = p.DoSelection(5, W::vqTHUMB_KEY_SHIFT, true, kCount);
  EXPECT_EQ(change.changed, (Ints{2, 3, 4, 5}));
  EXPECT_EQ(p.selection(), (Ints{2, 3, 4, 5}));
  EXPECT_EQ(p.anchor(), 2);
  EXPECT_EQ(p.current(), 5);

  // The range is walked from the anchor to the click, here downwards, so the notifications come as
  // 2, 1, 0.
  change = p.DoSelection(0, W::vqTHUMB_KEY_SHIFT, true, kCount);
  EXPECT_EQ(change.changed, (Ints{2, 1, 0})) << "3 to 5 drop out without a notification";
  Ints selection = p.selection();
  std::sort(selection.begin(), selection.end());
  EXPECT_EQ(selection, (Ints{0, 1, 2}));
  for (int dropped : {3, 4, 5}) {
    EXPECT_NE(std::find(change.refresh.begin(), change.refresh.end(), dropped),
              change.refresh.end())
        << dropped << " is repainted";
  }
  EXPECT_EQ(p.anchor(), 2);
}

TEST(ThumbnailSelection, ShiftWithoutAnAnchorSelectsOneItem) {
  ThumbnailPositions p;
  const auto change = p.DoSelection(6, W::vqTHUMB_KEY_SHIFT, true, kCount);
  EXPECT_EQ(change.changed, (Ints{6}));
  EXPECT_EQ(p.selection(), (Ints{6}));
  EXPECT_EQ(p.anchor(), 6);
}

TEST(ThumbnailSelection, ControlTogglesOneItem) {
  ThumbnailPositions p = Selected({1, 3});
  auto change = p.DoSelection(3, W::vqTHUMB_KEY_CTRL, true, kCount);
  EXPECT_EQ(change.changed, (Ints{3}));
  EXPECT_FALSE(p.IsSelected(3));
  EXPECT_TRUE(p.IsSelected(1));
  change = p.DoSelection(8, W::vqTHUMB_KEY_CTRL, true, kCount);
  EXPECT_EQ(p.selection(), (Ints{1, 8}));
}

TEST(ThumbnailSelection, WithoutMultiSelectModifiersMakeASingleSelection) {
  for (int flags : {W::vqTHUMB_KEY_CTRL, W::vqTHUMB_KEY_SHIFT}) {
    ThumbnailPositions p = Selected({1, 3});
    const auto change = p.DoSelection(5, flags, false, kCount);
    EXPECT_EQ(change.changed, (Ints{1, 3, 5})) << flags;
    EXPECT_EQ(p.selection(), (Ints{5})) << flags;
  }
}

TEST(ThumbnailPositionSets, DeletingRenumbersTheSetsToTheirItems) {
  ThumbnailPositions p;
  p.SetEnabled(2, false);
  p.SetEnabled(3, false);
  p.Tag(0);
  p.SetMarked(5, true);
  p.Select(1, true);
  p.Select(4, true);
  p.set_drop_target(1);
  // Position 1 leaves the selection and the drop target, and higher positions in the lists drop by
  // one: marked 5 becomes 4, selected 4 becomes 3.
  p.Removed(1);
  EXPECT_EQ(p.disabled(), (Ints{1, 2})) << "the items that were at 2 and 3";
  EXPECT_EQ(p.tagged(), (Ints{0}));
  EXPECT_EQ(p.marked(), (Ints{4}));
  EXPECT_EQ(p.selection(), (Ints{3}));
  EXPECT_EQ(p.drop_target(), -1);
  EXPECT_EQ(p.anchor(), 4) << "anchor and current only clear when they were the item";
}

TEST(ThumbnailPositionSets, InsertingMovesPositionsAtOrAboveUp) {
  ThumbnailPositions p;
  p.SetEnabled(0, false);
  p.SetEnabled(2, false);
  p.SetMarked(1, true);
  p.Select(3, true);
  p.Inserted(1);
  EXPECT_EQ(p.disabled(), (Ints{0, 3}));
  EXPECT_EQ(p.marked(), (Ints{2}));
  EXPECT_EQ(p.selection(), (Ints{4}));
}

TEST(ThumbnailPositionSets, DeleteSelectionGoesFromTheHighestDown) {
  ThumbnailPositions p = Selected({2, 7, 4});
  p.SetEnabled(5, false);
  p.set_drop_target(7);
  // Highest first, so removing one position leaves the numbers still to come valid: after 7 is
  // gone, 4 and 2 still mean the same items. The disabled 5 stays at 5, then drops to 4 and to 3.
  const Ints order = p.PrepareDeleteSelection();
  EXPECT_EQ(order, (Ints{7, 4, 2}));
  EXPECT_EQ(p.anchor(), -1) << "the anchor was a selected position";
  EXPECT_EQ(p.drop_target(), -1);
  for (int index : order) p.Removed(index);
  EXPECT_TRUE(p.selection().empty());
  EXPECT_EQ(p.disabled(), (Ints{3})) << "5 lost the two deleted positions below it";
}

TEST(ThumbnailPositionSets, StatesRoundTrip) {
  ThumbnailPositions p;
  p.Select(1, true);
  p.Tag(1);
  p.SetMarked(2, true);
  p.SetEnabled(3, false);
  const int s1 = p.StateOf(1), s2 = p.StateOf(2), s3 = p.StateOf(3), s4 = p.StateOf(4);
  EXPECT_EQ(s1, W::vqTHUMB_STATE_SELECTED | W::vqTHUMB_STATE_TAGGED | W::vqTHUMB_STATE_ENABLED);
  EXPECT_EQ(s2, W::vqTHUMB_STATE_MARKED | W::vqTHUMB_STATE_ENABLED);
  // A disabled item lacks the enabled bit, and with no other state that leaves 0.
  EXPECT_EQ(s3, 0);
  EXPECT_EQ(s4, W::vqTHUMB_STATE_ENABLED);
  p.Clear();
  EXPECT_EQ(p.StateOf(1), W::vqTHUMB_STATE_ENABLED);
  // Restored at new positions.
  p.Restore(7, s1);
  p.Restore(6, s2);
  p.Restore(5, s3);
  EXPECT_EQ(p.StateOf(7), s1);
  EXPECT_EQ(p.StateOf(6), s2);
  EXPECT_EQ(p.StateOf(5), s3);
  // Restoring a selected state selects the item again and so sets the anchor; the two later
  // restores are unselected and leave it.
  EXPECT_EQ(p.anchor(), 7);
}

struct DropCase {
  const char* name;
  Ints selection;
  int target;
  Ints order;
};
// Six items; the order is the old positions in their new places.
const DropCase kDrops[] = {
    {"PairBeforeTheTarget", {1, 2}, 4, {0, 3, 4, 1, 2, 5}},
    {"PairAfterTheTarget", {3, 4}, 1, {0, 3, 4, 1, 2, 5}},
    {"BothEnds", {0, 5}, 3, {1, 2, 3, 0, 5, 4}},
    {"MixedSides", {0, 1, 4}, 2, {2, 0, 1, 3, 4, 5}},
    {"NothingSelected", {}, 2, {0, 1, 2, 3, 4, 5}},
    // The literal insertion point lies past the end here.
    {"InsertionPastTheEnd", {0, 1, 2, 3, 5}, 4, {4, 0, 1, 2, 3, 5}},
};
class ThumbnailDrop : public ::testing::TestWithParam<DropCase> {};
TEST_P(ThumbnailDrop, Order) {
  const DropCase& c = GetParam();
  // A block dragged up lands before the target, one dragged down lands after it: {1, 2} onto 4 and
  // {3, 4} onto 1 both give 0 3 4 1 2 5.
  EXPECT_EQ(W::DropOrder(6, c.selection, c.target), c.order);
}
INSTANTIATE_TEST_SUITE_P(All, ThumbnailDrop, ::testing::ValuesIn(kDrops),
                         [](const auto& i) { return std::string(i.param.name); });

// Every selection of eight items onto every unselected target gives a permutation: no item is
// lost or doubled, whatever the insertion points.
TEST(ThumbnailDrop, AlwaysAPermutation) {
  constexpr int n = 8;
  // Starts at 1 to leave out the empty selection. The full mask 255 has no unselected target, so
  // nothing is checked for it; the other masks make 1016 drops in all.
  for (int mask = 1; mask < (1 << n); ++mask) {
    Ints selection;
    for (int b = 0; b < n; ++b) {
      if (mask & (1 << b)) selection.push_back(b);
    }
    for (int target = 0; target < n; ++target) {
      if (mask & (1 << target)) continue;
      Ints order = W::DropOrder(n, selection, target);
      std::sort(order.begin(), order.end());
      Ints all(n);
      std::iota(all.begin(), all.end(), 0);
      ASSERT_EQ(order, all) << "mask " << mask << " target " << target;
    }
  }
}

}  // namespace
