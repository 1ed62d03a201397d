/*
 * Tests how foldable panels are stacked along a bar and which ones collapse to make room. FakeBar
 * holds the items and answers FoldStack's questions about lengths and states; the stack moves and
 * folds them through the same interface and keeps its own list of expanded panels. Items must be
 * added through FakeBar::Add, which keeps the bar and that list in step. Later tests cover Fold,
 * which can send collapsed panels to the far end of the bar and leaves the list alone.
 */
#include "vqwidgets/model/fold_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VQ::Widgets::FoldStack;
using VQ::Widgets::FoldStackView;

// Rows fill this by position as full length, caption length and collapsed state; position is left
// at 0 and set when the item is added.
struct FakeItem {
  int full = 200;    // laid-out length while expanded
  int caption = 20;  // caption length
  bool collapsed = false;
  int position = 0;
};

class FakeBar : public FoldStackView {
 public:
  int ItemCount() const override { return static_cast<int>(items.size()); }
  bool IsItemCollapsed(int i) const override { return items[i].collapsed; }
  void SetItemCollapsed(int i, bool c) override { items[i].collapsed = c; }
  // The length follows the collapsed flag at once, so a restack right after folding already sees
  // the new size.
  int ItemStackLength(int i) const override {
    return items[i].collapsed ? items[i].caption : items[i].full;
  }
  int ItemStackPosition(int i) const override { return items[i].position; }
  int ItemExtent(int i) const override { return ItemStackLength(i); }
  void MoveItem(int i, int position) override { items[i].position = position; }
  int AvailableLength() const override { return available; }
  int BarLength() const override { return bar_length; }
  // Freezes and thaws are counted so that a test can check that they balance.
  void FreezeBar() override { ++freezes; }
  void ThawBar() override { ++thaws; }

  // Adds an item the way the bars do.
  void Add(FoldStack& stack, FakeItem item) {
    // The position is asked for before the item is stored, since the stack counts the items
    // through ItemCount and would otherwise include the new one. ItemAdded comes last, when the
    // index it is given exists.
    const int position = stack.PositionForNewItem();
    item.position = position;
    items.push_back(item);
    stack.ItemAdded(ItemCount() - 1, item.collapsed);
  }
  std::vector<int> Positions() const {
    std::vector<int> out;
    for (const FakeItem& i : items) out.push_back(i.position);
    return out;
  }
  std::vector<bool> Collapsed() const {
    std::vector<bool> out;
    for (const FakeItem& i : items) out.push_back(i.collapsed);
    return out;
  }

  std::vector<FakeItem> items;
  int available = 300;
  int bar_length = 600;
  int freezes = 0, thaws = 0;
};

// The third panel starts at 200 + 20 = 220 because the second counts only with its caption.
// Collapsing the first moves the others to 20 and 40; expanding the second then pushes the third
// to 20 + 150 = 170.
TEST(FoldStack, PanelsStackWithoutGaps) {
  FakeBar bar;
  FoldStack stack(bar);
  bar.Add(stack, {200, 20, false});
  bar.Add(stack, {150, 20, true});
  bar.Add(stack, {100, 20, false});
  EXPECT_EQ(bar.Positions(), (std::vector<int>{0, 200, 220}));
  EXPECT_EQ(stack.expanded(), (std::vector<int>{0, 2}));

  stack.Collapse(0);
  EXPECT_EQ(bar.Positions(), (std::vector<int>{0, 20, 40}));
  stack.Expand(1);
  EXPECT_EQ(bar.Positions(), (std::vector<int>{0, 20, 170}));
  EXPECT_EQ(bar.freezes, bar.thaws);
  // Without this, equal counts of zero would pass the check above.
  EXPECT_GT(bar.freezes, 0);
}

