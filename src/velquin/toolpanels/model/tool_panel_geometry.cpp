/*
 * Plain arithmetic that sizes a floating panel's title and places the panel against its owner.
 */
#include "velquin/toolpanels/model/tool_panel_geometry.h"

#include <algorithm>

namespace velquin {

namespace {
constexpr double kLeastBarHeight = 25;
constexpr double kBarPadding = 4;
constexpr double kTabPadding = 20;
}  // namespace

int TitleBarHeight(const TitleExtents& title) {
  // Heights 14.5 + 3 + 0 + 4 give 21.5, raised to 25; 20 + 5.5 + 0 + 4 give 29.5, cut to 29.
  return static_cast<int>(
      std::max(title.height + title.descent + title.leading + kBarPadding, kLeastBarHeight));
}

int TitleTabWidth(const TitleExtents& title) {
  return static_cast<int>(title.width + kTabPadding);
}

// An owner at x 100, 800 wide, puts a 200-wide panel at x 700.
PanelPoint ToolPanelPositionInParent(const OwnerRect& owner, int panel_width, int offset_y) {
  return {owner.x + owner.width - panel_width, owner.y + offset_y};
}

}  // namespace velquin
