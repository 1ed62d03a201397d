/*
 * Checks SashToggle as plain state and arithmetic, without a splitter window. Toggle takes the
 * splitter's present minimum pane size and width, flips the state and returns the minimum and sash
 * position to apply. The minimum seen when collapsing is kept for the next expand. The hit test
 * and the tracker functions are static and use no state.
 */
#include "vqwidgets/model/sash_toggle.h"

#include <gtest/gtest.h>

namespace {

using VQ::Widgets::SashToggle;

TEST(SashToggle, CollapsesToOnePixelAndRestoresTheMinimum) {
  SashToggle t;
  EXPECT_TRUE(t.expanded());
  const SashToggle::Request collapse = t.Toggle(240, 1000);
  EXPECT_FALSE(t.expanded());
  EXPECT_EQ(collapse.minimum_pane_size, 1);
  EXPECT_EQ(collapse.sash_position, 999);
  // The splitter now reports minimum 1; the kept 240 comes back.
  const SashToggle::Request expand = t.Toggle(1, 1000);
  EXPECT_TRUE(t.expanded());
  EXPECT_EQ(expand.minimum_pane_size, 240);
  EXPECT_EQ(expand.sash_position, 760);
}

TEST(SashToggle, ExpandUsesTheWidthAtThatTime) {
  SashToggle t;
  t.Toggle(240, 1000);
  // The position is worked out anew from the kept 240: 1400 - 240 = 1160, not the 760 of the old
  // width.
  EXPECT_EQ(t.Toggle(1, 1400).sash_position, 1160);
}

TEST(SashToggle, DragEndFollowsTheMinimumPaneSize) {
  SashToggle t;
  t.Toggle(240, 1000);  // collapsed: the splitter's minimum is 1 now
  t.DragStarted();
  EXPECT_TRUE(t.expanded());
  // DragStarted alone reports expanded; the minimum passed here then decides, with 1 meaning
  // collapsed.
  t.DragEnded(1);
  EXPECT_FALSE(t.expanded()) << "a drag of the collapsed pane leaves the arrow pointing left";
  // So the next click expands.
  EXPECT_EQ(t.Toggle(1, 1000).minimum_pane_size, 240);
  EXPECT_TRUE(t.expanded());
  t.DragStarted();
  t.DragEnded(240);
  EXPECT_TRUE(t.expanded());
}

struct HitCase {
  const char* name;
  int x, y;
  bool inside;
};
// Sash at 700 in a client 600 high: the 7 x 63 arrow spans x 700..706, y 268..330.
const HitCase kHits[] = {
    {"TopLeft", 700, 268, true},        {"BottomRight", 706, 330, true},
    {"RightOfArrow", 707, 300, false},  {"LeftOfSash", 699, 300, false},
    {"AboveArrow", 702, 267, false},    {"BelowArrow", 702, 331, false},
};
class SashToggleHit : public ::testing::TestWithParam<HitCase> {};
TEST_P(SashToggleHit, ArrowRectangle) {
  const HitCase& c = GetParam();
  EXPECT_EQ(SashToggle::InToggleRect(c.x, c.y, 700, 600, 7, 63), c.inside);
}
INSTANTIATE_TEST_SUITE_P(All, SashToggleHit, ::testing::ValuesIn(kHits),
                         [](const auto& i) { return std::string(i.param.name); });

// The value counts as signed 16-bit: 40000 and 65535 have the top bit set and read as negative,
// while 32767 is the largest one kept.
TEST(SashToggle, TrackerCoordinatesNegativeIn16BitsBecomeZero) {
  EXPECT_EQ(SashToggle::ClampTrackerCoordinate(120), 120);
  EXPECT_EQ(SashToggle::ClampTrackerCoordinate(-3), 0);
  EXPECT_EQ(SashToggle::ClampTrackerCoordinate(65535), 0);
  EXPECT_EQ(SashToggle::ClampTrackerCoordinate(40000), 0);
  EXPECT_EQ(SashToggle::ClampTrackerCoordinate(32767), 32767);
}

TEST(SashToggle, TrackerLineStaysInTheClientArea) {
  // 1200 is cut to the width 1000, and the line's ends stay 2 pixels inside: 2 and 600 - 2 = 598.
  const SashToggle::Line v = SashToggle::TrackerLine(true, 1200, 40, 1000, 600);
  EXPECT_EQ(v.x1, 1000);
  EXPECT_EQ(v.x2, 1000);
  EXPECT_EQ(v.y1, 2);
  EXPECT_EQ(v.y2, 598);
  const SashToggle::Line h = SashToggle::TrackerLine(false, 40, -5, 1000, 600);
  EXPECT_EQ(h.y1, 0);
  EXPECT_EQ(h.x1, 2);
  EXPECT_EQ(h.x2, 998);
}

}  // namespace
