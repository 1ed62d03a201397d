// The anchor selector's cells: where a click lands, disabled cells, the selection and what is
// drawn filled.
#include "publishdialogs/model/anchor_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VQ::PublishDialogs::AnchorGrid;

// Checks the 3 x 3 anchor selector without a window: the cell rectangles, the cell a click
// selects, and the cell to draw filled. Disabled cells and the selection are separate state in the
// grid. A click respects the disabled cells, while setting the selection directly does not.
struct ClickCase {
  const char* name;
  std::vector<int> disabled;
  int before;  // the selection before the click
  int x, y;
  // Cells start every 8 pixels and are 6 wide, so x = 5 is still cell 0, 6 and 7 are gap, and 8
  // begins cell 1. The grid ends at 22.
  int hit;     // the cell selected, -1 none
  int after;   // the selection afterwards
};
const ClickCase kClicks[] = {
    {"TopLeftCorner", {}, 4, 0, 0, 0, 0},
    {"LastPixelOfCellZero", {}, 4, 5, 5, 0, 0},
    {"DiagonalGap", {}, 4, 6, 6, -1, 4},
    {"GapRightOfCellZero", {}, 4, 7, 3, -1, 4},
    {"GapBelowCellOne", {}, 4, 10, 7, -1, 4},
    {"FirstPixelOfCellOne", {}, 4, 8, 0, 1, 1},
    {"BottomRightCell", {}, 4, 21, 21, 8, 8},
    {"PastTheGrid", {}, 4, 22, 22, -1, 4},
    {"OutsideToTheLeft", {}, 4, -1, 3, -1, 4},
    {"SelectedCellAgain", {}, 4, 10, 10, 4, 4},
    {"DisabledCell", {0, 1, 2, 3, 4, 5}, 7, 2, 2, -1, 7},
    {"EnabledCellBesideDisabledOnes", {0, 1, 2, 3, 4, 5}, 7, 17, 17, 8, 8},
};
class AnchorClick : public ::testing::TestWithParam<ClickCase> {};
TEST_P(AnchorClick, SelectsTheEnabledCellUnderThePoint) {
  const ClickCase& c = GetParam();
  AnchorGrid grid;
  for (int cell : c.disabled) ASSERT_TRUE(grid.DisableCell(cell));
  grid.SetSelection(c.before);
  // A click that hits a gap, the outside or a disabled cell returns -1 and must leave the earlier
  // selection alone. Clicking the selected cell again still returns its number.
  EXPECT_EQ(grid.Click(c.x, c.y), c.hit);
  EXPECT_EQ(grid.Selection(), c.after);
}
INSTANTIATE_TEST_SUITE_P(All, AnchorClick, ::testing::ValuesIn(kClicks),
                         [](const auto& i) { return std::string(i.param.name); });

// Pins the literal layout: column times 8 and row times 8, so cell 5 is at (16, 8).
TEST(AnchorGridCells, SixBySixWithTwoPixelGaps) {
  const AnchorGrid::Rect expected[] = {{0, 0, 6, 6},  {8, 0, 6, 6},  {16, 0, 6, 6},
                                       {0, 8, 6, 6},  {8, 8, 6, 6},  {16, 8, 6, 6},
                                       {0, 16, 6, 6}, {8, 16, 6, 6}, {16, 16, 6, 6}};
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) {
    const AnchorGrid::Rect r = AnchorGrid::CellRect(cell);
    EXPECT_EQ(r.x, expected[cell].x) << cell;
    EXPECT_EQ(r.y, expected[cell].y) << cell;
    EXPECT_EQ(r.width, 6) << cell;
    EXPECT_EQ(r.height, 6) << cell;
  }
}

TEST(AnchorGridCells, StartWithAllEnabledAndTheCentreSelected) {
  AnchorGrid grid;
  EXPECT_EQ(grid.Selection(), 4);
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) EXPECT_TRUE(grid.IsCellEnabled(cell));
  EXPECT_EQ(grid.FilledCell(true), 4);
}

TEST(AnchorGridCells, DisablingOutsideTheGridDoesNothing) {
  AnchorGrid grid;
  EXPECT_FALSE(grid.DisableCell(9));
  EXPECT_FALSE(grid.DisableCell(-1));
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) EXPECT_TRUE(grid.IsCellEnabled(cell));
  // An out-of-range cell reads as disabled, so callers can ask without checking the range first.
  EXPECT_FALSE(grid.IsCellEnabled(9));
}

// The selection is stored unchecked, so a value such as 9 survives a round trip; the range check
// happens when the filled cell is asked for.
TEST(AnchorGridCells, AnySelectionIsKeptButOnlyACellIsFilled) {
  AnchorGrid grid;
  grid.SetSelection(9);
  EXPECT_EQ(grid.Selection(), 9);
  EXPECT_EQ(grid.FilledCell(true), -1);
  grid.SetSelection(-1);
  EXPECT_EQ(grid.FilledCell(true), -1);
  // A disabled cell set as the selection is still drawn filled; a disabled control fills none.
  grid.DisableCell(2);
  grid.SetSelection(2);
  EXPECT_EQ(grid.FilledCell(true), 2);
  // The argument is the enabled state of the whole control, and false wins over a valid selection.
  EXPECT_EQ(grid.FilledCell(false), -1);
}

}  // namespace
