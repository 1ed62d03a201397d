#include "vqwidgets/model/thumbnail_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace W = VQ::Widgets;
using W::IntPoint;
using W::IntRect;
using W::ThumbnailKey;
using W::ThumbnailLayout;

constexpr long kBothCaptionFlags = W::vqTHUMB_SHOW_CAPTION | W::vqTHUMB_CENTRE_IMAGE;

ThumbnailLayout Defaults(int text_height = 16) {
  ThumbnailLayout layout;
  layout.SetStyle(W::vqTHUMB_MULTI_SELECT | kBothCaptionFlags);
  layout.SetTextHeight(text_height);
  return layout;
}

struct CellCase {
  const char* name;
  long style;
  int text_height;
  int height;       // of a cell with the 120 x 120 box and margin 0
  int image_top;    // of the image box inside a cell at y 0
};
const CellCase kCells[] = {
    {"BothCaptionFlags", kBothCaptionFlags, 16, 120 + 2 * 16, 16},
    {"CaptionOnlySitsHalfALineUp", W::vqTHUMB_SHOW_CAPTION, 16, 120 + 16, 8 - 8},
    {"NoCaption", 0, 16, 122, 1 - 8},
    {"NoCaptionCentred", W::vqTHUMB_CENTRE_IMAGE, 16, 122, 1},
};
class ThumbnailCells : public ::testing::TestWithParam<CellCase> {};
TEST_P(ThumbnailCells, SizeAndImageBoxFollowTheStyle) {
  const CellCase& c = GetParam();
  ThumbnailLayout layout;
  layout.SetStyle(c.style);
  layout.SetTextHeight(c.text_height);
  EXPECT_EQ(layout.item_size().width, 122);
  EXPECT_EQ(layout.item_size().height, c.height);
  const IntRect box = layout.ImageBox({0, 0, 122, c.height});
  EXPECT_EQ(box, (IntRect{1, c.image_top, 120, 120}));
}
INSTANTIATE_TEST_SUITE_P(All, ThumbnailCells, ::testing::ValuesIn(kCells),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ThumbnailLayout, DefaultsPutTheFirstCellAtTenTen) {
  const ThumbnailLayout layout = Defaults(15);
  EXPECT_EQ(layout.CellRect(0, 4), (IntRect{10, 10, 122, 150}));
  // Rows fill left to right: position 5 of four per row is row 1, column 1.
  EXPECT_EQ(layout.CellRect(5, 4), (IntRect{10 + 132, 10 + 160, 122, 150}));
}

TEST(ThumbnailLayout, ANarrowClientStillHasOneColumn) {
  const ThumbnailLayout layout = Defaults();
  EXPECT_EQ(layout.PerRow(0), 1);
  EXPECT_EQ(layout.PerRow(131), 1);
  EXPECT_EQ(layout.PerRow(264), 2);
  EXPECT_EQ(layout.RowsPerPage(10), 1);
  EXPECT_EQ(layout.RowsPerPage(3 * 162), 3);
}

