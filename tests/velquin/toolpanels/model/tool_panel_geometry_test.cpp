// The tool panels' title bar and tab measures and their place under the owner.
#include "velquin/toolpanels/model/tool_panel_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velquin::TitleExtents;

struct BarCase {
  const char* name;
  TitleExtents title;
  int bar_height, tab_width;
};
const BarCase kBars[] = {
    {"SmallTitleKeepsTheLeastHeight", {61.7, 13, 3, 0.9}, 25, 81},
    {"JustBelowTheLeast", {40, 16, 3.9, 1}, 25, 60},
    {"ExactlyTheLeast", {40, 16, 4, 1}, 25, 60},
    {"TallTitleGrowsTheBar", {100.2, 22, 5, 1.6}, 32, 120},
    {"EmptyTitle", {0, 0, 0, 0}, 25, 20},
};
class TitleBar : public ::testing::TestWithParam<BarCase> {};
TEST_P(TitleBar, HeightAndTab) {
  const BarCase& c = GetParam();
  EXPECT_EQ(velquin::TitleBarHeight(c.title), c.bar_height);
  EXPECT_EQ(velquin::TitleTabWidth(c.title), c.tab_width);
}
INSTANTIATE_TEST_SUITE_P(All, TitleBar, ::testing::ValuesIn(kBars),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ToolPanelPosition, RightEdgesMeetAndTheTopIsOffset) {
  const velquin::OwnerRect owner{300, 40, 30, 28};
  const velquin::PanelPoint at = velquin::ToolPanelPositionInParent(owner, 230, 34);
  EXPECT_EQ(at.x + 230, owner.x + owner.width);
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, 74);
  // A panel wider than everything left of the owner starts left of the parent.
  EXPECT_EQ(velquin::ToolPanelPositionInParent({10, 0, 20, 20}, 230, 20).x, -200);
}

}  // namespace