// Auto-collapse after a click that expands `clicked`, in a parent with `available` pixels.
struct AutoCase {
  const char* name;
  std::vector<FakeItem> items;  // in add order; collapsed ones are not in the expanded list
  int clicked;
  int available;
  bool auto_collapse;
  std::vector<bool> collapsed_after;
  std::vector<int> expanded_after;
};
// In the first row expanding the third panel makes 600 pixels. Collapsing the oldest leaves 420,
// still over 300, and collapsing the next leaves 240, which fits. In the second row 360 drops to
// 260 after one collapse, so the second panel stays open.
const AutoCase kAuto[] = {
    // 300 px, 200 px panels: the oldest goes, then the next, as the stack still overflows.
    {"ThirdPanelCollapsesTwoOldest",
     {{200, 20, false}, {200, 20, false}, {200, 20, true}}, 2, 300, true,
     {true, true, false}, {2}},
    {"OneCollapseIsEnough",
     {{120, 20, false}, {120, 20, false}, {120, 20, true}}, 2, 300, true,
     {true, false, false}, {1, 2}},
    // The clicked panel alone is taller than the space: it stays open and overflows.
    {"ClickedPanelNeverCollapsed",
     {{100, 20, false}, {100, 20, false}, {400, 20, true}}, 2, 300, true,
     {true, true, false}, {2}},
    // A panel added collapsed is not in the list and is never picked.
    {"CollapsedPanelsAreNotPicked",
     {{200, 20, true}, {200, 20, false}, {200, 20, true}}, 2, 300, true,
     {true, true, false}, {2}},
    {"FitsAlready",
     {{80, 20, false}, {80, 20, false}, {80, 20, true}}, 2, 300, true,
     {false, false, false}, {0, 1, 2}},
    {"AutoCollapseOff",
     {{200, 20, false}, {200, 20, false}, {200, 20, true}}, 2, 300, false,
     {false, false, false}, {0, 1, 2}},
};
class FoldAutoCollapse : public ::testing::TestWithParam<AutoCase> {};
TEST_P(FoldAutoCollapse, AfterExpandingClick) {
  const AutoCase& c = GetParam();
  FakeBar bar;
  bar.available = c.available;
  FoldStack stack(bar);
  for (const FakeItem& item : c.items) bar.Add(stack, item);
  // The flag gives the caption's state before the click, so false means that this click expands
  // the panel.
  stack.CaptionClicked(c.clicked, /*caption_expanded=*/false, c.auto_collapse);
  EXPECT_EQ(bar.Collapsed(), c.collapsed_after);
  EXPECT_EQ(stack.expanded(), c.expanded_after);
  // Still gapless.
  for (size_t i = 1; i < bar.items.size(); ++i) {
    EXPECT_EQ(bar.items[i].position, bar.items[i - 1].position + bar.ItemStackLength(int(i - 1)));
  }
}
INSTANTIATE_TEST_SUITE_P(All, FoldAutoCollapse, ::testing::ValuesIn(kAuto),
                         [](const auto& i) { return std::string(i.param.name); });

// Even after the collapse 220 pixels do not fit into 10, yet the other panel stays open: making
// room belongs to clicks that expand.
TEST(FoldStack, ClickOnExpandedCaptionOnlyCollapses) {
  FakeBar bar;
  bar.available = 10;
  FoldStack stack(bar);
  bar.Add(stack, {200, 20, false});
  bar.Add(stack, {200, 20, false});
  stack.CaptionClicked(1, /*caption_expanded=*/true, true);
  EXPECT_EQ(bar.Collapsed(), (std::vector<bool>{false, true}));
}

// Three open panels need 600 pixels where 100 are available, and none may close, because Expand
// does not make room as an expanding click does.
TEST(FoldStack, ExpandFromCodeNeverCollapsesOthers) {
  FakeBar bar;
  bar.available = 100;
  FoldStack stack(bar);
  bar.Add(stack, {200, 20, false});
  bar.Add(stack, {200, 20, false});
  bar.Add(stack, {200, 20, true});
  stack.Expand(2);
  EXPECT_EQ(bar.Collapsed(), (std::vector<bool>{false, false, false}));
}