struct HitCase {
  const char* name;
  int x, y, scroll_y;
  int expected;
};
// Cells 122 x 152 every 132 x 162 pixels from (10, 10); 400 pixels wide: three per row;
// eight items.
const HitCase kHits[] = {
    {"FirstPixelOfFirstCell", 10, 10, 0, 0},
    {"LastPixelOfFirstCell", 131, 161, 0, 0},
    {"GapBetweenColumns", 135, 50, 0, -1},
    {"GapBetweenRows", 50, 166, 0, -1},
    {"SpacingAboveTheGrid", 50, 5, 0, -1},
    {"SecondRow", 150, 180, 0, 4},
    {"RightOfTheLastColumn", 397, 50, 0, -1},
    {"ScrolledByOneRow", 10, 10, 162, 3},
    {"PastTheLastItem", 290, 350, 0, -1},
    {"LastItem", 150, 350, 0, 7},
};
class ThumbnailHit : public ::testing::TestWithParam<HitCase> {};
TEST_P(ThumbnailHit, HitsOnlyCells) {
  const HitCase& c = GetParam();
  EXPECT_EQ(Defaults().HitTest({c.x, c.y}, c.scroll_y, 400, 8), c.expected);
}
INSTANTIATE_TEST_SUITE_P(All, ThumbnailHit, ::testing::ValuesIn(kHits),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ThumbnailLayout, RowsOverlappingARegion) {
  const ThumbnailLayout layout = Defaults();  // rows at 10..161, 172..323, 334..
  int first = 0, last = 0;
  layout.RowsOverlapping(0, 10, &first, &last);
  EXPECT_LT(last, first) << "the spacing above the grid holds no row";
  layout.RowsOverlapping(0, 11, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  layout.RowsOverlapping(162, 172, &first, &last);
  EXPECT_LT(last, first) << "the gap between two rows";
  layout.RowsOverlapping(161, 173, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  layout.RowsOverlapping(400, 1000, &first, &last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
}

TEST(ThumbnailLayout, ScrollRangeInTenPixelUnits) {
  const ThumbnailLayout layout = Defaults();
  EXPECT_EQ(layout.TotalHeight(0, 3), 0);
  const auto none = layout.ScrollFor(0, 3, 300, 5);
  EXPECT_EQ(none.units, 0);
  EXPECT_EQ(none.position, 0);
  // Seven items, three per row: three rows, 3 * 162 + 10 = 496 pixels.
  EXPECT_EQ(layout.TotalHeight(7, 3), 496);
  const auto kept = layout.ScrollFor(7, 3, 300, 12);
  EXPECT_EQ(kept.units, 49);
  EXPECT_EQ(kept.position, 12);
  // The grid shrank: the position may leave at most 196 pixels above the view.
  EXPECT_EQ(layout.ScrollFor(7, 3, 300, 40).position, 19);
  EXPECT_EQ(layout.ScrollFor(7, 3, 600, 40).position, 0);
}

TEST(ThumbnailLayout, EnsureVisibleBringsTheCellIntoView) {
  const ThumbnailLayout layout = Defaults();  // cells 152 high, spacing 10
  // Below the view: its bottom plus the spacing comes to the view's bottom.
  EXPECT_EQ(layout.EnsureVisibleTop(334, 0, 300), 334 + 152 + 10 - 300);
  EXPECT_EQ(layout.EnsureVisibleTop(10, 0, 300), -1) << "inside the view";
  EXPECT_EQ(layout.EnsureVisibleTop(172, 200, 300), 172) << "above the view";
}

TEST(ThumbnailLayout, KeysShowTheTopOrTheBottomOfACellTallerThanTheView) {
  const ThumbnailLayout layout = Defaults();
  // A 100-pixel view starting 20 pixels into the cell at 172: the cell sticks out below.
  const int forward = layout.EnsureVisibleForKeyTop(ThumbnailKey::kDown, 172, 192, 100);
  EXPECT_EQ(forward, 172 + 152 + 10 - 100);
  const int backward = layout.EnsureVisibleForKeyTop(ThumbnailKey::kUp, 172, 192, 100);
  EXPECT_EQ(backward, 172);
  // With the cell's top inside the view and its bottom below, a backward key shows the bottom.
  EXPECT_EQ(layout.EnsureVisibleForKeyTop(ThumbnailKey::kHome, 172, 150, 100),
            172 + 152 + 10 - 100);
  EXPECT_EQ(layout.EnsureVisibleForKeyTop(ThumbnailKey::kPageUp, 10, 0, 300), -1);
}

struct KeyCase {
  const char* name;
  ThumbnailKey key;
  int base;
  int expected;
};
// Ten items, four per row, two rows per page.
const KeyCase kKeys[] = {
    {"Right", ThumbnailKey::kRight, 4, 5},
    {"RightOnTheLastDoesNothing", ThumbnailKey::kRight, 9, -1},
    {"LeftOnTheFirstDoesNothing", ThumbnailKey::kLeft, 0, -1},
    {"UpInTheFirstRowDoesNothing", ThumbnailKey::kUp, 2, -1},
    {"Up", ThumbnailKey::kUp, 6, 2},
    {"DownInTheLastRowDoesNothing", ThumbnailKey::kDown, 8, -1},
    {"DownPastTheLastItemDoesNothing", ThumbnailKey::kDown, 7, -1},
    {"Down", ThumbnailKey::kDown, 1, 5},
    {"PageDownStopsOnTheLast", ThumbnailKey::kPageDown, 5, 9},
    {"PageDownByAPage", ThumbnailKey::kPageDown, 0, 8},
    {"PageUpStopsOnTheFirst", ThumbnailKey::kPageUp, 6, 0},
    {"Home", ThumbnailKey::kHome, 6, 0},
    {"End", ThumbnailKey::kEnd, 1, 9},
};
class ThumbnailNavigate : public ::testing::TestWithParam<KeyCase> {};
TEST_P(ThumbnailNavigate, Target) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(ThumbnailLayout::NavigateTarget(c.key, c.base, 10, 4, 2), c.expected);
}
INSTANTIATE_TEST_SUITE_P(All, ThumbnailNavigate, ::testing::ValuesIn(kKeys),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