// The list is a record of expansions, not a set. A collapse must remove all entries of the panel,
// or a closed panel could still be picked later as the oldest open one.
TEST(FoldStack, TwoExpandsListTwiceAndOneCollapseRemovesBoth) {
  FakeBar bar;
  FoldStack stack(bar);
  bar.Add(stack, {200, 20, false});
  bar.Add(stack, {200, 20, true});
  stack.Expand(1);
  stack.Expand(1);
  EXPECT_EQ(stack.expanded(), (std::vector<int>{0, 1, 1}));
  stack.Collapse(1);
  EXPECT_EQ(stack.expanded(), (std::vector<int>{0}));
}

// Indexes below zero and past the single item are both tried, and each call must leave the panel
// and the list as they were.
TEST(FoldStack, UnknownIndexChangesNothing) {
  FakeBar bar;
  FoldStack stack(bar);
  bar.Add(stack, {200, 20, false});
  stack.RepositionFrom(-1);
  stack.Collapse(5);
  stack.Expand(-1);
  stack.CaptionClicked(3, false, true);
  EXPECT_EQ(bar.Collapsed(), (std::vector<bool>{false}));
  EXPECT_EQ(stack.expanded(), (std::vector<int>{0}));
}

// The collapsed caption of 20 ends flush with the bar at 600 - 20 = 580, and the third panel moves
// up to 100. The span starts where the expanded panels end, at 200, and its 400 pixels include the
// collapsed caption.
TEST(FoldStack, CollapsedToEndMovesAMiddlePanelFlushWithTheEnd) {
  FakeBar bar;
  bar.bar_length = 600;
  FoldStack stack(bar);
  bar.Add(stack, {100, 20, false});
  bar.Add(stack, {100, 20, false});
  bar.Add(stack, {100, 20, false});
  stack.Fold(1, true, /*collapsed_to_end=*/true);
  EXPECT_EQ(bar.Positions(), (std::vector<int>{0, 580, 100}));
  const FoldStack::Totals t = stack.StackTotals();
  EXPECT_EQ(t.total, 220);
  EXPECT_EQ(t.collapsed, 20);
  EXPECT_EQ(t.expanded, 200);
  const FoldStack::Span span = stack.MoveCollapsedToEnd();
  EXPECT_EQ(span.start, 200);
  EXPECT_EQ(span.length, 400);
  // Nothing is recorded by the older bar's fold.
  EXPECT_EQ(stack.expanded(), (std::vector<int>{0, 1, 2}));
  // Unfolding puts the panel back in its place by index, not after the others.
  stack.Fold(1, false, true);
  EXPECT_EQ(bar.Positions(), (std::vector<int>{0, 100, 200}));
}

// Two open panels and one caption need 220 pixels, but the bar has 150. The caption then goes
// directly behind the open panels at 200, although it was added first, and no free span is left.
TEST(FoldStack, CollapsedToEndThatDoesNotFitFollowsTheExpandedPanels) {
  FakeBar bar;
  bar.bar_length = 150;
  FoldStack stack(bar);
  bar.Add(stack, {100, 20, false});
  bar.Add(stack, {100, 20, false});
  bar.Add(stack, {100, 20, false});
  stack.Fold(0, true, true);
  EXPECT_EQ(bar.Positions(), (std::vector<int>{200, 0, 100}));
  const FoldStack::Span span = stack.MoveCollapsedToEnd();
  EXPECT_EQ(span.length, 0);
}

// The collapsed panel keeps its place between its neighbours, so the third one starts at 100 + 20
// = 120.
TEST(FoldStack, WithoutCollapsedToEndTheOlderBarRestacksInOrder) {
  FakeBar bar;
  FoldStack stack(bar);
  bar.Add(stack, {100, 20, false});
  bar.Add(stack, {100, 20, false});
  bar.Add(stack, {100, 20, false});
  stack.Fold(1, true, false);
  EXPECT_EQ(bar.Positions(), (std::vector<int>{0, 100, 120}));
}

}  // namespace
